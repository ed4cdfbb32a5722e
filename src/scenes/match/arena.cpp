#include "core/EarthShake.h"
#include "engine/canvas.h"
#include "engine/image.h"
#include "engine/world.h"
#include "scenes/match/match_parts.h"

namespace korvane::match {

namespace {

// A glow along the inner side of a wall; the right one is turned so that
// its bright edge lies against the wall too.
kv::Image* BuildBorder(const ui::Kit& ui, kv::GameObject* wall, bool right, kv::Color color) {
  kv::GameObject* border = ui.Node(wall, right ? "Border Right" : "Border Left", {right ? -16.0f : 16.0f, 0.0f},
                                   right ? 180.0f : 0.0f);
  kv::Image* image = ui.Panel(border, {96.0f, kv::kCanvasHeight}, color.with_alpha(0.0f), "wall_glow", 1);
  image->pivot = {0.0f, 0.5f};
  image->sliced = false;
  return image;
}

}  // namespace

Walls BuildArena(kv::World& world, MatchScene& scene) {
  const MatchContent& content = scene.content;
  const ui::Kit ui(world, kBorders);
  scene.canvas = world.create_object("Match Canvas");
  ui.On(kBackground).Panel(ui.Node(scene.canvas, "Background"), {kv::kCanvasWidth, kv::kCanvasHeight},
                           content.backgroundColor, "");

  scene.playground = world.create_object("Playground", scene.canvas);
  scene.earthShake = scene.playground->add_component<EarthShake>();
  scene.arena = world.create_object("Arena", scene.playground);

  Walls walls;
  walls.left = ui.Node(scene.arena, "Left Wall", {-content.wallX, 0.0f});
  walls.right = ui.Node(scene.arena, "Right Wall", {content.wallX, 0.0f});
  // Each wall is a column of segments; its border glows as a ship comes near.
  constexpr float kSegment = 64.0f;  // 16 pixels at 4 units each
  for (kv::GameObject* wall : {walls.left, walls.right})
    for (float y = -kv::kCanvasHeight / 2.0f + kSegment / 2.0f; y < kv::kCanvasHeight / 2.0f; y += kSegment)
      ui.Panel(ui.Node(wall, "Wall Segment", {0.0f, y}), {32.0f, kSegment}, kv::Color::white(), "wall");
  scene.borderLeft = BuildBorder(ui, walls.left, false, content.borderColor);
  scene.borderRight = BuildBorder(ui, walls.right, true, content.borderColor);

  scene.projectiles = world.create_object("Projectiles", scene.arena);
  return walls;
}

}  // namespace korvane::match
