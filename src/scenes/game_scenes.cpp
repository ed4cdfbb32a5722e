#include "scenes/game_scenes.h"

#include <algorithm>
#include <vector>

#include "engine/drawable.h"
#include "engine/game_object.h"
#include "engine/world.h"
#include "scenes/backend_screens.h"
#include "scenes/boss_preview_scene.h"
#include "scenes/main_scene.h"
#include "scenes/sandbox_scene.h"
#include "shell/AppOpenData.h"

namespace korvane {

namespace {

// The start scene has nothing to show yet but the hand-over to the main scene.
class StartScene : public kv::Component {
 protected:
  void start() override { world().load_scene(1); }
};

// The highest drawing layer under `root`, hidden objects included.
int TopLayer(const kv::GameObject& root) {
  std::vector<kv::Drawable*> drawables;
  root.get_components_in_children(drawables, /*include_inactive=*/true);
  int top = 0;
  for (const kv::Drawable* d : drawables) top = std::max(top, d->sorting_layer);
  return top;
}

// The main scene with the backend client beside it. The managers live on the
// match canvas, which stays active through a match, so uploads keep going;
// the menu's buttons and indicators go on the boss-fight screen, so they hide
// with it, above everything it draws, and what they open above those. The
// top of the boss-fight screen holds the balances; the backend's row goes
// under the options.
void BuildMainWithBackend(kv::World& world) {
  MainScene main = BuildMain(world);
  BackendPlacement placement;
  placement.menu = main.menu;
  placement.menuLayer = TopLayer(*main.menu) + 1;
  placement.panelLayer = placement.menuLayer + 1;
  placement.indicatorsAt = {-330.0f, -880.0f};
  placement.leaderboardButtonAt = {-250.0f, -760.0f};
  placement.nameButtonAt = {250.0f, -760.0f};
  BuildBackendScreens(world, main.match.canvas, DefaultDataDir(), placement);
}

}  // namespace

std::string CheckSceneChoice(const SceneChoice& choice) {
  if (choice.bossPreview.empty()) return {};
  std::string error;
  if (!ParseBossPreviewChoice(choice.bossPreview, &error)) return error;
  return {};
}

void RegisterGameScenes(kv::World& world, const SceneChoice& choice) {
  world.register_scene(0, [](kv::World& w) {
    kv::GameObject* start = w.create_object("Start");
    start->add_component<AppOpenData>();
    start->add_component<StartScene>();
  });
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
