#pragma once

#include "engine/drawable.h"

// Outlines every live box of the collision registry, for looking at hits:
// the ships' boxes in their colours, every other box in the drawable's own.
// Off unless its component is enabled.
class ColliderDebugDraw : public kv::Drawable {
 public:
  float lineWidth = 3.0f;  // canvas units
  kv::Color redColor = kv::Color(1.0f, 0.45f, 0.45f, 0.8f);
  kv::Color blueColor = kv::Color(0.45f, 0.65f, 1.0f, 0.8f);

  void build(kv::DrawBuilder& out, float alpha) const override;
};
