/*
 * Turns a chosen ship entry into the player's visible body, effects, speed and collider. Selecting
 * stores the stats and the body, shows the matching child, then runs SetSpeed and SetSize. The
 * bonus levels are kept apart from the stats, so in-match upgrades carry over when another ship is
 * selected.
 */
#include "economy/SpaceshipManager.h"

#include <cmath>

#include "economy/Spaceship.h"
#include "economy/SpaceshipSelectable.h"
#include "engine/box_collider.h"
#include "engine/game_object.h"
#include "players/Player.h"
#include "players/PlayerEffects.h"

void SpaceshipManager::start() {
  // Replaces any base values set before start; the max values stay as configured.
  baseSpeed = 200.0f;
  baseAcceleration = 2.0f;
  baseDeceleration = 0.6f;
}

Spaceship* SpaceshipManager::Body(int id) const {
  kv::GameObject* parent = spaceshipsParent.get();
  if (parent == nullptr) return nullptr;
  for (kv::GameObject* child : parent->children())
    if (auto* body = child->get_component<Spaceship>(); body != nullptr && body->id == id) return body;
  return nullptr;
}

void SpaceshipManager::SelectSpaceship(SpaceshipSelectable& entry) {
  selectedEntry = &entry;
  // If no body has the entry's id, the collider numbers of the previous body stay in use.
  SpaceshipBody body = activeBody;
  if (const Spaceship* chosen = Body(entry.id))
    body = {chosen->id, chosen->offsetWidth, chosen->offsetHeight, chosen->colliderX, chosen->colliderY};
  SelectSpaceship({entry.id, entry.speed, entry.size}, body);
}

void SpaceshipManager::SelectSpaceship(const SpaceshipStats& entry, const SpaceshipBody& body) {
  selectedSpaceship = entry;
  activeBody = body;
  if (Spaceship* chosen = Body(entry.id)) {
    for (kv::GameObject* child : spaceshipsParent->children())
      if (child->get_component<Spaceship>() != nullptr) child->set_active(child == &chosen->game_object());
    if (Player* p = player.get(); p != nullptr && chosen->playerEffects) p->playerEffects = chosen->playerEffects;
  } else if (kv::GameObject* parent = spaceshipsParent.get()) {
    // Without a Spaceship component of that id, children are matched by name instead, such as
    // "Spaceship 4" for id 4.
    for (kv::GameObject* child : parent->children()) child->set_active(child->name() == "Spaceship " + std::to_string(entry.id));
  }
  SetSpeed();
  SetSize(activeBody);
}

void SpaceshipManager::SetSpeed() {
  Player* p = player.get();
  if (p == nullptr) return;
  // Each level is an eighth of the way from base to max: level 3 without bonus gives 0.375, so
  // speed is 200 + 600 * 0.375 = 425. There is no clamp, so levels and bonus above 8 together go
  // past the max.
  const float a = 0.125f * static_cast<float>(bonusSpeed + selectedSpaceship.speed);
  const float speed = baseSpeed + (maxSpeed - baseSpeed) * a;
  // NOTE: Blue's ship keeps its speed negated (it faces down).
  p->speed = p->isRed ? speed : -speed;
  p->acceleration = baseAcceleration + (maxAcceleration - baseAcceleration) * a;
  p->deceleration = baseDeceleration + (maxDeceleration - baseDeceleration) * a;
}

void SpaceshipManager::SetSize(const SpaceshipBody& body) {
  activeBody = body;
  // Levels above the reference shrink the box: size 5 gives s = 2, so 120 x 100 becomes 112 x 94.
  // Levels below it enlarge the box.
  const float s = static_cast<float>(selectedSpaceship.size - referenceSize);
  if (kv::BoxCollider* c = playerCollider) {
    c->set_offset({body.offsetWidth, body.offsetHeight});
    c->set_size({body.colliderX - static_cast<float>(stepX) * s, body.colliderY - static_cast<float>(stepY) * s});
  }
  ApplyScale();
}

void SpaceshipManager::ApplyScale() {
  Player* p = player.get();
  if (p == nullptr) return;
  kv::Transform& t = p->game_object().transform();
  // Each size upgrade takes 3% off the full scale, so two give 0.94. It is worked out from the
  // total, so repeated calls do not shrink the ship further.
  const float k = 1.0f - 0.03f * static_cast<float>(bonusSize);
  // NOTE: a ship drawn upside down by its scale stays so; our Blue ship has
  // a sprite of its own that faces down, so its scale is positive.
  const float sy = t.local_scale().y < 0.0f ? -k : k;
  t.set_local_scale({k, sy, 1.0f});
}

void SpaceshipManager::UpgradeSpeed() {
  bonusSpeed += 1;
  SetSpeed();
}

void SpaceshipManager::UpgradeSize() {
  // Only the player's scale changes here; the collider numbers stay as SetSize left them.
  bonusSize += 1;
  ApplyScale();
}
