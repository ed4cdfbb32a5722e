/*
 * Lights the left and right borders as ships near the sides. Follow turns a ship's x position into
 * that colour's alpha values, and update shows the stronger of both colours on each border.
 */
#include "players/Boundaries.h"

#include <algorithm>

#include "core/Entity.h"
#include "core/MatchMath.h"
#include "engine/game_object.h"
#include "engine/image.h"
#include "engine/world.h"
#include "players/Player.h"
#include "players/PlayerManager.h"

bool Boundaries::Follow(const Entity* ship, float& left, float& right, float dt) {
  const bool counts = ship != nullptr && ship->game_object().active_in_hierarchy();
  if (counts) {
    const float x = ship->transform().local_position().x;
    if (x <= -300.0f) {
      // At x = -300 this gives 0, and at -400 it gives 50 / 255, about 0.2. The right side mirrors
      // it.
      left = ((-400.0f - x) + 100.0f) * 0.5f / 255.0f;
      return true;
    }
    if (x >= 300.0f) {
      right = ((x - 400.0f) + 100.0f) * 0.5f / 255.0f;
      return true;
    }
    return false;
  }
  // Read before the fade, so the step that starts from a visible alpha is still drawn.
  const bool decaying = left > 0.0f || right > 0.0f;
  left = match::Lerp(left, 0.0f, dt * 5.0f);
  right = match::Lerp(right, 0.0f, dt * 5.0f);
  return decaying;
}

void Boundaries::update() {
  const Entity* red = nullptr;
  const Entity* blue = nullptr;
  if (isOnline) {
    red = onlineRed.get();
    blue = onlineBlue.get();
  } else if (PlayerManager* players = PlayerManager::Instance()) {
    red = players->redPlayer.get();
    blue = players->bluePlayer.get();
  }
  const float dt = world().time().delta_time;
  bool changed = Follow(red, leftAlpha_R, rightAlpha_R, dt);
  // Follow stands left of the || so that Blue is updated even when Red has already changed.
  changed = Follow(blue, leftAlpha_B, rightAlpha_B, dt) || changed;
  if (!changed) return;
  if (kv::Image* border = borderRight.get()) border->color.a = std::max(rightAlpha_R, rightAlpha_B);
  if (kv::Image* border = borderLeft.get()) border->color.a = std::max(leftAlpha_R, leftAlpha_B);
}
