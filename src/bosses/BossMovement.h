#pragma once

#include <glm/vec3.hpp>

#include "engine/component.h"

// Drifts a boss left and right across the middle of the arena towards
// random targets, sends it to the centre, stops it, and lets it coast to
// rest. Only the local x ever changes.
class BossMovement : public kv::Component {
 public:
  bool isOnline = false;
  bool forceStop = false;
  bool canMove = false;
  bool getNewPositions = true;
  bool bossDestroyed = false;
  float speed = 1.0f;
  float speedMultiplier = 1.0f;
  float baseSpeed = 1.0f;
  float velocity = 0.0f;
  float targetVelocity = 0.0f;
  float acceleration = 2.0f;
  float newPositionLow = 0.5f;
  float newPositionHigh = 1.0f;
  glm::vec3 targetPosition{0.0f};
  float counter = 1.0f;

  static constexpr float kMaxSpeed = 500.0f;
  static constexpr float kRoamHalfWidth = 400.0f;

  void AllowMove();
  void StopMove();
  void MoveMiddle();
  void ForceStopMove(bool state);
  void BossDestroyed();

  // One movement step of dt scaled seconds; late_update() calls it.
  void Step(float dt);

 protected:
  void start() override;
  void late_update() override;
};
