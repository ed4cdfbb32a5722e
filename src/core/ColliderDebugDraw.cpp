/*
 * Draws each live box of the registry as four thin filled quads, one per side. Bounds are read
 * from the box at draw time, and the entry's team picks the colour.
 */
#include "core/ColliderDebugDraw.h"

#include "core/ColliderManager.h"
#include "engine/draw_list.h"

void ColliderDebugDraw::build(kv::DrawBuilder& out, float alpha) const {
  ColliderManager* manager = ColliderManager::InstanceIn(world());
  if (manager == nullptr) return;
  const kv::Color own = final_color(alpha);
  auto colorOf = [&](Team team) {
    if (!Has(teams::kShips, team)) return own;
    // Ship colours bypass final_color, so the drawable's tint and the incoming alpha are applied
    // by hand.
    kv::Color c = (Has(teams::kRedShips, team) ? redColor : blueColor) * tint;
    c.a *= alpha;
    return c;
  };
  const glm::vec2 uv[4] = {};
  // NOTE: the list itself, not GetColliders(): drawing must not advance the purge.
  for (const auto& entry : manager->entityColliders) {
    const kv::BoxCollider* box = entry.get();
    if (box == nullptr) continue;
    const kv::Bounds b = box->bounds();
    const kv::Color c = colorOf(entry.team);
    const float w = lineWidth;
    // The strips are laid inward from the bounds: for a box from (0, 0) to (100, 50) and a width
    // of 3, the first runs from (0, 0) to (100, 3).
    const glm::vec2 edges[4][2] = {{b.min, {b.max.x, b.min.y + w}},
                                   {{b.min.x, b.max.y - w}, b.max},
                                   {b.min, {b.min.x + w, b.max.y}},
                                   {{b.max.x - w, b.min.y}, b.max}};
    for (const auto& e : edges) {
      // Expands a strip's two opposite corners to four, in order around the rectangle.
      const glm::vec2 corners[4] = {e[0], {e[1].x, e[0].y}, e[1], {e[0].x, e[1].y}};
      out.quad_world({}, corners, uv, c);
    }
  }
}
