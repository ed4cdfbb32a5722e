/*
 * Exercises the seasonal events against a fake backend. A test builds a whole scene, steps the
 * world so that the manager sends its request to g_events.php, and scripts the answer that picks
 * the running event. From then on, calls such as ReceivedTickets or SelectedSpaceship move one
 * task chain forward. Progress and rewards are read back from Prefs, the store that the tests and
 * the events share, so values set there beforehand let a chain start close to a limit. An answer
 * is always followed by a step before its effect is checked.
 */
#include <gtest/gtest.h>

#include <functional>

#include "backend/EventManager.h"
#include "core/Prefs.h"
#include "economy/TicketManager.h"
#include "fake_backend.h"

namespace {

// A main scene with the three events, each with its decorations and a chain
// of three tasks with panels and labels.
struct EventScene {
  // `stored` fills the store before the scene is built.
  explicit EventScene(const std::function<void()>& stored = {}) : scope(world), backend(InstallFakeBackend(world)) {
    if (stored) stored();
    kv::World::BuildScope build(world);
    tickets = world.create_object("Tickets")->add_component<TicketManager>();
    halloween = world.create_object("Halloween")->add_component<GameEvent_Halloween>();
    halloween->eventObject = world.create_object("Halloween Decor");
    halloween->bat = world.create_object("Bat");
    halloween->allCompleted = world.create_object("Halloween Done");
    // Keys and amounts pair up by index: 100 tickets, then 2 wins over boss 4, then 3 ships.
    halloween->eventTasks = Tasks("halloween", {"event_halloween2021_tickets", "event_halloween2021_boss4",
                                                "event_halloween2021_ships"}, {100, 2, 3});
    christmas = world.create_object("Christmas")->add_component<GameEvent_Christmas>();
    christmas->snowfall = world.create_object("Snow");
    christmas->allCompleted = world.create_object("Christmas Done");
    christmas->rewardsFor2021Completionist = world.create_object("Badge");
    // Here the chain is 50 snowballs, 10 endless levels and 3 ships.
    christmas->eventTasks = Tasks("christmas", {"event_christmas2022_snowballs", "event_christmas2022_endless",
                                                "event_christmas2022_ships"}, {50, 10, 3});
    doubleTickets = world.create_object("DTO")->add_component<GameEvent_DoubleTicketsOnline>();
    doubleTickets->eventObject = {world.create_object("DTO Banner")};
    // Hidden from the start, so a banner found active later was turned on by the event itself.
    doubleTickets->eventObject[0]->set_active(false);
    manager = world.create_object("Events")->add_component<EventManager>();
  }

  // Builds one task with its own hidden panel and label per key. It needs an amount for each key,
  // because both lists are read with the same index.
  std::vector<EventTask> Tasks(const std::string& prefix, std::vector<std::string> keys, std::vector<int> amounts) {
    std::vector<EventTask> tasks;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      EventTask t;
      t.task = prefix + " task " + std::to_string(i);
      t.taskPlayerPref = keys[i];
      t.taskAmount = amounts[i];
      // True for the final entry alone: with three keys, i = 2 gives 3 == 3.
      t.isLast = i + 1 == keys.size();
      t.taskObject = world.create_object(("Task " + std::to_string(i)).c_str());
      t.taskObject->set_active(false);
      t.task_Text = t.taskObject->add_component<kv::Text>();
      tasks.push_back(t);
    }
    return tasks;
  }

  // Index of the task panel shown, or -1.
  static int ShownTask(const std::vector<EventTask>& tasks) {
    // The scan goes on after a hit so that a second active panel is reported as a failure. In that
    // case the later index is the one returned.
    int shown = -1;
    for (std::size_t i = 0; i < tasks.size(); ++i)
      if (tasks[i].taskObject->active_self()) {
        EXPECT_EQ(shown, -1) << "two task panels shown";
        shown = static_cast<int>(i);
      }
    return shown;
  }

  // Advances the world by frames times dt seconds, so Step(0.25f, 19) moves it 4.75 s.
  void Step(float dt = 0.1f, int frames = 1) {
    for (int i = 0; i < frames; ++i) world.step(dt);
  }

  // The world is declared first because scope and backend are constructed from it, and members are
  // built in this order. It is also destroyed last, after the members that refer to it.
  kv::World world;
  kv::World::Scope scope;
  FakeBackend& backend;
  TicketManager* tickets;
  GameEvent_Halloween* halloween;
  GameEvent_Christmas* christmas;
  GameEvent_DoubleTicketsOnline* doubleTickets;
  EventManager* manager;
};

}  // namespace

TEST(EventManager, PriorityOfTheAnswer) {
  // The answer's fields are double tickets, Halloween and Christmas, in that order. Halloween wins
  // over Christmas, and Christmas over double tickets, so "1|0|1" gives Christmas. An answer with
  // a field too few, or with a field that is no number, starts no event, even if its Halloween
  // field is 1 as in "x|1|0".
  struct Case {
    const char* answer;
    const char* event;
  } cases[] = {{"1|1|1", "halloween"}, {"0|0|1", "christmas"}, {"1|0|1", "christmas"}, {"1|0|0", "double"},
               {"0|0|0", "none"},      {"1|1", "none"},        {"x|1|0", "none"},      {"", "none"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // Each answer gets a scene of its own, so the event started by one case cannot decide the
    // next.
    EventScene scene;
    scene.Step();
    // Decorations stay hidden until an event is shown.
    EXPECT_FALSE(scene.halloween->eventObject->active_self());
    EXPECT_EQ(EventManager::Current(), nullptr);
    scene.backend.Reply("g_events.php", c.answer);
    scene.Step();
    // This chain stops at the first event that runs, so it would not notice two at once. The three
    // decoration checks below do, since each demands that its decoration is hidden unless its
    // event was named.
    const std::string event = EventManager::Halloween()          ? "halloween"
                              : EventManager::Christmas()        ? "christmas"
                              : EventManager::IsDoubleTicketsOnline() ? "double"
                                                                 : "none";
    EXPECT_EQ(event, c.event);
    EXPECT_EQ(scene.halloween->eventObject->active_self(), event == "halloween");
    EXPECT_EQ(scene.christmas->snowfall->active_self(), event == "christmas");
    EXPECT_EQ(scene.doubleTickets->eventObject[0]->active_self(), event == "double");
  }
}

TEST(EventManager, AtMostThreeAttemptsAfter5And7Seconds) {
  // Steps of a quarter second add up without rounding in binary floating point, so the 5 s and 7 s
  // limits fall exactly on a step.
  EventScene scene;
  scene.Step(0.25f);
  scene.backend.Fail("g_events.php", "refused");
  scene.Step(0.25f, 19);  // 4.75 s of the 5 s, counted from the failure's frame
  EXPECT_EQ(scene.backend.Count("g_events.php"), 1);
  // The twentieth quarter second completes the 5 s and sends the second request.
  scene.Step(0.25f);
  EXPECT_EQ(scene.backend.Count("g_events.php"), 2);
  scene.backend.Fail("g_events.php");
  // 27 steps make 6.75 s, just short of the 7 s wait. The single step after the check completes
  // it.
  scene.Step(0.25f, 27);
  EXPECT_EQ(scene.backend.Count("g_events.php"), 2);
  scene.Step(0.25f);
  EXPECT_EQ(scene.backend.Count("g_events.php"), 3);
  scene.backend.Fail("g_events.php");
  // Another 30 s, far longer than either wait, brings no fourth request.
  scene.Step(0.25f, 120);
  EXPECT_EQ(scene.backend.Count("g_events.php"), 3);
  EXPECT_EQ(EventManager::Current(), nullptr);
}

TEST(HalloweenEvent, TicketsThenLevelFourThenShips) {
  EventScene scene;
  // Five short of the 100 needed, so one report of 10 tickets finishes the task.
  Prefs::SetInt("event_halloween2021_tickets", 95);
  scene.Step();
  scene.backend.Reply("g_events.php", "0|1|0");
  scene.Step();
  auto& tasks = scene.halloween->eventTasks;
  EXPECT_EQ(EventScene::ShownTask(tasks), 0);
  EXPECT_EQ(tasks[0].task_Text->text, "halloween task 0 95/100");

  // Level 4 does not count before task 0 is done.
  scene.halloween->DefeatedBoss4();
  EXPECT_FALSE(Prefs::HasKey("event_halloween2021_boss4"));

  scene.halloween->ReceivedTickets(10);
  // The stored count is not cut off at the task's amount: 95 + 10 stays 105. The next report of 10
  // leaves it there, because the ticket task is no longer the current one.
  EXPECT_EQ(Prefs::GetInt("event_halloween2021_tickets"), 105);
  EXPECT_EQ(EventScene::ShownTask(tasks), 1);
  EXPECT_EQ(tasks[1].task_Text->text, "halloween task 1 0/2");
  scene.halloween->ReceivedTickets(10);
  EXPECT_EQ(Prefs::GetInt("event_halloween2021_tickets"), 105);

  scene.halloween->SelectedSpaceship(3);  // too early
  // Two wins take the second task from 0/2 to 2/2 and open the ship task. The ship chosen just
  // before left no key behind.
  scene.halloween->DefeatedBoss4();
  scene.halloween->DefeatedBoss4();
  EXPECT_EQ(EventScene::ShownTask(tasks), 2);
  EXPECT_FALSE(Prefs::HasKey("event_halloween2021_used_spaceship3"));

  // Distinct ship ids below 100 count.
  scene.halloween->SelectedSpaceship(3);
  // Neither the repeated 3 nor the id 100 raises the count, which stays at 1.
  scene.halloween->SelectedSpaceship(3);
  scene.halloween->SelectedSpaceship(100);
  EXPECT_EQ(Prefs::GetInt("event_halloween2021_ships"), 1);
  scene.halloween->SelectedSpaceship(7);
  EXPECT_EQ(Prefs::GetInt("event_halloween2021_ships"), 2);
  // The reward is measured as a difference, so the tickets already in the store do not matter.
  // Ship 0 is the third distinct id after 3 and 7, which shows that zero is a valid id.
  const int ticketsBefore = Prefs::GetInt("tickets");
  scene.halloween->SelectedSpaceship(0);
  EXPECT_EQ(EventScene::ShownTask(tasks), -1);
  EXPECT_TRUE(scene.halloween->allCompleted->active_self());
  EXPECT_EQ(Prefs::GetInt("tickets"), ticketsBefore + 20);
  EXPECT_EQ(Prefs::GetInt("background_halloween"), 1);
  EXPECT_EQ(Prefs::GetInt("Spaceship_Halloween"), 1);
  // Checking a finished chain again must not pay the 20 tickets twice.
  scene.halloween->CheckTasks();
  EXPECT_EQ(Prefs::GetInt("tickets"), ticketsBefore + 20);
}

TEST(ChristmasEvent, SnowballsThenEndlessThenShipsWithThe2021Badge) {
  // The store is filled before the scene exists. Snowballs and endless levels each stand one short
  // of their amounts, 49 of 50 and 9 of 10, and the 2021 ship value makes the badge show in the
  // first step, before an event is known.
  EventScene scene([] {
    Prefs::SetInt("event_christmas2021_used_spaceship", 6);
    Prefs::SetInt("event_christmas2022_snowballs", 49);
    Prefs::SetInt("event_christmas2022_endless", 9);
  });
  scene.Step();
  EXPECT_TRUE(scene.christmas->rewardsFor2021Completionist->active_self());
  scene.backend.Reply("g_events.php", "0|0|1");
  scene.Step();
  auto& tasks = scene.christmas->eventTasks;
  EXPECT_EQ(EventScene::ShownTask(tasks), 0);
  scene.christmas->ReceivedTickets(50);  // tickets do not count here
  scene.christmas->DefeatedBoss();       // nor endless levels before the snowballs
  EXPECT_EQ(Prefs::GetInt("event_christmas2022_endless"), 9);
  // The first call reaches 50 and finishes the task. The second finds another task current and
  // leaves the count alone.
  scene.christmas->SnowballedBoss();
  scene.christmas->SnowballedBoss();
  EXPECT_EQ(Prefs::GetInt("event_christmas2022_snowballs"), 50);
  // 9 + 1 completes the endless task, so the panel with index 2 shows.
  scene.christmas->DefeatedBoss();
  EXPECT_EQ(EventScene::ShownTask(tasks), 2);
  const int ticketsBefore = Prefs::GetInt("tickets");
  for (int id : {1, 2, 3}) scene.christmas->SelectedSpaceship(id);
  EXPECT_TRUE(scene.christmas->allCompleted->active_self());
  EXPECT_EQ(Prefs::GetInt("tickets"), ticketsBefore + 80);
  EXPECT_EQ(Prefs::GetInt("event_christmas2021_completed"), 1);
  EXPECT_EQ(Prefs::GetInt("background_christmas"), 1);
  EXPECT_EQ(Prefs::GetInt("Spaceship_Christmas"), 1);
  // Neither a new check nor showing the event again may repeat the 80 tickets.
  scene.christmas->CheckTasks();
  scene.christmas->ShowEvent();
  EXPECT_EQ(Prefs::GetInt("tickets"), ticketsBefore + 80);
}

namespace {

// A match reports to the event manager, which hands each report to the
// running event that counts it and to no other.
TEST(EventManager, MatchReportsReachTheRunningEventOnly) {
  // Tickets and endless levels are already complete. Halloween therefore starts at its boss task,
  // and Christmas moves straight from snowballs to ships.
  EventScene scene([] {
    Prefs::SetInt("event_halloween2021_tickets", 100);
    Prefs::SetInt("event_christmas2022_endless", 10);
  });
  // The reports go through the SeasonalEvents interface, while the events are switched on the
  // manager itself.
  SeasonalEvents& events = *scene.manager;
  events.SnowballedBoss();
  events.DefeatedBoss4();
  EXPECT_FALSE(Prefs::HasKey("event_christmas2022_snowballs")) << "no event runs yet";
  EXPECT_FALSE(Prefs::HasKey("event_halloween2021_boss4"));

  scene.manager->SetHalloween();
  events.SnowballedBoss();
  // Two wins fill the boss task, which is what lets the ship report on the next line count.
  events.DefeatedBoss4();
  events.DefeatedBoss4();
  events.SelectedSpaceship(4);
  EXPECT_FALSE(Prefs::HasKey("event_christmas2022_snowballs"));
  EXPECT_EQ(Prefs::GetInt("event_halloween2021_boss4"), 2);
  EXPECT_TRUE(Prefs::HasKey("event_halloween2021_used_spaceship4"));
  EXPECT_FALSE(Prefs::HasKey("event_christmas2022_used_spaceship4"));

  scene.manager->SetChristmas();
  EXPECT_TRUE(scene.christmas->snowfall->active_self());
  // All fifty are needed: the ship 5 reported below leaves its key only once the snowball task is
  // done. The win over boss 4 in between must leave Halloween's count at 2.
  for (int i = 0; i < 50; ++i) events.SnowballedBoss();
  events.DefeatedBoss4();
  events.SelectedSpaceship(5);
  EXPECT_EQ(Prefs::GetInt("event_christmas2022_snowballs"), 50);
  EXPECT_EQ(Prefs::GetInt("event_halloween2021_boss4"), 2);
  EXPECT_TRUE(Prefs::HasKey("event_christmas2022_used_spaceship5"));
  events.MatchBegins();
  EXPECT_FALSE(scene.christmas->snowfall->active_self()) << "the snowfall would cover the match";
}

}  // namespace
