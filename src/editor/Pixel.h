#pragma once

#include "engine/color.h"
#include "engine/component.h"
#include "engine/ref.h"

namespace kv {
class Image;
struct PointerEvent;
}  // namespace kv
class SpaceshipCreation;

// One cell of the editor's grid: off, on (light) or on and dark. Its index
// is its place among the grid's children. The four middle cells are
// permanent: always on.
class Pixel : public kv::Component {
 public:
  kv::Ref<SpaceshipCreation> spaceshipCreation;
  bool isPermanent = false;
  bool IsSelected = false;
  bool IsDark = false;
  kv::Ref<kv::Image> image;
  kv::Color _defaultColor = kv::Color::rgb8(175, 231, 254);
  kv::Color _darkColor = kv::Color::rgb8(175, 231, 254).with_alpha(0.8f);
  // Optional: shown on a dark cell, so that dark reads at a glance.
  kv::Ref<kv::GameObject> darkMark;

  // Off turns on (light); on toggles between light and dark.
  void SelectPixel();
  // Off, unless permanent: a permanent cell stays on and, without `reset`,
  // says so; with `reset` it turns light.
  void RemovePixel(bool reset);
  // A touch on the cell: draws or erases with the editor's tool while a
  // slot is open, and stores the drawing.
  void SelectPixel_Manually();
  // Shows the cell's state in its square.
  void Refresh();

 protected:
  void awake() override;

 private:
  void OnDown(const kv::PointerEvent&);
  void OnEnter(const kv::PointerEvent&);
};
