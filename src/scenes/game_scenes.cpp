#include "scenes/game_scenes.h"

#include <vector>

#include "backend/DatabaseManager.h"
#include "backend/WeeklyReward.h"
#include "engine/button.h"
#include "engine/game_object.h"
#include "engine/world.h"
#include "modes/DailyBossSchedule.h"
#include "modes/DefeatedManager.h"
#include "modes/VictoryManager.h"
#include "shop/DailyTicket.h"
#include "scenes/backend_screens.h"
#include "scenes/boss_preview_scene.h"
#include "scenes/main/main_parts.h"
#include "scenes/main_scene.h"
#include "scenes/sandbox_scene.h"
#include "scenes/start_scene.h"
#include "modes/PauseWindow.h"
#include "core/Window.h"
#include "shell/AppOpenData.h"
#include "shell/BackButton.h"
#include "shell/MenuManager.h"
#include "versus/VersusManager.h"

namespace korvane {

namespace {

// The main scene with the backend client beside it. The managers live on the
// match canvas, which stays active through a match, so uploads keep going;
// the menu's buttons and indicators go on the boss-fight screen, so they hide
// with it, above its own buttons and under its options window, and what
// they open above those. The
// top of the boss-fight screen holds the balances; the backend's row goes
// under the options.
// The back key's screens, topmost first: a press presses the button of the
// first one shown with nothing open over it, so it closes the topmost panel.
void BuildBackKeys(kv::World& world, const MainScene& main, const BackendScreens& backend) {
  kv::GameObject* pause = main.pauseWindow->content.get();
  kv::GameObject* options = main.options->content.get();
  kv::GameObject* statistics = main.statistics->content.get();
  kv::GameObject* vip = main.vip->content.get();
  kv::GameObject* reward = backend.weeklyReward->content.get();
  struct Screen {
    kv::GameObject* screen;
    kv::Button* button;
    std::vector<kv::GameObject*> over;
  };
  const std::vector<kv::GameObject*> popups = {backend.offlineNotice, reward};
  // The end screens' menu buttons: their only way on, so the back key takes them.
  auto backToMenu = [](const VictoryManager* victory) -> kv::GameObject* {
    const Window* window = victory != nullptr ? victory->backToMenuWindow.get() : nullptr;
    return window != nullptr ? window->content.get() : nullptr;
  };
  auto buttonIn = [](kv::GameObject* screen, const char* name) -> kv::Button* {
    kv::GameObject* o = screen != nullptr ? screen->find_child(name) : nullptr;
    return o != nullptr ? o->get_component<kv::Button>() : nullptr;
  };
  kv::GameObject* victory = backToMenu(main.victory);
  kv::GameObject* redVictory = backToMenu(main.versus->redVictoryManager.get());
  kv::GameObject* blueVictory = backToMenu(main.versus->blueVictoryManager.get());
  kv::GameObject* revive = main.defeat->reviveScreen.get();
  kv::GameObject* noRevive = main.defeat->noReviveScreen.get();
  const Screen screens[] = {
      {victory, buttonIn(victory, buttons::kVictoryMenu), {}},
      {redVictory, buttonIn(redVictory, buttons::kRedVersusMenu), {}},
      {blueVictory, buttonIn(blueVictory, buttons::kBlueVersusMenu), {}},
      {revive, buttonIn(revive, buttons::kDefeatMenu), {}},
      {noRevive, buttonIn(noRevive, buttons::kNoReviveMenu), {}},
      {backend.offlineNotice, backend.offlineOk, {}},
      // The rating prompt draws over the update notice when both show.
      {main.ratePrompt, main.rateLater, {backend.offlineNotice}},
      {main.updateNotice, main.updateClose, {backend.offlineNotice, main.ratePrompt}},
      {backend.namePanel, backend.nameClose, popups},
      {backend.leaderboardScreen, backend.leaderboardClose, popups},
      {options, main.optionsClose, popups},
      {statistics, main.statisticsClose, popups},
      {vip, main.vipClose, popups},
      {main.backgrounds->content.get(), main.backgroundsClose, popups},
      {main.exitPrompt, main.exitNo, {}},
      {main.dailySchedule->dailyBossWindow->content.get(), main.dailyBack, popups},
      {pause, main.resume, {}},
      {&main.pauseButton->game_object(), main.pauseButton, {pause}},
  };
  kv::GameObject* keys = world.create_object("Back Keys", main.match.canvas);
  for (const Screen& s : screens) {
    auto* back = keys->add_component<BackButton>();
    back->menu = s.screen;
    back->button = s.button;
    for (kv::GameObject* o : s.over) back->windows.emplace_back(o);
  }
}

void BuildMainWithBackend(kv::World& world) {
  MainScene main = BuildMain(world);
  BackendPlacement placement;
  placement.menu = main.menu;
  placement.menuLayer = main_scene::kMenuBackendLayer;
  placement.panelLayer = main_scene::kMenuPanelLayer;
  placement.indicatorsAt = {-330.0f, -740.0f};
  placement.nameButtonAt = {250.0f, -760.0f};
  // The board is the carousel's leaderboards screen; its Close goes back to
  // the boss-fight screen.
  placement.boardsScreen = main.screens[static_cast<std::size_t>(MenuState::LeaderboardsState)];
  placement.boardsButton = main.barButtons[static_cast<std::size_t>(MenuState::LeaderboardsState)];
  placement.boardsLayer = main_scene::kMenuLayer + 1;
  kv::Ref<MenuManager> menus = main.menus;
  placement.boardsClose = [menus] {
    if (MenuManager* m = menus.get()) m->OpenBossFight();
  };
  const BackendScreens backend = BuildBackendScreens(world, main.match.canvas, DefaultDataDir(), placement);
  BuildBackKeys(world, main, backend);
  // Keys do not move the carousel while a backend window is open.
  for (kv::GameObject* overlay : {backend.offlineNotice, backend.namePanel, backend.weeklyReward->content.get()})
    main.menus->overlays.emplace_back(overlay);
  // The backend's daily reset reaches the menu's daily boss.
  kv::Ref<DailyBossSchedule> schedule = main.dailySchedule;
  backend.database->dailyBossManager = [schedule] {
    if (DailyBossSchedule* s = schedule.get()) s->DailyAvailable();
  };
  // And the shop's daily ticket, which tells "come back tomorrow" from
  // "connect to the internet" by the backend's connected indicator.
  kv::Ref<DailyTicket> ticket = main.dailyTicket;
  backend.database->dailyTicket = [ticket] {
    if (DailyTicket* t = ticket.get()) t->DailyAvailable();
  };
  if (main.dailyTicket != nullptr) main.dailyTicket->connection = backend.database->Connection;
}

}  // namespace

std::string CheckSceneChoice(const SceneChoice& choice) {
  if (choice.bossPreview.empty()) return {};
  std::string error;
  if (!ParseBossPreviewChoice(choice.bossPreview, &error)) return error;
  return {};
}

void RegisterGameScenes(kv::World& world, const SceneChoice& choice) {
  world.register_scene(0, [ask = choice.askConsent](kv::World& w) { BuildStartScene(w, ask); });
  world.register_scene(1, [choice](kv::World& w) {
    if (choice.sandbox) {
      BuildSandboxScene(w);
    } else if (!choice.bossPreview.empty()) {
      BuildBossPreviewScene(w, *ParseBossPreviewChoice(choice.bossPreview, nullptr));
    } else {
      BuildMainWithBackend(w);
    }
  });
}

}  // namespace korvane
