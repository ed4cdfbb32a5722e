#include "economy/BackgroundManager.h"
#include "engine/canvas.h"
#include "engine/image.h"
#include "engine/world.h"
#include "scenes/match/match_parts.h"

namespace korvane::match {

namespace {

// Wider than the canvas, so a glow's square edge never shows on the field,
// and tall enough to still cover a player's half when moved to its side.
constexpr float kBlurSize = 2000.0f;

kv::Image* FindBackground(kv::GameObject* canvas) {
  for (kv::GameObject* child : canvas->children())
    if (child->name() == "Background") return child->get_component<kv::Image>();
  return nullptr;
}

}  // namespace

void BuildBackground(kv::World& world, MatchScene& scene) {
  const ui::Kit ui(world, kBackground);
  const BackgroundsContent& content = scene.backgrounds;
  kv::Image* field = FindBackground(scene.canvas);
  kv::GameObject* root = field != nullptr ? &field->game_object() : ui.Node(scene.canvas, "Background");
  kv::GameObject* pattern = ui.Node(root, "Pattern");
  // The clone layer: one more copy of the pattern, for a background that
  // animates it instead of drawing the pattern.
  kv::Image* clone = ui.Panel(ui.Node(root, "Clone"), {kv::kCanvasWidth, kv::kCanvasHeight}, kv::Color::white(), "", 1);
  clone->raycast_target = false;
  clone->set_enabled(false);

  auto* manager = world.create_object("Background Manager", scene.canvas)->add_component<BackgroundManager>();
  manager->backgroundBackground = field;
  manager->backgroundPattern = pattern;
  manager->backgroundClone = clone;
  manager->defaultColor_Base = content.defaultBlur;
  manager->redColor_Base = content.redBlur;
  manager->blueColor_Base = content.blueBlur;
  manager->backgroundColor_Base = field != nullptr ? field->color : kv::Color::black();
  struct Layer {
    BackgroundManager::BlurLayer* layer;
    const char* name;
  };
  for (const Layer& l : {Layer{&manager->defaultBlur, "Blur Default"}, Layer{&manager->blueBlur, "Blur Blue"},
                         Layer{&manager->redBlur, "Blur Red"}}) {
    kv::GameObject* at = ui.Node(root, l.name);
    kv::Image* glow = ui.Panel(at, {kBlurSize, kBlurSize}, kv::Color(1, 1, 1, 0), content.blurSprite, 2);
    glow->sliced = false;
    glow->raycast_target = false;
    l.layer->position = at;
    l.layer->image = glow;
  }
  for (const BackgroundChoiceContent& b : content.backgrounds) {
    BackgroundSettings settings;
    settings.id = b.id;
    settings.sprite = b.sprite;
    settings.isTiled = b.tiled;
    settings.backgroundColor = b.backgroundColor;
    settings.patternColor = b.patternColor;
    manager->backgroundSettings.push_back(settings);
  }
  if (!content.backgrounds.empty()) manager->tileSize = content.backgrounds.front().tileSize;
  scene.backgroundManager = manager;
}

}  // namespace korvane::match
