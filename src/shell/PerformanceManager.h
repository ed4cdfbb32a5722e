#pragma once

#include <string>
#include <vector>

#include "engine/animator.h"
#include "engine/game_object.h"
#include "engine/ref.h"
#include "engine/scene_singleton.h"

// The best-performance option: lighter shots and no decorative animations
// for slower devices.
class PerformanceManager : public kv::SceneSingleton<PerformanceManager> {
 public:
  bool isBestPerformance = false;
  // Shot templates: the regular one (projectile id 1) and the light one
  // (projectile id 2) that replaces it.
  std::string lowPerformanceProjectile;
  std::string bestPerformanceProjectile;
  std::vector<kv::Ref<kv::Animator>> animators;
  std::vector<kv::Ref<kv::GameObject>> autoRotaters;

  void SetPerformance(bool isBestPerformance);
};
