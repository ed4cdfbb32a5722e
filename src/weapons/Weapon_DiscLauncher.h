#pragma once

#include <string>
#include <vector>

#include "engine/ref.h"
#include "weapons/Weapon.h"

namespace kv {
class GameObject;
}

// Throws discs to either side of the ship; a disc the ship flies over turns
// into a shot that homes on the nearest boss.
class Weapon_DiscLauncher : public Weapon {
 public:
  std::vector<kv::Ref<kv::GameObject>> currentCollectables;
  std::string discCollectableTemplate;
  float homing = 7.0f;  // TowardsBoss strength of a collected disc's shot

  static constexpr std::size_t kMaxDiscs = 13;
  static constexpr float kArenaEdge = 480.0f;
  static constexpr float kMinThrow = 250.0f, kMaxThrow = 960.0f;
  static constexpr float kClearance = 110.0f;  // a disc never lands closer to the ship
  static constexpr float kDrop = 20.0f;        // below the spawn point, towards the ship's edge

  void Stop() override;
  void Collect(kv::Component* collectable) override;
  void PlayerExploded() override;

  // Where a disc thrown from a ship at local x lands: to the side whose
  // edge distance best matches a random reach.
  float LandingX(float shipX);

 protected:
  void update() override;

 private:
  void Throw();
  void FireAll();
  void ForgetGone();
};
