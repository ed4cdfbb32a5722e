#pragma once

#include "engine/drawable.h"

// Outlines every live box of the collision registry, for looking at hits.
// Off unless its component is enabled.
class ColliderDebugDraw : public kv::Drawable {
 public:
  float lineWidth = 3.0f;  // canvas units

  void build(kv::DrawBuilder& out, float alpha) const override;
};
