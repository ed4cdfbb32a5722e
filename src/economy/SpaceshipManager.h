#pragma once

#include <glm/vec2.hpp>

#include "engine/component.h"
#include "engine/ref.h"

namespace kv {
class BoxCollider;
class GameObject;
}  // namespace kv
class Player;
class Spaceship;
class SpaceshipSelectable;

// What a ship entry of the selection says about the ship it stands for.
struct SpaceshipStats {
  int id = 1;
  int speed = 3;  // level 0..8
  int size = 3;   // level 0..8; higher is a smaller hit box
};

// One flyable body under the player: its collider before the size level.
struct SpaceshipBody {
  int id = 1;
  float offsetWidth = 0.0f;
  float offsetHeight = 0.0f;
  float colliderX = 120.0f;
  float colliderY = 100.0f;
};

// The ship a player flies: turns the chosen entry's speed and size levels,
// and the in-match upgrades, into the player's movement and hit box.
class SpaceshipManager : public kv::Component {
 public:
  kv::Ref<Player> player;
  kv::BoxCollider* playerCollider = nullptr;
  kv::Ref<kv::GameObject> spaceshipsParent;
  SpaceshipStats selectedSpaceship;      // what the chosen entry says
  kv::Ref<SpaceshipSelectable> selectedEntry;  // the chosen entry of the list, if any
  SpaceshipBody activeBody;
  float baseSpeed = 200.0f, baseAcceleration = 2.0f, baseDeceleration = 0.6f;
  float maxSpeed = 800.0f, maxAcceleration = 5.0f, maxDeceleration = 2.0f;
  int bonusSpeed = 0;
  int bonusSize = 0;
  int referenceSize = 3;
  int stepX = 4;
  int stepY = 3;

  // The entry's body is the Spaceship under spaceshipsParent with its id:
  // it is shown, and the player takes its collider and effects. The second
  // form shows the body of that id with the collider of `body`.
  void SelectSpaceship(SpaceshipSelectable& entry);
  void SelectSpaceship(const SpaceshipStats& entry, const SpaceshipBody& body);
  // The body under spaceshipsParent with this id, or null.
  Spaceship* Body(int id) const;
  void SetSpeed();
  void SetSize(const SpaceshipBody& body);
  void UpgradeSpeed();
  void UpgradeSize();

 protected:
  void start() override;

 private:
  void ApplyScale();
};
