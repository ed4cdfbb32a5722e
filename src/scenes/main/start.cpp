#include "economy/SpaceshipManager.h"
#include "engine/world.h"
#include "modes/BossFightManager.h"
#include "scenes/main/main_parts.h"

namespace korvane::main_scene {

namespace {

// Selects ship 1 on both players once every component has started, and
// sets the menu's default of two players.
class MainSceneStart : public kv::Component {
 public:
  kv::Ref<SpaceshipManager> redShip;
  kv::Ref<SpaceshipManager> blueShip;
  kv::Ref<BossFightManager> mode;
  SpaceshipBody redBody;
  SpaceshipBody blueBody;

 protected:
  void start() override {
    if (SpaceshipManager* s = redShip.get()) s->SelectSpaceship({1, 3, 3}, redBody);
    if (SpaceshipManager* s = blueShip.get()) s->SelectSpaceship({1, 3, 3}, blueBody);
    if (BossFightManager* m = mode.get()) m->SetPlayers(false);
  }
};

}  // namespace

kv::GameObject* BuildStart(kv::World& world, MainScene& scene) {
  kv::GameObject* starter = world.create_object("Main Scene Start");
  auto* start = starter->add_component<MainSceneStart>();
  start->redShip = scene.redShip;
  start->blueShip = scene.blueShip;
  start->mode = scene.bossFight;
  const glm::vec2 redBox = scene.match.content.red.box;
  const glm::vec2 blueBox = scene.match.content.blue.box;
  start->redBody = {1, 0.0f, 0.0f, redBox.x, redBox.y};
  start->blueBody = {1, 0.0f, 0.0f, blueBox.x, blueBox.y};
  return starter;
}

}  // namespace korvane::main_scene
