#pragma once

#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "engine/drawable.h"
#include "engine/pixel_texture.h"

namespace kv {

enum class FillMethod { None, Horizontal, Vertical, Radial360 };
// Where the filled part starts. Horizontal: Left or Right. Vertical: Bottom or
// Top. Radial360: Bottom, Right, Top or Left (the start of the sweep).
enum class FillOrigin { Left, Right, Bottom, Top };

// An interface rectangle: plain colour, an atlas sprite or a PixelTexture,
// `size` canvas units around the pivot (0.5, 0.5 is the centre). A sprite
// that declares slice margins is drawn nine-sliced: corners keep their size
// (slice margins times slice_units_per_pixel), edges and middle stretch.
// With a fill method only fill_amount (0..1) of it is drawn (bars, reload
// displays, radial timers); radial fills sweep clockwise unless told not to.
class Image : public Drawable {
 public:
  std::string sprite;  // empty: a plain rectangle of `color`
  int frame = 0;
  std::shared_ptr<PixelTexture> texture;
  glm::vec2 size{100.0f, 100.0f};
  glm::vec2 pivot{0.5f, 0.5f};
  bool sliced = true;  // nine-slice when the sprite declares margins
  float slice_units_per_pixel = 8.0f;

  FillMethod fill_method = FillMethod::None;
  FillOrigin fill_origin = FillOrigin::Left;
  float fill_amount = 1.0f;
  bool fill_clockwise = true;

  bool raycast_target = true;

  void build(DrawBuilder& out, float alpha) const override;
  bool is_raycast_target() const override { return raycast_target; }

  // The four corners in the arena plane (projected, counter-clockwise from the
  // bottom-left of the local rect); what touches are hit-tested against.
  void world_corners(glm::vec2 out[4]) const;

 private:
  mutable SpriteLookup lookup_;
};

}  // namespace kv
