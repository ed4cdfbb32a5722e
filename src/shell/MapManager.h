#pragma once

#include <array>

#include "engine/color.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/image.h"
#include "engine/ref.h"
#include "engine/text.h"

// The arena map choice: maps 0..4, two of them earned (map 1 by matches
// played, map 2 by a daily-boss win); the chosen one is stored.
class MapManager : public kv::Component {
 public:
  static constexpr int kMaps = 5;
  static constexpr int kMatchesForMap1 = 20;
  static constexpr int kChristmasMap = 3;

  // The edge of each map's button, by map id.
  std::array<kv::Ref<kv::Image>, kMaps> edges;
  // Maps 1 and 2 and the disabled versions shown until they are earned.
  kv::Ref<kv::GameObject> map1;
  kv::Ref<kv::GameObject> map1Disabled;
  kv::Ref<kv::Text> map1DisabledText;
  kv::Ref<kv::GameObject> map2;
  kv::Ref<kv::GameObject> map2Disabled;
  kv::Color selectedColor = kv::Color::white();
  kv::Color defaultEdgeColor = kv::Color::white();
  kv::Color christmasEdgeColor = kv::Color::white();

  // When the map list opens.
  void Open();
  // A map's button.
  void Switch(int mapId);
};
