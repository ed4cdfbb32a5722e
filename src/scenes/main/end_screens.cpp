/*
 * Builds the two end screens of a match as scene objects on the end layer and hands them to the
 * boss-fight mode. BuildEndScreens lays out victory first, then defeat; both builders store their
 * manager on the scene and on scene.bossFight, so that mode has to exist before either runs. The
 * victory titles and the two revive panels are created hidden, and their managers receive the
 * pointers needed to show them. Button presses travel through callables bound at build time to a
 * manager, the mode or the world.
 */
#include "core/Warning.h"
#include "engine/button.h"
#include "engine/world.h"
#include "modes/BossFightManager.h"
#include "modes/DefeatedManager.h"
#include "modes/VictoryManager.h"
#include "scenes/main/main_parts.h"
#include "services/AdvertisementManager.h"

namespace korvane::main_scene {

namespace {

// The revive button: the rewarded video when one is loaded, whose reward
// reaches the mode's RevivedByAD, else a word on the banner.
void WatchReviveVideo(kv::World& world) {
  // A missing advert manager and a video that is not ready end the same way, in the banner; with
  // no Warning either, the press does nothing.
  AdvertisementManager* adverts = AdvertisementManager::InstanceIn(world);
  if (adverts != nullptr && adverts->IsReady_Revive()) adverts->ShowVideoAD_Revive();
  else if (Warning* warning = Warning::InstanceIn(world)) warning->ShowWarning_Buttons("Try again later");
}

// The solo and duo titles stand at the same point, 200 above their parent's origin, and would
// overlap if shown together, so both are returned hidden.
kv::GameObject* BuildVictoryTitle(const ui::Kit& ui, kv::GameObject* parent, const char* name, const char* line) {
  kv::GameObject* title = ui.Node(parent, name, {0.0f, 200.0f});
  ui.Caption(title, "VICTORY", 150.0f, ui::kGold);
  ui.Caption(title, line, 44.0f, ui::kWhite, {0.0f, -110.0f});
  title->set_active(false);
  return title;
}

void BuildVictory(const ui::Kit& ui, kv::GameObject* windows, MainScene& scene) {
  kv::GameObject* victoryObject = ui.Node(windows, "Victory Screen");
  VictoryManager* victory = victoryObject->add_component<VictoryManager>();
  scene.victory = victory;
  victory->soloObject = BuildVictoryTitle(ui, victoryObject, "Victory Solo", "all ten bosses down");
  victory->duoObject = BuildVictoryTitle(ui, victoryObject, "Victory Duo", "RED AND BLUE WIN");
  const ui::WindowParts<Window> back = ui.MakeWindow(victoryObject, "Back To Menu Window", {0.0f, -250.0f});
  ui.Panel(back.content, {560.0f, 220.0f}, ui::kPanel);
  back.window->buttons.emplace_back(ui.On(kEndLayer + 1).Button(back.content, buttons::kVictoryMenu, {0.0f, 0.0f},
                                                                {420.0f, 110.0f}, "MENU", ui::kBlue,
                                                                ui::Calls(victory, &VictoryManager::BackToMenu)));
  victory->backToMenuWindow = back.window;
  // The endless and daily modes copy this pointer from the campaign mode, so it has to be set
  // before they are wired.
  scene.bossFight->victoryManager = victory;
}

void BuildDefeat(const ui::Kit& ui, kv::GameObject* windows, MainScene& scene) {
  const ui::Kit onPanel = ui.On(kEndLayer + 1);
  const ui::WindowParts<Window> window = ui.MakeWindow(windows, "Defeat Screen");
  DefeatedManager* defeat = window.window->game_object().add_component<DefeatedManager>();
  scene.defeat = defeat;
  defeat->window = window.window;
  ui.Panel(window.content, {760.0f, 720.0f}, ui::kPanel, "");
  ui.Caption(window.content, "DEFEAT", 120.0f, ui::kRed, {0.0f, 240.0f});
  kv::GameObject* normalLives = ui.Node(window.content, "Normal Lives", {0.0f, 110.0f});
  kv::GameObject* hardLives = ui.Node(window.content, "Hard Lives", {0.0f, 110.0f});
  // Subtracting one centres the row: x comes out as -90, 0 and 90, and hearts 72 wide leave gaps
  // of 18 between them. The single hard-mode heart needs no offset.
  for (int i = 0; i < 3; ++i) {
    kv::GameObject* icon = ui.Node(normalLives, "Life", {(static_cast<float>(i) - 1.0f) * 90.0f, 0.0f});
    onPanel.Panel(icon, {72.0f, 72.0f}, ui::kRed, "heart");
    defeat->normalModeLives.emplace_back(icon);
  }
  kv::GameObject* hardIcon = ui.Node(hardLives, "Life");
  onPanel.Panel(hardIcon, {72.0f, 72.0f}, ui::kRed, "heart");
  defeat->hardModeLives.emplace_back(hardIcon);

  kv::GameObject* revive = ui.Node(window.content, "Revive Screen");
  kv::GameObject* noRevive = ui.Node(window.content, "No Revive Screen");
  // The revive button's lambda keeps this raw pointer, so the world has to outlive the button.
  kv::World* world = &ui.world();
  // One callable serves both menu buttons, so leaving ends the fight the same way whether or not a
  // revive was on offer.
  const std::function<void()> toMenu = ui::Calls(scene.bossFight, &BossFightManager::Lose_Finalised);
  auto& windowButtons = window.window->buttons;
  windowButtons.emplace_back(onPanel.Button(revive, buttons::kRevive, {0.0f, -40.0f}, {560.0f, 120.0f},
                                            "WATCH AD: REVIVE", ui::kGold,
                                            [world] { WatchReviveVideo(*world); }));
  windowButtons.emplace_back(
      onPanel.Button(revive, buttons::kDefeatMenu, {0.0f, -200.0f}, {420.0f, 110.0f}, "MENU", ui::kRed, toMenu));
  windowButtons.emplace_back(
      onPanel.Button(noRevive, buttons::kNoReviveMenu, {0.0f, -120.0f}, {420.0f, 110.0f}, "MENU", ui::kRed, toMenu));
  // Hidden only after their buttons are in place; the two panels share one spot in the window, so
  // the manager receives them with neither showing.
  revive->set_active(false);
  noRevive->set_active(false);
  defeat->reviveScreen = revive;
  defeat->noReviveScreen = noRevive;
  scene.bossFight->defeatedManager = defeat;
}

}  // namespace

void BuildEndScreens(const ui::Kit& ui, kv::GameObject* windows, MainScene& scene) {
  const ui::Kit screens = ui.On(kEndLayer);
  BuildVictory(screens, windows, scene);
  BuildDefeat(screens, windows, scene);
}

}  // namespace korvane::main_scene
