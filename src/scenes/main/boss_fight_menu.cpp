/*
 * Builds the boss-fight screen on the match canvas and connects its controls to the
 * BossFightManager and the ticket counters. The player and lives buttons change the mode first and
 * then store its resulting state in Prefs, while a difficulty button hides the menu and passes its
 * level to the mode. Handlers hold Ref handles and look the object up at each press. The scene's
 * canvas, mode and pause button have to be in place before the menu is built, since they are read
 * while building.
 */
#include "core/Prefs.h"
#include "core/Warning.h"
#include "economy/FewMoreTickets.h"
#include "economy/ProgressionBar.h"
#include "economy/TicketManager.h"
#include "engine/button.h"
#include "engine/canvas.h"
#include "engine/image.h"
#include "engine/world.h"
#include "modes/BossFightManager.h"
#include "modes/RecordLines.h"
#include "scenes/main/main_parts.h"
#include "shell/Manager.h"

namespace korvane::main_scene {

namespace {

// The "0" and "-" stand until something writes through the two text pointers. The component is
// returned so that the caller can go on wiring it.
BossFightInfo* BuildRecords(const ui::Kit& ui, kv::GameObject* menu) {
  kv::GameObject* info = ui.Node(menu, "Boss Fight Info", {0.0f, 580.0f});
  auto* records = info->add_component<BossFightInfo>();
  ui.Caption(info, "PLAYED", 30.0f, ui::kWhite, {-200.0f, 30.0f});
  ui.Caption(info, "BEST LEVEL", 30.0f, ui::kWhite, {200.0f, 30.0f});
  records->matchesPlayedText = ui.Caption(info, "0", 52.0f, ui::kBlueLight, {-200.0f, -25.0f});
  records->recordText = ui.Caption(info, "-", 52.0f, ui::kBlueLight, {200.0f, -25.0f});
  return records;
}

// The coupon bar between the balances: 19 marks, so each ticket fills a
// twentieth of it; the hint under it counts the last few tickets.
void BuildCouponProgress(const ui::Kit& ui, kv::GameObject* menu, const Shell& shell) {
  const ui::Kit marksLayer = ui.On(kMenuLayer + 2);
  ProgressionBar* progress = BuildProgressionBar(
      ui, menu, "Coupon Progress", {0.0f, 860.0f},
      {64.0f, TicketManager::kTicketsPerCoupon, ui::kPanel, ui::kBlueLight, 2.0f});
  kv::GameObject* barObject = &progress->game_object();
  // This starting text is a literal, not derived from kTicketsPerCoupon, so a change to that
  // constant has to be made here too.
  progress->progressText = marksLayer.Caption(barObject, "0/20", 24.0f, ui::kWhite, {0.0f, -45.0f});
  shell.tickets->couponProgress = progress;

  kv::GameObject* hint = ui.Node(menu, "Few More Tickets", {0.0f, 490.0f});
  auto* few = hint->add_component<FewMoreTickets>();
  few->ticketsText = marksLayer.Caption(hint, "", 30.0f, ui::kGold, {-215.0f, 0.0f});
  marksLayer.Caption(hint, "MORE TICKETS FOR A COUPON", 26.0f, ui::kGold, {30.0f, 0.0f});
  // The hint starts hidden and is handed to the app's Manager. Without a Manager, nothing in this
  // function would show it.
  hint->set_active(false);
  if (Manager* manager = shell.app->get_component<Manager>()) manager->onlyFewTickets = hint;
}

// Besides drawing the captions, this fills the text pointers of the shell's TicketManager, so
// shell.tickets must not be null.
void BuildBalances(const ui::Kit& ui, kv::GameObject* menu, const Shell& shell) {
  shell.tickets->ticketAmount_Text = ui.Caption(menu, "0", 40.0f, ui::kRedLight, {-380.0f, 860.0f});
  shell.tickets->couponAmount_Text = ui.Caption(menu, "0", 40.0f, ui::kBlueLight, {380.0f, 860.0f});
  ui.Caption(menu, "TICKETS", 24.0f, ui::kWhite, {-380.0f, 815.0f});
  ui.Caption(menu, "COUPONS", 24.0f, ui::kWhite, {380.0f, 815.0f});
  BuildCouponProgress(ui, menu, shell);
}

// Keeps the menu's choices as they stand after a press, forced changes included.
void Remember(const BossFightManager& mode) {
  // The values are read back from the mode, not taken from the button pressed, because one press
  // can change more than one of them. Call it after the change, never before.
  Prefs::SetInt(kMenuSoloKey, mode.isSolo ? 1 : 0);
  Prefs::SetInt(kMenuSharedLifeKey, mode.sharedLife ? 1 : 0);
  Prefs::SetInt(kMenuLastChanceKey, mode.lastChance ? 1 : 0);
}

// One or two players; the tick marks the choice, two players at first.
void BuildPlayerChoice(const ui::Kit& ui, kv::GameObject* menu, BossFightManager* mode) {
  const ui::Kit buttonLayer = ui.On(kMenuLayer + 1);
  const ui::Kit tickLayer = ui.On(kMenuLayer + 2);
  // Both buttons are made without a handler, because the handler needs the ticks and those need
  // the buttons as parents. The listeners are added at the end.
  kv::Button* one = buttonLayer.Button(menu, buttons::kOnePlayer, {-220.0f, 380.0f}, {380.0f, 130.0f}, "1 PLAYER",
                                       ui::kRed, nullptr);
  kv::Button* two = buttonLayer.Button(menu, buttons::kTwoPlayers, {220.0f, 380.0f}, {380.0f, 130.0f}, "2 PLAYERS",
                                       ui::kBlue, nullptr);
  kv::GameObject* oneTick = tickLayer.Tick(&one->game_object());
  kv::GameObject* twoTick = tickLayer.Tick(&two->game_object());
  // Only the picture is set here. SetPlayers is not called, so the tick relies on the mode itself
  // starting with two players.
  twoTick->set_active(true);
  kv::Ref<BossFightManager> modeRef = mode;
  kv::Ref<kv::GameObject> oneRef = oneTick, twoRef = twoTick;
  // One handler serves both buttons, so the ticks stay opposite: players(true) shows the first and
  // hides the second. A handle that gives null skips only its own step.
  auto players = [modeRef, oneRef, twoRef](bool soloGame) {
    if (BossFightManager* m = modeRef.get()) {
      m->SetPlayers(soloGame);
      Remember(*m);
    }
    if (kv::GameObject* o = oneRef.get()) o->set_active(soloGame);
    if (kv::GameObject* o = twoRef.get()) o->set_active(!soloGame);
  };
  one->on_click.add_listener([players] { players(true); });
  two->on_click.add_listener([players] { players(false); });
}

// The lives options are for two players; a solo game refuses them with a warning.
std::function<void()> TwoPlayerOption(BossFightManager* mode, void (BossFightManager::*toggle)(bool forced)) {
  // The member pointer lets both lives options share one set of rules. In a solo game the handler
  // returns before the toggle and before Remember, so neither the mode nor the stored choices
  // change, even when there is no Warning to show.
  kv::Ref<BossFightManager> ref = mode;
  return [ref, toggle] {
    BossFightManager* m = ref.get();
    if (m == nullptr) return;
    if (m->isSolo) {
      if (Warning* warning = Warning::Instance()) warning->ShowWarning_Buttons("Two players only");
      return;
    }
    (m->*toggle)(false);
    Remember(*m);
  };
}

void BuildLivesOptions(const ui::Kit& ui, kv::GameObject* menu, BossFightManager* mode) {
  const ui::Kit buttonLayer = ui.On(kMenuLayer + 1);
  const ui::Kit tickLayer = ui.On(kMenuLayer + 2);
  kv::Button* shared = buttonLayer.Button(menu, buttons::kSharedLife, {-220.0f, 200.0f}, {380.0f, 110.0f},
                                          "SHARED LIFE", ui::kPanel,
                                          TwoPlayerOption(mode, &BossFightManager::ToggleSharedLife));
  // Unlike the player ticks, this one is given to the mode, and the button's handler never touches
  // it. The same goes for the last chance tick below.
  mode->sharedLifeToggle = tickLayer.Tick(&shared->game_object());
  kv::Button* last = buttonLayer.Button(menu, buttons::kLastChance, {220.0f, 200.0f}, {380.0f, 110.0f}, "LAST CHANCE",
                                        ui::kPanel, TwoPlayerOption(mode, &BossFightManager::ToggleLastChance));
  mode->lastChanceToggle = tickLayer.Tick(&last->game_object());
}

// A difficulty starts the fight: the menu hides and the selection opens.
void BuildDifficulty(const ui::Kit& ui, kv::GameObject* menu, BossFightManager* mode, kv::Button* pause) {
  const ui::Kit buttonLayer = ui.On(kMenuLayer + 1);
  kv::Ref<BossFightManager> modeRef = mode;
  kv::Ref<kv::GameObject> menuRef = menu;
  // A null pause button is allowed: the handle stays empty and the fight starts without showing
  // it.
  kv::Ref<kv::GameObject> pauseRef = pause != nullptr ? &pause->game_object() : nullptr;
  auto difficulty = [modeRef, menuRef, pauseRef](int level) {
    // The menu goes and the pause button comes before SetDifficulty runs, so whatever the mode
    // opens appears with the menu already hidden. NORMAL passes 1 and HARD passes 2.
    if (kv::GameObject* m = menuRef.get()) m->set_active(false);
    if (kv::GameObject* p = pauseRef.get()) p->set_active(true);
    if (BossFightManager* m = modeRef.get()) m->SetDifficulty(level);
  };
  buttonLayer.Button(menu, buttons::kNormal, {0.0f, -20.0f}, {620.0f, 150.0f}, "NORMAL", ui::kBlue,
                     [difficulty] { difficulty(1); });
  buttonLayer.Button(menu, buttons::kHard, {0.0f, -200.0f}, {620.0f, 150.0f}, "HARD", ui::kRed,
                     [difficulty] { difficulty(2); });
}

void BuildCampaignRecord(const ui::Kit& ui, kv::GameObject* menu) {
  kv::GameObject* record = ui.Node(menu, "Campaign Record", {0.0f, -340.0f});
  auto* line = record->add_component<Stats_BF_Endless>();
  // The dash is the text until a record is written through recordText.
  line->recordText = ui.Caption(record, "-", 36.0f, ui::kBlueLight, {160.0f, 0.0f});
  ui.Caption(record, "FURTHEST LEVEL", 30.0f, ui::kWhite, {-120.0f, 0.0f});
}

}  // namespace

BossFightInfo* BuildBossFightMenu(const ui::Kit& ui, MainScene& scene, const Shell& shell) {
  const ui::Kit screen = ui.On(kMenuLayer);
  kv::GameObject* menu = screen.Node(scene.match.canvas, "Boss Fight Menu");
  scene.menu = menu;
  // The panel covers the whole canvas and takes presses, so one that misses the menu's buttons
  // does not reach what lies beneath.
  screen.Panel(menu, {kv::kCanvasWidth, kv::kCanvasHeight}, ui::kNavy.with_alpha(0.94f), "")->raycast_target = true;
  screen.Caption(menu, "BOSS FIGHT", 130.0f, ui::kGold, {0.0f, 700.0f});
  BossFightInfo* records = BuildRecords(screen, menu);
  BuildBalances(screen, menu, shell);
  BuildPlayerChoice(screen, menu, scene.bossFight);
  BuildLivesOptions(screen, menu, scene.bossFight);
  BuildDifficulty(screen, menu, scene.bossFight, scene.pauseButton);
  BuildCampaignRecord(screen, menu);
  return records;
}

}  // namespace korvane::main_scene
