#include <array>

#include "engine/button.h"
#include "engine/canvas.h"
#include "engine/image.h"
#include "engine/world.h"
#include "scenes/main/main_parts.h"
#include "shell/MenuManager.h"

namespace korvane::main_scene {

namespace {

// Canvas units per carousel unit: screens 26.4 units apart stand a little
// more than a screen's width apart, so a neighbour is never in sight.
constexpr float kUnit = kv::kCanvasWidth / 24.0f;
constexpr float kBarY = -885.0f;
constexpr float kBarHeight = 150.0f;

struct ScreenInfo {
  MenuState state;
  const char* name;
  const char* title;
  const char* button;
};
constexpr std::array<ScreenInfo, kMenuStates> kScreens = {{
    {MenuState::ShopState, "Shop Menu", "SHOP", buttons::kBarShop},
    {MenuState::SpaceshipCreationState, "Spaceship Creation Menu", "CREATE", buttons::kBarCreation},
    {MenuState::BossFightState, "Boss Fight Menu", "BOSS FIGHT", buttons::kBarBossFight},
    {MenuState::ArenaState, "Arena Menu", "ARENA", buttons::kBarArena},
    {MenuState::LeaderboardsState, "Leaderboards Menu", "RANKS", buttons::kBarLeaderboards},
}};

// A screen whose mode is not in the game yet: full size, so the carousel
// slides it like the others.
kv::GameObject* Screen(const ui::Kit& ui, kv::GameObject* canvas, const char* name, const char* title) {
  kv::GameObject* screen = ui.Node(canvas, name);
  ui.Panel(screen, {kv::kCanvasWidth, kv::kCanvasHeight}, ui::kNavy.with_alpha(0.94f), "")->raycast_target = true;
  ui.Caption(screen, title, 110.0f, ui::kGold, {0.0f, 700.0f});
  return screen;
}

kv::GameObject* ComingScreen(const ui::Kit& ui, kv::GameObject* canvas, const char* name, const char* title) {
  kv::GameObject* screen = Screen(ui, canvas, name, title);
  ui.Panel(ui.Node(screen, "Coming Panel", {0.0f, 40.0f}), {860.0f, 1100.0f}, ui::kPanel, "");
  ui.On(ui.layer() + 1).Caption(screen, "COMING SOON", 72.0f, ui::kWhite, {0.0f, 80.0f});
  ui.On(ui.layer() + 1).Caption(screen, "This mode arrives in a later update.", 34.0f, ui::kBlueLight, {0.0f, -20.0f});
  return screen;
}

void BuildBar(const ui::Kit& ui, kv::GameObject* canvas, MenuManager* menus) {
  const ui::Kit bar = ui.On(kBottomBarLayer);
  kv::GameObject* root = bar.Node(canvas, "Bottom Bar", {0.0f, kBarY});
  bar.Panel(root, {kv::kCanvasWidth, kBarHeight}, ui::kNavy, "")->raycast_target = true;
  menus->bottomBar = root;
  constexpr float kWidth = kv::kCanvasWidth / kMenuStates;
  using Open = void (MenuManager::*)();
  constexpr std::array<Open, kMenuStates> kOpens = {&MenuManager::OpenShop, &MenuManager::OpenSpaceshipCreation,
                                                     &MenuManager::OpenBossFight, &MenuManager::OpenArena,
                                                     &MenuManager::OpenLeaderboards};
  for (int i = 0; i < kMenuStates; ++i) {
    const ScreenInfo& info = kScreens[static_cast<std::size_t>(i)];
    kv::GameObject* slot = bar.Node(root, std::string(info.button) + " Slot",
                                    {(static_cast<float>(i) - 2.0f) * kWidth, 0.0f});
    kv::Button* b = bar.On(kBottomBarLayer + 1)
                        .Button(slot, info.button, {0.0f, 0.0f}, {kWidth - 12.0f, kBarHeight - 14.0f},
                                std::to_string(i + 1), info.state == MenuState::BossFightState ? ui::kRed : ui::kBlue,
                                ui::Calls(menus, kOpens[static_cast<std::size_t>(i)]));
    b->game_object().transform().set_local_scale(glm::vec3(0.834f, 0.834f, 1.0f));
    auto* button = b->game_object().add_component<BottomBarMenu>();
    button->menuState = info.state;
    button->isActive = info.state == menus->currentState;
    button->unitSize = kUnit;
    button->menu = menus->menus[static_cast<std::size_t>(i)];
    button->title = bar.On(kBottomBarLayer + 2).Caption(&b->game_object(), info.title, 26.0f, ui::kGold, {0.0f, -44.0f});
    button->title->game_object().set_active(false);
    menus->bottomBarMenus.emplace_back(button);
  }
}

// The exit prompt the back key opens on a menu screen.
void BuildExitPrompt(const ui::Kit& ui, kv::GameObject* canvas, MainScene& scene) {
  const ui::Kit panel = ui.On(kMenuPanelLayer);
  const ui::WindowParts<Window> window = panel.MakeWindow(canvas, "Exit Window");
  panel.Dimmer(window.content);
  panel.Panel(window.content, {760.0f, 460.0f}, ui::kPanel, "");
  panel.Caption(window.content, "QUIT KORVANE?", 64.0f, ui::kGold, {0.0f, 120.0f});
  const ui::Kit buttons = panel.On(kMenuPanelLayer + 1);
  kv::Button* yes = buttons.Button(window.content, buttons::kExitYes, {-170.0f, -90.0f}, {300.0f, 120.0f}, "QUIT",
                                   ui::kRed, nullptr);
  scene.exitNo = buttons.Button(window.content, buttons::kExitNo, {170.0f, -90.0f}, {300.0f, 120.0f}, "STAY",
                                ui::kBlue, ui::Calls(window.window, &Window::Disappear));
  window.window->buttons.emplace_back(yes);
  window.window->buttons.emplace_back(scene.exitNo);
  scene.exitPrompt = window.content;

  kv::GameObject* keyObject = ui.Node(canvas, "Exit Application");
  auto* exit = keyObject->add_component<ExitApplication>();
  yes->on_click.add_listener(ui::Calls(exit, &ExitApplication::ExitApp));
  kv::Button* escape = keyObject->add_component<kv::Button>();
  escape->on_click.add_listener(ui::Calls(window.window, &Window::Appear));
  exit->escapeButton = escape;
  scene.exitApplication = exit;
}

}  // namespace

void BuildCarousel(const ui::Kit& ui, MainScene& scene) {
  kv::GameObject* canvas = scene.match.canvas;
  const ui::Kit screens = ui.On(kMenuLayer);
  kv::GameObject* managerObject = ui.Node(canvas, "Menu Manager");
  auto* menus = managerObject->add_component<MenuManager>();
  menus->unitSize = kUnit;
  for (int i = 0; i < kMenuStates; ++i) {
    const ScreenInfo& info = kScreens[static_cast<std::size_t>(i)];
    kv::GameObject* screen = info.state == MenuState::BossFightState      ? scene.menu
                             : info.state == MenuState::LeaderboardsState ? Screen(screens, canvas, info.name, "RANKS")
                                                                          : ComingScreen(screens, canvas, info.name, info.title);
    menus->menus[static_cast<std::size_t>(i)] = screen;
    scene.screens[static_cast<std::size_t>(i)] = screen;
  }
  BuildBar(ui, canvas, menus);
  BuildExitPrompt(ui, canvas, scene);
  for (kv::GameObject* s : scene.screens) scene.exitApplication->menus.emplace_back(s);
  scene.menus = menus;
}

}  // namespace korvane::main_scene
