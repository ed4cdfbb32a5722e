#include "scenes/game_scenes.h"

#include "engine/button.h"
#include "engine/drawable.h"
#include "engine/image.h"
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

// The main scene with the backend client beside it. The managers live on the
// match canvas, which stays active through a match, so uploads keep going;
// the menu's buttons and indicators move onto the boss-fight screen so they
// hide with it.
void BuildMainWithBackend(kv::World& world) {
  MainScene main = BuildMain(world);
  BackendScreens backend = BuildBackendScreens(world, main.match.canvas, DefaultDataDir());
  if (main.menu == nullptr) return;
  kv::GameObject* moved[] = {backend.openLeaderboard ? &backend.openLeaderboard->game_object() : nullptr,
                             backend.openNames ? &backend.openNames->game_object() : nullptr, backend.indicators};
  for (kv::GameObject* o : moved) {
    if (o != nullptr) o->set_parent(main.menu, /*keep_world=*/true);
  }
  // The top of the screen holds the balances; the backend's row goes under the options.
  if (moved[0] != nullptr) moved[0]->transform().set_local_position(glm::vec2(-250.0f, -760.0f));
  if (moved[1] != nullptr) moved[1]->transform().set_local_position(glm::vec2(250.0f, -760.0f));
  if (moved[2] != nullptr) moved[2]->transform().set_local_position(glm::vec2(-330.0f, -880.0f));
  // The boss-fight screen is an opaque panel with its buttons on top. What the
  // backend puts on the screen (buttons, indicators) must draw above the panel,
  // and what it opens over the menu (screens, windows, task panels) above all of it.
  const kv::Image* panel = main.menu->get_component<kv::Image>();
  if (panel == nullptr) return;
  std::vector<kv::Drawable*> drawables;
  main.menu->get_components_in_children(drawables, /*include_inactive=*/true);
  int topLayer = panel->sorting_layer, topOrder = panel->order_in_layer;
  for (const kv::Drawable* d : drawables) {
    if (d->sorting_layer > topLayer || (d->sorting_layer == topLayer && d->order_in_layer > topOrder)) {
      topLayer = d->sorting_layer;
      topOrder = d->order_in_layer;
    }
  }
  auto raise = [&drawables](kv::GameObject* o, int layer, int order) {
    if (o == nullptr) return;
    drawables.clear();
    o->get_components_in_children(drawables, /*include_inactive=*/true);
    for (kv::Drawable* d : drawables) {
      if (d->sorting_layer > layer) continue;
      // Keep their own order among themselves, all just above the given one.
      d->order_in_layer = order + 1 + (d->sorting_layer + 50) * 100 + d->order_in_layer;
      d->sorting_layer = layer;
    }
  };
  for (kv::GameObject* o : moved) raise(o, panel->sorting_layer, panel->order_in_layer);
  std::vector<kv::GameObject*> over = {backend.leaderboardScreen, backend.namePanel};
  for (const char* window : {"Backend Warning", "Offline Notification", "Weekly Reward"})
    over.push_back(main.match.canvas->find_child(window));
  // The events' task panels are read from the menu; their decorations stay behind it.
  if (kv::GameObject* events = main.match.canvas->find_child("Events")) {
    std::vector<kv::GameObject*> stack(events->children().begin(), events->children().end());
    while (!stack.empty()) {
      kv::GameObject* o = stack.back();
      stack.pop_back();
      if (o->name().rfind("Task ", 0) == 0) over.push_back(o);
      else stack.insert(stack.end(), o->children().begin(), o->children().end());
    }
  }
  for (kv::GameObject* o : over) raise(o, topLayer, topOrder + 10000);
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
