#include "backend/EventManager.h"
#include "backend/GameEvent_Christmas.h"
#include "backend/GameEvent_Halloween.h"
#include "engine/image.h"
#include "engine/particle_emitter.h"
#include "engine/world.h"
#include "scenes/backend/backend_parts.h"
#include "scenes/match_content.h"

namespace korvane::backend_screens {

namespace {

// Behind everything of the menu.
constexpr int kEventFieldLayer = -30;
constexpr int kSnowLayer = -20;

struct EventLook {
  const char* field;  // the names of the background and of the decorations
  const char* decor;
  kv::Color fieldColour;
  const char* banner;
  kv::Color bannerColour;
};

// The parts a seasonal event shows while it runs: its background, its banner,
// a panel per task and the line shown once every task is done.
// The decorations hang under the menu, so they hide with it during a match;
// the events themselves stay on the canvas and keep counting.
// Under the difficulty buttons: the banner above the options button, the
// task in the free band between it and the leaderboard and name buttons.
constexpr float kBannerY = -415;
constexpr float kTaskY = -645;

template <class Event>
void BuildEventDecor(const ui::Kit& ui, kv::GameObject* menu, Event* event, const EventLook& look) {
  event->background =
      &ui.On(kEventFieldLayer).Box(look.field, menu, {0, 0}, {1080, 1920}, look.fieldColour)->game_object();
  kv::GameObject* decor = ui.Node(menu, look.decor);
  ui.Label("Banner", decor, {0, kBannerY}, look.banner, 44, look.bannerColour);
  for (std::size_t i = 0; i < event->eventTasks.size(); ++i) {
    EventTask& task = event->eventTasks[i];
    kv::GameObject* panel = ui.Node(decor, "Task " + std::to_string(i + 1), {0, kTaskY});
    ui.Box("Back", panel, {0, 0}, {900, 100}, ui::kPanel);
    task.task_Text = ui.Label("Text", panel, {0, 0}, "", 44, ui::kWhite);
    task.taskObject = panel;
    panel->set_active(false);
  }
  event->allCompleted =
      &ui.Label("All Completed", decor, {0, kTaskY}, "Event completed! Ship and background unlocked", 40, ui::kGreen)
           ->game_object();
  event->eventObject = decor;
}

void BuildHalloween(const ui::Kit& ui, kv::GameObject* menu, kv::GameObject* root,
                    const std::filesystem::path& data_dir) {
  kv::GameObject* o = ui.Node(root, "Halloween Event");
  auto* halloween = o->add_component<GameEvent_Halloween>();
  halloween->eventTasks = LoadEventTasks(data_dir / "events" / "halloween.json");
  BuildEventDecor(ui, menu, halloween,
                  {"Halloween Background", "Halloween Decor", ui::kHalloweenField, "HALLOWEEN EVENT", ui::kHalloweenBanner});
  halloween->bat = &ui.Box("Bat", menu, {-380, 560}, {80, 40}, ui::kHalloweenBat)->game_object();
  halloween->ghost = &ui.Box("Ghost", menu, {380, 520}, {70, 90}, ui::kHalloweenGhost)->game_object();
}

kv::GameObject* BuildSnowfall(const ui::Kit& ui, kv::GameObject* parent) {
  kv::GameObject* snow = ui.Node(parent, "Snowfall", {0, 980});
  auto* emitter = snow->add_component<kv::ParticleEmitter>();
  emitter->burst_count = 6;
  emitter->burst_interval = 0.4f;
  emitter->looping = true;
  emitter->play_on_awake = true;
  emitter->unscaled_time = true;
  emitter->speed_min = 60;
  emitter->speed_max = 140;
  emitter->lifetime_min = 8;
  emitter->lifetime_max = 12;
  emitter->size_start = 10;
  emitter->size_end = 10;
  emitter->gravity = {0, -20};
  emitter->color_start = ui::kWhite;
  emitter->color_end = ui::kWhite.with_alpha(0.2f);
  emitter->sorting_layer = kSnowLayer;
  return snow;
}

void BuildChristmas(const ui::Kit& ui, kv::GameObject* menu, kv::GameObject* root,
                    const std::filesystem::path& data_dir) {
  kv::GameObject* o = ui.Node(root, "Christmas Event");
  auto* christmas = o->add_component<GameEvent_Christmas>();
  auto tasks = LoadEventTasks(data_dir / "events" / "christmas.json");
  // NOTE: snowball hits are counted under this fixed key by the game.
  if (tasks[0].taskPlayerPref != "event_christmas2022_snowballs")
    throw ContentError((data_dir / "events" / "christmas.json").string() +
                       ": $.tasks[0].key: expected \"event_christmas2022_snowballs\"");
  christmas->eventTasks = std::move(tasks);
  BuildEventDecor(ui, menu, christmas,
                  {"Christmas Background", "Christmas Decor", ui::kChristmasField, "CHRISTMAS EVENT", ui::kChristmasBanner});
  christmas->rewardsFor2021Completionist =
      &ui.Label("Badge 2021", menu, {0, kBannerY - 38}, "2021 completionist", 26, ui::kTicket)->game_object();
  christmas->snowfall = BuildSnowfall(ui, menu);
}

void BuildDoubleTickets(const ui::Kit& ui, kv::GameObject* menu, kv::GameObject* root) {
  kv::GameObject* o = ui.Node(root, "Double Tickets Event");
  auto* doubleTickets = o->add_component<GameEvent_DoubleTicketsOnline>();
  kv::GameObject* banner =
      &ui.Label("Double Tickets Banner", menu, {0, kBannerY}, "DOUBLE TICKETS ONLINE!", 44, ui::kTicket)->game_object();
  banner->set_active(false);
  doubleTickets->eventObject.push_back(banner);
}

}  // namespace

EventManager* BuildEvents(const ui::Kit& ui, kv::GameObject* canvas, kv::GameObject* menu,
                          const std::filesystem::path& data_dir) {
  kv::GameObject* root = ui.Node(canvas, "Events", {0, 0});
  BuildHalloween(ui, menu, root, data_dir);
  BuildChristmas(ui, menu, root, data_dir);
  BuildDoubleTickets(ui, menu, root);
  return root->add_component<EventManager>();
}

}  // namespace korvane::backend_screens
