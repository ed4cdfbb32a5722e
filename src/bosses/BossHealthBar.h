#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/image.h"
#include "engine/ref.h"

// A slim bar per player that shows what is left of the level's bosses, in
// their shot colour: the health of every current boss over their full
// health. Hidden while no boss stands or no fight is on.
class BossHealthBar : public kv::Component {
 public:
  struct Side {
    kv::Ref<kv::GameObject> root;  // shown while a boss stands
    kv::Ref<kv::Image> fill;       // a horizontal fill
  };
  std::vector<Side> sides;
  float fillAlpha = 0.9f;

  // What is left, 0..1; 0 with no boss standing.
  float Fraction() const { return fraction_; }

 protected:
  void update() override;

 private:
  float fraction_ = 0.0f;
};
