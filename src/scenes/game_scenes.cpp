#include "scenes/game_scenes.h"

#include "engine/world.h"
#include "scenes/boss_preview_scene.h"
#include "scenes/main_scene.h"
#include "scenes/sandbox_scene.h"

namespace korvane {

namespace {

// The start scene has nothing to show yet but the hand-over to the main scene.
class StartScene : public kv::Component {
 protected:
  void start() override { world().load_scene(1); }
};

}  // namespace

std::string CheckSceneChoice(const SceneChoice& choice) {
  if (choice.bossPreview.empty()) return {};
  std::string error;
  if (!ParseBossPreviewChoice(choice.bossPreview, &error)) return error;
  return {};
}

void RegisterGameScenes(kv::World& world, const SceneChoice& choice) {
  world.register_scene(0, [](kv::World& w) { w.create_object("Start")->add_component<StartScene>(); });
  world.register_scene(1, [choice](kv::World& w) {
    if (choice.sandbox) {
      BuildSandboxScene(w);
    } else if (!choice.bossPreview.empty()) {
      BuildBossPreviewScene(w, *ParseBossPreviewChoice(choice.bossPreview, nullptr));
    } else {
      BuildMainScene(w);
    }
  });
}

}  // namespace korvane
