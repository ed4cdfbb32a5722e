#pragma once

#include <string>
#include <vector>

#include "engine/color.h"
#include "engine/ref.h"

namespace kv {
class GameObject;
}

// How one background draws: a field colour, a pattern sprite over it (tiled
// or stretched), or the animated clone layer instead of the pattern, and
// objects shown only with it.
struct BackgroundSettings {
  int id = 0;
  std::string sprite;
  bool isTiled = true;
  bool setClone = false;
  kv::Color backgroundColor = kv::Color::black();
  kv::Color patternColor = kv::Color::white();
  kv::Color cloneColor = kv::Color::white();
  std::vector<kv::Ref<kv::GameObject>> backgroundDetails;
};
