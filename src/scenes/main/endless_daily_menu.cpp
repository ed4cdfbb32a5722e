/*
 * Creates the endless and daily boss modes beside the campaign's boss-fight mode and builds the
 * menu controls that start them. BuildEndlessAndDaily makes the mode objects first, copies the
 * campaign's wiring into them, and only then builds buttons, because the start callables capture
 * references to those modes. An endless press reads its settings from the campaign, while a daily
 * start takes them from a small choice record shared by the window's own buttons. Both starts hide
 * the menu or window and show the pause button before they configure the mode.
 */
#include "engine/button.h"
#include "engine/world.h"
#include "modes/BossFightManager.h"
#include "modes/DailyBossManager.h"
#include "modes/DailyBossSchedule.h"
#include "modes/EndlessManager.h"
#include "modes/RecordLines.h"
#include "scenes/main/main_parts.h"
#include <memory>

namespace korvane::main_scene {

namespace {

// The endless and daily modes share the campaign's ships, windows, marks
// and end screens; what the campaign's builders gave it, they get too.
void ShareWiring(const BossFightManager& from, BossFightManager& to) {
  // These are one-time assignments: a field set on the campaign afterwards does not reach the
  // other modes, so the selection panels, last-chance marks, pause and end screens must be wired
  // there first. A new field that the modes should share needs its own line here.
  to.playerRed = from.playerRed;
  to.playerBlue = from.playerBlue;
  to.redSelectionPanel = from.redSelectionPanel;
  to.blueSelectionPanel = from.blueSelectionPanel;
  to.spaceshipAndWeaponSelection = from.spaceshipAndWeaponSelection;
  to.lastChanceRed = from.lastChanceRed;
  to.lastChanceBlue = from.lastChanceBlue;
  to.bonusLifeTemplate = from.bonusLifeTemplate;
  to.defeatedManager = from.defeatedManager;
  to.victoryManager = from.victoryManager;
  to.pause = from.pause;
  to.controls = from.controls;
}

// The campaign's menu holds the player count and the lives options; an
// endless start takes them over.
void StartEndless(BossFightManager& campaign, EndlessManager& endless, int difficulty) {
  // Each lives option is toggled only where the two modes disagree. With the campaign's shared
  // life on and endless off, one call is made; when both are already equal, a call could undo the
  // match. Difficulty goes last, once players and lives are in place.
  endless.SetPlayers(campaign.isSolo);
  if (campaign.sharedLife != endless.sharedLife) endless.ToggleSharedLife(true);
  if (campaign.lastChance != endless.lastChance) endless.ToggleLastChance(true);
  endless.SetDifficulty(difficulty);
}

void BuildEndlessButtons(const ui::Kit& ui, kv::GameObject* menu, MainScene& scene) {
  const ui::Kit buttonLayer = ui.On(kMenuLayer + 1);
  // The callables below outlive this function, so they hold references that are looked up again at
  // the press instead of raw pointers.
  kv::Ref<BossFightManager> campaign = scene.bossFight;
  kv::Ref<EndlessManager> endless = scene.endless;
  kv::Ref<kv::GameObject> menuRef = menu;
  // The scene may have no pause button yet; the reference then stays empty and a start simply
  // skips showing it.
  kv::Ref<kv::GameObject> pauseRef = scene.pauseButton != nullptr ? &scene.pauseButton->game_object() : nullptr;
  auto start = [campaign, endless, menuRef, pauseRef](int difficulty) {
    BossFightManager* c = campaign.get();
    EndlessManager* e = endless.get();
    // Checked before anything is hidden, so a missing mode leaves the menu standing instead of an
    // empty screen.
    if (c == nullptr || e == nullptr) return;
    if (kv::GameObject* m = menuRef.get()) m->set_active(false);
    if (kv::GameObject* p = pauseRef.get()) p->set_active(true);
    StartEndless(*c, *e, difficulty);
  };
  // Both buttons run the same start and differ only in the difficulty they pass, 1 here and 2 for
  // hard. Centres at -200 and 200 with a width of 360 leave a gap of 40.
  buttonLayer.Button(menu, buttons::kEndless, {-200.0f, -415.0f}, {360.0f, 80.0f}, "ENDLESS", ui::kBlue,
                     [start] { start(1); });
  buttonLayer.Button(menu, buttons::kEndlessHard, {200.0f, -415.0f}, {360.0f, 80.0f}, "ENDLESS HARD", ui::kRed,
                     [start] { start(2); });
  // The endless record at the right of the VIP button.
  kv::GameObject* record = ui.Node(menu, "Endless Record", {330.0f, -645.0f});
  auto* line = record->add_component<Stats_BF_Endless>();
  line->stat = 1;
  ui.Caption(record, "ENDLESS BEST", 24.0f, ui::kWhite, {0.0f, 22.0f});
  // The component gets the large number, not the heading above it; the "0" is only the text it is
  // created with.
  line->recordText = ui.Caption(record, "0", 40.0f, ui::kBlueLight, {0.0f, -22.0f});
}

// The three views of the daily button: ready, used up, and the advert's
// second attempt.
void BuildDailyButton(const ui::Kit& ui, kv::GameObject* menu, DailyBossSchedule& schedule) {
  const ui::Kit buttonLayer = ui.On(kMenuLayer + 1);
  // Beside the name button, clear of the connection indicators in the corner.
  constexpr glm::vec2 kAt{-135.0f, -760.0f};
  // One position and size for all three views, so switching between them looks like one button
  // changing its face.
  constexpr glm::vec2 kSize{360.0f, 84.0f};
  kv::Button* ready = buttonLayer.Button(menu, buttons::kDailyBoss, kAt, kSize, "DAILY BOSS", ui::kGold,
                                         ui::Calls(&schedule, &DailyBossSchedule::OpenDaily, false));
  kv::GameObject* used = ui.Node(menu, "Daily Boss Unavailable", kAt);
  buttonLayer.Panel(used, kSize, ui::kPanel, "button");
  // One layer above the panel, 402 over 401, so that the text is not hidden by its own background.
  buttonLayer.On(kMenuLayer + 2).Caption(used, "DAILY: TOMORROW", 28.0f, ui::kWhite.with_alpha(0.5f));
  kv::Button* advert = buttonLayer.Button(menu, buttons::kDailyBossAdvert, kAt, kSize, "AD: DAILY BOSS", ui::kRed,
                                          ui::Calls(&schedule, &DailyBossSchedule::OpenAD));
  // Nothing is hidden in this builder; choosing which view shows is left to the code that holds
  // these three pointers.
  schedule.available = &ready->game_object();
  schedule.unavailable = used;
  schedule.adAvailable = &advert->game_object();
}

// The window in the lower half, see-through, so that today's boss stands
// above and behind it as the preview.
void BuildDailyWindow(const ui::Kit& ui, kv::GameObject* windows, MainScene& scene, DailyBossSchedule& schedule) {
  const ui::Kit onPanel = ui.On(kMenuLayer + 1);
  const ui::Kit ticks = ui.On(kMenuLayer + 2);
  const ui::WindowParts<Window> window = ui.MakeWindow(windows, "Daily Boss Window", {0.0f, -520.0f});
  schedule.dailyBossWindow = window.window;
  kv::GameObject* content = window.content;
  // Centred 520 below the middle and 760 high, the panel covers y from -900 to -140, which leaves
  // the upper half free for the boss.
  ui.Panel(content, {900.0f, 760.0f}, ui::kNavy.with_alpha(0.8f), "");
  ui.Caption(content, "DAILY BOSS", 90.0f, ui::kGold, {0.0f, 300.0f});
  ui.Caption(content, "WIN: 15 TICKETS", 36.0f, ui::kWhite, {0.0f, 220.0f});

  struct Choice {
    bool solo = true;
    int difficulty = 1;
  };
  // The listeners copy the shared pointer, not the record, so they all see one Choice, and it
  // lives as long as any of them. Nothing resets it, so a window opened again still holds the last
  // selection.
  auto choice = std::make_shared<Choice>();
  // The four choice buttons start without an action: their listeners need the ticks, and the ticks
  // need the buttons to exist first.
  kv::Button* one = onPanel.Button(content, buttons::kDailyOnePlayer, {-220.0f, 100.0f}, {380.0f, 110.0f},
                                   "1 PLAYER", ui::kRed, nullptr);
  kv::Button* two = onPanel.Button(content, buttons::kDailyTwoPlayers, {220.0f, 100.0f}, {380.0f, 110.0f},
                                   "2 PLAYERS", ui::kBlue, nullptr);
  kv::Button* normal = onPanel.Button(content, buttons::kDailyNormal, {-220.0f, -40.0f}, {380.0f, 110.0f},
                                      "NORMAL", ui::kBlue, nullptr);
  kv::Button* hard = onPanel.Button(content, buttons::kDailyHard, {220.0f, -40.0f}, {380.0f, 110.0f}, "HARD",
                                    ui::kRed, nullptr);
  kv::Ref<kv::GameObject> oneTick = ticks.Tick(&one->game_object());
  kv::Ref<kv::GameObject> twoTick = ticks.Tick(&two->game_object());
  kv::Ref<kv::GameObject> normalTick = ticks.Tick(&normal->game_object());
  kv::Ref<kv::GameObject> hardTick = ticks.Tick(&hard->game_object());
  // No listener has run yet, so these two ticks are set by hand to match the defaults in Choice;
  // change both together.
  oneTick->set_active(true);
  normalTick->set_active(true);
  // Redraws all four ticks from the record, so each pair stays exclusive: after a press on hard,
  // difficulty is 2, the normal tick goes off and the hard one comes on.
  auto mark = [choice, oneTick, twoTick, normalTick, hardTick] {
    if (kv::GameObject* o = oneTick.get()) o->set_active(choice->solo);
    if (kv::GameObject* o = twoTick.get()) o->set_active(!choice->solo);
    if (kv::GameObject* o = normalTick.get()) o->set_active(choice->difficulty == 1);
    if (kv::GameObject* o = hardTick.get()) o->set_active(choice->difficulty != 1);
  };
  // The record is changed before the ticks are redrawn; in the other order they would show the
  // previous choice.
  one->on_click.add_listener([choice, mark] { choice->solo = true; mark(); });
  two->on_click.add_listener([choice, mark] { choice->solo = false; mark(); });
  normal->on_click.add_listener([choice, mark] { choice->difficulty = 1; mark(); });
  hard->on_click.add_listener([choice, mark] { choice->difficulty = 2; mark(); });

  kv::Ref<DailyBossSchedule> scheduleRef = &schedule;
  kv::Ref<DailyBossManager> daily = scene.daily;
  kv::Ref<kv::GameObject> windowRef = &window.window->game_object();
  kv::Ref<kv::GameObject> pauseRef = scene.pauseButton != nullptr ? &scene.pauseButton->game_object() : nullptr;
  auto start = [scheduleRef, daily, windowRef, pauseRef, choice] {
    DailyBossSchedule* s = scheduleRef.get();
    DailyBossManager* d = daily.get();
    // Without the schedule or the mode the press is dropped here, before the attempt is reported
    // and while the window still stands.
    if (s == nullptr || d == nullptr) return;
    s->PressedStart();
    if (kv::GameObject* w = windowRef.get()) w->set_active(false);
    // The pause button stays out of the menu; the fight has it.
    if (kv::GameObject* pause = pauseRef.get()) pause->set_active(true);
    // The choice is read at the press, not when the window was built; players are set before
    // difficulty, as in an endless start.
    d->SetPlayers(choice->solo);
    d->SetDifficulty(choice->difficulty);
  };
  auto& windowButtons = window.window->buttons;
  windowButtons.emplace_back(
      onPanel.Button(content, buttons::kDailyStart, {0.0f, -190.0f}, {620.0f, 130.0f}, "START", ui::kGold, start));
  scene.dailyBack = onPanel.Button(content, buttons::kDailyBack, {0.0f, -320.0f}, {420.0f, 100.0f}, "BACK",
                                   ui::kPanel, ui::Calls(&schedule, &DailyBossSchedule::CloseDaily));
  windowButtons.emplace_back(scene.dailyBack);
  // The window starts hidden, after its contents are complete; the daily button's OpenDaily is
  // bound to the schedule that holds it.
  window.window->game_object().set_active(false);
}

}  // namespace

void BuildEndlessAndDaily(const ui::Kit& ui, kv::GameObject* windows, MainScene& scene) {
  kv::World& world = ui.world();
  // The new modes become siblings of the campaign's object, which must already have a parent and
  // its wiring.
  kv::GameObject* arena = scene.bossFight->game_object().parent();
  scene.endless = world.create_object("Endless Manager", arena)->add_component<EndlessManager>();
  scene.daily = world.create_object("Daily Boss Manager", arena)->add_component<DailyBossManager>();
  ShareWiring(*scene.bossFight, *scene.endless);
  ShareWiring(*scene.bossFight, *scene.daily);

  kv::GameObject* menu = scene.menu;
  const ui::Kit screen = ui.On(kMenuLayer);
  BuildEndlessButtons(screen, menu, scene);
  // Beside the menu, not in it: the schedule hides the menu while its window stands.
  scene.dailySchedule = world.create_object("Daily Boss Schedule", arena)->add_component<DailyBossSchedule>();
  scene.dailySchedule->menu = menu;
  BuildDailyButton(screen, menu, *scene.dailySchedule);
  BuildDailyWindow(screen, windows, scene, *scene.dailySchedule);
}

}  // namespace korvane::main_scene
