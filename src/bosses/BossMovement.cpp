/*
 * Eases a velocity towards a signed target and adds it to the local x, steering by which side of
 * targetPosition the boss is on. The public calls just set flags and the target; Step, run from
 * late_update, acts on them. On an online boss that this side does not own, start removes the
 * component, so it does not compete with the received position.
 */
#include "bosses/BossMovement.h"

#include <algorithm>
#include <cmath>

#include "bosses/Boss.h"
#include "core/MatchMath.h"
#include "engine/game_object.h"
#include "engine/world.h"

void BossMovement::AllowMove() {
  canMove = true;
  getNewPositions = true;
}

void BossMovement::StopMove() {
  canMove = false;
  getNewPositions = false;
}

void BossMovement::MoveMiddle() {
  canMove = true;
  getNewPositions = false;
  targetPosition = glm::vec3(0.0f);
}

void BossMovement::ForceStopMove(bool state) { forceStop = state; }

void BossMovement::BossDestroyed() {
  canMove = false;
  getNewPositions = false;
  bossDestroyed = true;
}

void BossMovement::start() {
  if (isOnline) {
    // The owner's position reaches the other device through the room service.
    const Boss* boss = get_component<Boss>();
    if (boss != nullptr && !boss->OwnsNetworkView()) {
      world().destroy(this);
      return;
    }
  }
  baseSpeed = speed;
  targetPosition = glm::vec3(0.0f);
}

void BossMovement::late_update() { Step(world().time().delta_time); }

void BossMovement::Step(float dt) {
  glm::vec3 p = transform().local_position();
  if (!canMove || forceStop) {
    // Velocity decays towards 0 instead of being cut, so a stopped boss glides on a little.
    velocity = match::Lerp(velocity, 0.0f, dt * acceleration);
    p.x += velocity * speed * dt;
    transform().set_local_position(p);
    return;
  }
  counter -= dt;
  if (counter <= 0.0f) {
    counter = world().random().range(newPositionLow, newPositionHigh);
    if (getNewPositions) {
      targetPosition = {world().random().range(-kRoamHalfWidth, kRoamHalfWidth), 0.0f, 0.0f};
      targetVelocity = targetPosition.x >= p.x ? 1.0f : -1.0f;
    }
  }
  velocity = match::Lerp(velocity, targetVelocity, dt * acceleration);
  // Flips the sign once the boss has passed its target and keeps the magnitude.
  targetVelocity = std::abs(targetVelocity) * (targetPosition.x < p.x ? -1.0f : 1.0f);
  p.x += velocity * speed * dt * speedMultiplier;
  transform().set_local_position(p);
  const float distance = glm::length(targetPosition - p);
  // Speed eases towards the remaining distance, so the boss slows as it arrives: 200 units away it
  // tends to 200, and 900 away it is held at 500.
  speed = std::min(match::Lerp(speed, distance, dt * acceleration), kMaxSpeed);
}
