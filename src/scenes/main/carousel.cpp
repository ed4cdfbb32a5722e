/*
 * Builds the menu's sliding screens, the bottom bar that switches between them, the quit prompt
 * and the back keys. The table kScreens ties it together: row i describes scene.screens[i], bar
 * button i and the i-th bar key. BuildCarousel must keep its order, because the bar asks the menu
 * manager for screens already handed to it, the arena screen and the back keys need bar buttons,
 * and the overlay list needs the finished quit prompt.
 */
#include <array>
#include <string>

#include "economy/TicketManager.h"
#include "engine/animator.h"
#include "engine/button.h"
#include "engine/canvas.h"
#include "engine/canvas_group.h"
#include "engine/image.h"
#include "engine/world.h"
#include "players/KeyBindings.h"
#include "scenes/main/main_parts.h"
#include "shell/Animation_RotateBetweenAngles.h"
#include "shell/BackButton.h"
#include "shell/BottomBarMenu.h"
#include "shell/ExitApplication.h"
#include "shell/KeyInvokeButton.h"
#include "shell/MenuManager.h"
#include "shell/PulseAnimation.h"

namespace korvane::main_scene {

namespace {

// Canvas units per carousel unit: screens 26.4 units apart stand a little
// more than a screen's width apart, so a neighbour is never in sight.
constexpr float kUnit = kv::kCanvasWidth / 24.0f;
// This is the bar's centre; at 140 high it reaches from y = -960 to y = -820.
constexpr float kBarY = -890.0f;
constexpr float kBarHeight = 140.0f;
constexpr float kSlotWidth = kv::kCanvasWidth / kMenuStates;

struct ScreenInfo {
  MenuState state;
  const char* name;   // the screen's object
  const char* title;  // the bar button's title and the screen's heading
  // Names the bar button's object, and with " Slot" added also the slot that holds it.
  const char* button;
  const char* icon;
  const char* coming;  // what the screen will hold; empty when it is here
};
// The rows must stand in the order of the MenuState values, because screens and bar buttons are
// looked up both by row and by the state cast to an index. Moving a row also means moving its
// entry in kOpens and the manager's screen assignments.
constexpr std::array<ScreenInfo, kMenuStates> kScreens = {{
    {MenuState::ShopState, "Shop Menu", "SHOP", buttons::kBarShop, "bar_shop", ""},
    {MenuState::SpaceshipCreationState, "Spaceship Creation Menu", "CREATE", buttons::kBarCreation, "bar_creation",
     ""},
    {MenuState::BossFightState, "Boss Fight Menu", "BOSS FIGHT", buttons::kBarBossFight, "bar_bossfight", ""},
    {MenuState::ArenaState, "Arena Menu", "ARENA", buttons::kBarArena, "bar_arena", ""},
    {MenuState::LeaderboardsState, "Leaderboards Menu", "SCORES", buttons::kBarLeaderboards, "bar_leaderboards",
     ""},
}};

// A screen of the carousel: as large as the canvas, so it hides what lies
// behind it while it slides.
kv::GameObject* Screen(const ui::Kit& ui, kv::GameObject* canvas, const ScreenInfo& info) {
  kv::GameObject* screen = ui.Node(canvas, info.name);
  // As a raycast target the panel catches touches on its empty areas, so they do not reach
  // whatever lies behind the screen.
  ui.Panel(screen, {kv::kCanvasWidth, kv::kCanvasHeight}, ui::kNavy.with_alpha(0.94f), "")->raycast_target = true;
  return screen;
}

// A screen whose mode comes with a later update: its heading and a panel
// that says what it will hold.
kv::GameObject* ComingScreen(const ui::Kit& ui, kv::GameObject* canvas, const ScreenInfo& info) {
  // Starts from the same full-size background as a finished screen, so the carousel can slide both
  // kinds alike.
  kv::GameObject* screen = Screen(ui, canvas, info);
  ui.Caption(screen, info.title, 120.0f, ui::kGold, {0.0f, 700.0f});
  kv::GameObject* panel = ui.Node(screen, "Coming Panel", {0.0f, 60.0f});
  ui.Panel(panel, {860.0f, 1040.0f}, ui::kPanel, "");
  const ui::Kit text = ui.On(ui.layer() + 1);
  kv::Image* icon = text.Icon("Icon", panel, {0.0f, 280.0f}, {240.0f, 240.0f}, ui::kPanelEdge, info.icon);
  auto* swing = icon->game_object().add_component<Animation_RotateBetweenAngles>();
  swing->angle = 8.0f;
  swing->speedMultiplier = 0.08f;
  kv::Text* soon = text.Caption(panel, "COMING SOON", 80.0f, ui::kWhite, {0.0f, 40.0f});
  auto* pulse = soon->game_object().add_component<PulseAnimation>();
  // The pulse fades the very text it sits on; target and speed are set before Appear starts it.
  pulse->target = soon;
  pulse->animationSpeed = 2.0f;
  pulse->Appear();
  text.Label("Coming Text", panel, {0.0f, -130.0f}, info.coming, 42.0f, ui::kBlueLight, kv::HAlign::Center,
             {700.0f, 160.0f})
      ->wrap = true;
  return screen;
}

struct Bar {
  std::array<kv::Button*, kMenuStates> buttons{};
};

// Makes one slot, button, icon, hidden title and BottomBarMenu for each row, and registers each
// with the manager in row order. The manager must already know its screens and its current state,
// as both are read in the loop.
Bar BuildBar(const ui::Kit& ui, kv::GameObject* canvas, MenuManager* menus) {
  const ui::Kit bar = ui.On(kBottomBarLayer);
  kv::GameObject* root = bar.Node(canvas, "Bottom Bar", {0.0f, kBarY});
  bar.Panel(root, {kv::kCanvasWidth, kBarHeight}, ui::kPanel, "")->raycast_target = true;
  bar.Box("Edge", root, {0.0f, kBarHeight * 0.5f}, {kv::kCanvasWidth, 6.0f}, ui::kPanelEdge);
  menus->bottomBar = root;
  // One group over the whole bar lets the manager fade every button together.
  menus->bottomBarGroup = root->add_component<kv::CanvasGroup>();
  using Open = void (MenuManager::*)();
  // Paired with kScreens by position: button i calls kOpens[i], so both arrays must be reordered
  // together.
  constexpr std::array<Open, kMenuStates> kOpens = {&MenuManager::OpenShop, &MenuManager::OpenSpaceshipCreation,
                                                     &MenuManager::OpenBossFight, &MenuManager::OpenArena,
                                                     &MenuManager::OpenLeaderboards};
  // Faces lie one layer above the bar's panel, and icons and captions one above the faces, so the
  // pictures stay visible on the buttons.
  const ui::Kit faces = bar.On(kBottomBarLayer + 1);
  const ui::Kit top = bar.On(kBottomBarLayer + 2);
  Bar out;
  for (std::size_t i = 0; i < kMenuStates; ++i) {
    const ScreenInfo& info = kScreens[i];
    // Slots are counted from the middle one: i = 0 lies two slot widths to the left, i = 2 at the
    // centre and i = 4 two widths to the right. The offset of 2 therefore belongs to a bar of
    // five.
    kv::GameObject* slot =
        bar.Node(root, std::string(info.button) + " Slot", {(static_cast<float>(i) - 2.0f) * kSlotWidth, 0.0f});
    const bool fight = info.state == MenuState::BossFightState;
    kv::Button* b = faces.Button(slot, info.button, {0.0f, 0.0f}, {kSlotWidth - 16.0f, kBarHeight - 14.0f}, "",
                                 fight ? ui::kRed : ui::kBlue, ui::Calls(menus, kOpens[i]));
    // The button rests slightly shrunk, its 126 units of height drawn as about 105. The scale is
    // on the button and not on its slot, so icon and captions shrink with it while the slot's
    // position stays put.
    b->game_object().transform().set_local_scale(glm::vec3(0.834f, 0.834f, 1.0f));
    kv::Image* icon = top.Icon("Icon", &b->game_object(), {0.0f, 8.0f}, {84.0f, 84.0f}, ui::kWhite, info.icon);
    // The key that presses it, small in the corner.
    top.Caption(&b->game_object(), std::to_string(i + 1), 26.0f, ui::kWhite, {-70.0f, 38.0f});
    auto* key = b->game_object().add_component<KeyInvokeButton>();
    key->keyCode = keys::kBottomBar[i];

    auto* button = b->game_object().add_component<BottomBarMenu>();
    button->menuState = info.state;
    // Taken from the manager, so the bar starts out marking the same state that BuildCarousel
    // leaves visible.
    button->isActive = info.state == menus->currentState;
    button->unitSize = kUnit;
    button->menu = menus->Menu(info.state);
    button->title = top.Caption(&b->game_object(), info.title, 24.0f, ui::kGold, {0.0f, -46.0f});
    // Hidden for every button at first, including the active one.
    button->title->game_object().set_active(false);
    // The active button's icon breathes.
    auto* breathe = icon->game_object().add_component<kv::Animator>();
    breathe->add_state("Idle", "pulse");
    breathe->default_state = "Idle";
    // Disabled at the start so the icon stands still; the BottomBarMenu holds the animator it
    // needs to set it moving.
    breathe->set_enabled(false);
    button->myAnimator = breathe;
    menus->bottomBarMenus.emplace_back(button);
    out.buttons[i] = b;
  }
  return out;
}

// The quit prompt the back key opens on the boss-fight screen.
void BuildExitPrompt(const ui::Kit& ui, kv::GameObject* canvas, MainScene& scene) {
  // Builds the window first and the ExitApplication second, then joins them: QUIT calls the
  // application, and the escape button opens the window.
  const ui::Kit panel = ui.On(kMenuPanelLayer);
  const ui::WindowParts<Window> window = panel.MakeWindow(canvas, "Exit Window");
  panel.Dimmer(window.content);
  panel.Panel(window.content, {780.0f, 480.0f}, ui::kPanel, "");
  panel.Caption(window.content, "QUIT KORVANE?", 66.0f, ui::kGold, {0.0f, 130.0f});
  panel.Label("Exit Text", window.content, {0.0f, 40.0f}, "Your progress is saved.", 36.0f, ui::kBlueLight);
  const ui::Kit buttons = panel.On(kMenuPanelLayer + 1);
  // Made without an action because the ExitApplication it has to call does not exist yet; the
  // listener is added once it does.
  kv::Button* yes = buttons.Button(window.content, buttons::kExitYes, {-180.0f, -110.0f}, {320.0f, 130.0f}, "QUIT",
                                   ui::kRed, nullptr);
  scene.exitNo = buttons.Button(window.content, buttons::kExitNo, {180.0f, -110.0f}, {320.0f, 130.0f}, "STAY",
                                ui::kBlue, ui::Calls(window.window, &Window::Disappear));
  window.window->buttons.emplace_back(yes);
  window.window->buttons.emplace_back(scene.exitNo);
  // BuildCarousel puts this content among the manager's overlays, so the prompt has to be built
  // before that list.
  scene.exitPrompt = window.content;

  kv::GameObject* keyObject = ui.Node(canvas, "Exit Application");
  auto* exit = keyObject->add_component<ExitApplication>();
  exit->menu = scene.menu;
  yes->on_click.add_listener(ui::Calls(exit, &ExitApplication::ExitApp));
  // Pressed by the back key only: no picture, no touches.
  auto* escape = keyObject->add_component<kv::Button>();
  escape->on_click.add_listener(ui::Calls(window.window, &Window::Appear));
  exit->escapeButton = escape;
  scene.exitApplication = exit;
}

// The back key on every other screen returns to the boss-fight screen.
void BuildScreenBackKeys(kv::GameObject* keys, const MainScene& scene) {
  // Needs the finished bar: each back key is given the boss-fight bar button, the same button a
  // player would tap.
  kv::Button* fight = scene.barButtons[static_cast<std::size_t>(MenuState::BossFightState)];
  for (std::size_t i = 0; i < kMenuStates; ++i) {
    // The boss-fight screen is where the key leads, so it gets none, and the leaderboards screen
    // is left out as well. The remaining BackButtons share one object and are told apart by their
    // menu.
    if (kScreens[i].state == MenuState::BossFightState || kScreens[i].state == MenuState::LeaderboardsState) continue;
    auto* back = keys->add_component<BackButton>();
    back->menu = scene.screens[i];
    back->button = fight;
  }
}

}  // namespace

void BuildCarousel(const ui::Kit& ui, MainScene& scene, const Shell& shell) {
  kv::GameObject* canvas = scene.match.canvas;
  const ui::Kit screens = ui.On(kMenuLayer);
  // The manager sits directly on the canvas, not on a screen, so it stays awake when screens are
  // switched off.
  kv::GameObject* managerObject = ui.Node(canvas, "Menu Manager");
  auto* menus = managerObject->add_component<MenuManager>();
  // With this unit, 26.4 carousel units come to 26.4 / 24 = 1.1 canvas widths, which leaves a
  // tenth of a width between neighbouring screens.
  menus->unitSize = kUnit;
  for (std::size_t i = 0; i < kMenuStates; ++i) {
    const ScreenInfo& info = kScreens[i];
    // The boss-fight row reuses the menu that already exists; for the others the first character
    // of `coming` decides between a plain screen and an announcement.
    kv::GameObject* screen = info.state == MenuState::BossFightState ? scene.menu
                             : *info.coming == '\0'                 ? Screen(screens, canvas, info)
                                                                     : ComingScreen(screens, canvas, info);
    scene.screens[i] = screen;
  }
  // The fixed indices follow the row order of kScreens.
  menus->shopMenu = scene.screens[0];
  menus->spaceshipCreationMenu = scene.screens[1];
  menus->bossfightMenu = scene.screens[2];
  menus->arenaMenu = scene.screens[3];
  menus->leaderboardsMenu = scene.screens[4];
  // Only the current screen is shown from the start, so that what the others
  // hold wakes when they first open.
  for (std::size_t i = 0; i < kMenuStates; ++i)
    if (kScreens[i].state != menus->currentState) scene.screens[i]->set_active(false);
  BuildSpaceshipCreation(screens, scene.screens[static_cast<std::size_t>(MenuState::SpaceshipCreationState)], scene,
                         shell);
  scene.barButtons = BuildBar(ui, canvas, menus).buttons;
  kv::GameObject* arena = scene.screens[static_cast<std::size_t>(MenuState::ArenaState)];
  // Returns the button that opens the arena, which BuildArenaMaps needs further down.
  kv::Button* openArena = BuildArenaScreen(screens, arena, scene.versus, scene.pauseButton,
                                           scene.barButtons[static_cast<std::size_t>(MenuState::ArenaState)],
                                           managerObject);
  BuildBrickBreakerEntry(screens, arena, scene.brickBreaker, scene.pauseButton);
  BuildArenaMaps(screens.On(kMenuLayer + 1), arena, openArena, managerObject);
  BuildExitPrompt(ui, canvas, scene);
  BuildScreenBackKeys(managerObject, scene);
  // Each of these may be missing, so empty entries are dropped and the manager's list holds real
  // objects only.
  for (kv::GameObject* overlay : {scene.options != nullptr ? scene.options->content.get() : nullptr, scene.exitPrompt,
                                  scene.updateNotice, scene.ratePrompt})
    if (overlay != nullptr) menus->overlays.emplace_back(overlay);
  scene.menus = menus;
}

}  // namespace korvane::main_scene
