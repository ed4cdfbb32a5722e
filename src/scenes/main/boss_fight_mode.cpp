/*
 * Sets up the boss fight's mode object in the arena, and the canvas objects that go with it.
 * BuildBossFightMode needs a finished match scene, whose players, ships, colliders and control
 * images it reads, and it publishes the manager as scene.bossFight. The last chance marks are
 * built afterwards, as they need both that manager and a parent for the windows.
 */
#include "core/ColliderManager.h"
#include "economy/SpaceshipManager.h"
#include "engine/box_collider.h"
#include "engine/image.h"
#include "engine/world.h"
#include "modes/BossFightManager.h"
#include "modes/DrawingLayer.h"
#include "modes/PauseWindow.h"
#include "players/Player.h"
#include "players/PlayerInterfaceManager.h"
#include "scenes/main/main_parts.h"

namespace korvane::main_scene {

void BuildBossFightMode(kv::World& world, MainScene& scene) {
  MatchScene& match = scene.match;
  match.colliders->entityColliders = {match.red->get_component<kv::BoxCollider>(),
                                      match.blue->get_component<kv::BoxCollider>()};
  scene.redShip = match.redShips;
  scene.blueShip = match.blueShips;

  kv::GameObject* modeObject = world.create_object("Boss Fight", match.arena);
  BossFightManager* mode = modeObject->add_component<BossFightManager>();
  scene.bossFight = mode;
  mode->playerRed = match.red;
  mode->playerBlue = match.blue;
  mode->bonusLifeTemplate = kBonusLifeTemplate;
  auto* layer = world.create_object("Controls Layer")->add_component<DrawingLayer>();
  // Both players' control images go into one layer, so a single sorting order covers them. The
  // list is filled before the order is set.
  for (const auto* list : {&match.playerInterface->redControls, &match.playerInterface->blueControls})
    for (const auto& image : *list) layer->drawables.emplace_back(image.get());
  layer->SetSortingOrder(PauseWindow::kControlsOrder);
  mode->controls = layer;
}

kv::GameObject* BuildMatchWindows(kv::World& world, MainScene& scene) {
  return world.create_object("Match Windows", scene.match.canvas);
}

void BuildLastChanceMarks(const ui::Kit& ui, kv::GameObject* windows, BossFightManager& mode) {
  auto mark = [&](bool isRed) {
    // Red's mark is upright at y -760 and blue's is turned by 180 at 760, so each reads upright
    // from its own end of the screen.
    kv::GameObject* m = ui.Node(windows, isRed ? "Last Chance Red" : "Last Chance Blue",
                                {-430.0f, isRed ? -760.0f : 760.0f}, isRed ? 0.0f : 180.0f);
    ui.Caption(m, "LAST CHANCE", 26.0f, ui::kGold);
    m->set_active(false);
    return m;
  };
  mode.lastChanceRed = mark(true);
  mode.lastChanceBlue = mark(false);
}

}  // namespace korvane::main_scene
