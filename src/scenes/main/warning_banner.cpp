#include "core/Warning.h"
#include "engine/animator.h"
#include "engine/canvas_group.h"
#include "engine/image.h"
#include "engine/world.h"
#include "scenes/main/main_parts.h"

namespace korvane::main_scene {

// One object at the centre, turned for Blue by the banner itself.
void BuildWarningBanner(const ui::Kit& ui, kv::GameObject* windows, MainScene& scene) {
  const ui::Kit top = ui.On(kWarningLayer);
  kv::GameObject* warningObject = top.Node(windows, "Warning");
  auto* group = warningObject->add_component<kv::CanvasGroup>();
  group->alpha = 0.0f;
  group->blocks_raycasts = false;
  auto* animator = warningObject->add_component<kv::Animator>();
  kv::GameObject* banner = top.Node(warningObject, "Warning Banner", {0.0f, -470.0f});
  kv::Image* background = top.Panel(banner, {900.0f, 120.0f}, ui::kPanel, "");
  // Long warnings (the arena's lock) take two lines inside the panel.
  kv::Text* text = top.Caption(banner, "", 46.0f, ui::kGold);
  text->size = {860.0f, 120.0f};
  text->wrap = true;
  scene.warning = warningObject->add_component<Warning>();
  scene.warning->backgroundImage = background;
  scene.warning->warningText = text;
  scene.warning->animator = animator;
}

}  // namespace korvane::main_scene
