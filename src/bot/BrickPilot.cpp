/*
 * Steers both ships of the brick breaker by holding a direction for each, frame by frame, towards
 * a point near the x of its own ball. StartMode gets the match going; update then copies the
 * progress into the run, looks for a win before a timeout, and only after that lets Fly move the
 * ships.
 */
#include "bot/BrickPilot.h"

#include <cmath>

#include "bot/Autoplay.h"
#include "brickbreaker/BrickBreakerCountdown.h"
#include "brickbreaker/BrickBreakerManager.h"
#include "core/TypeIndex.h"
#include "engine/input.h"
#include "engine/world.h"
#include "modes/VictoryManager.h"
#include "players/Player.h"
#include "weapons/Projectile.h"

namespace {

// Applies on each side of the target; without it a ship would flip between left and right around
// the point.
constexpr float kDeadband = 12.0f;
// How far off the ball's line the ship meets it, to send it back at an angle.
constexpr float kAim = 40.0f;

}  // namespace

kv::Routine BrickPilot::StartMode(kv::Input& input) {
  input.press_button("Brick Breaker");
  co_await kv::wait_until([] {
    const BrickBreakerManager* mode = BrickBreakerManager::Instance();
    return mode != nullptr && mode->matchStarted;
  });
}

void BrickPilot::update() {
  BrickBreakerManager* mode = BrickBreakerManager::Instance();
  if (!flying_ || autoplay_ == nullptr || mode == nullptr || autoplay_->finished) return;
  // Copied before the end checks, so the summary has the last count however the run ends.
  autoplay_->levelsWon = mode->levelsCleared();
  if (mode->won()) {
    Hold(true, 0);
    Hold(false, 0);
    const VictoryManager* victory = mode->victoryManager.get();
    if (victory != nullptr && victory->IsOpen()) {
      // Real time, counted only while the victory window is open, so the window stands about a
      // second before the run ends.
      endScreen_ += world().time().unscaled_delta_time;
      if (endScreen_ >= 1.0f) Finish("victory");
    }
    // Leaving here keeps a won match from turning into a defeat when the time runs out behind the
    // victory screen.
    return;
  }
  // The mode has no defeat of its own: the bot calls it one when the clock
  // has run out.
  const BrickBreakerCountdown* clock = mode->brickBreakerCountdown.get();
  if ((clock != nullptr && clock->countDown <= 0.0f) || world().time().time > timeLimit) {
    Finish("defeat");
    return;
  }
  const float dt = world().time().unscaled_delta_time;
  for (Player* ship : {mode->playerRed.get(), mode->playerBlue.get()})
    if (ship != nullptr) Fly(*ship, dt);
}

void BrickPilot::Fly(Player& ship, float dt) {
  const int i = ship.isRed ? 0 : 1;
  const ProjectileOwner owner = ship.isRed ? ProjectileOwner::PlayerRed : ProjectileOwner::PlayerBlue;
  const glm::vec3 at = ship.transform().local_position();
  // The ship's own ball: its shot nearest to it.
  const Projectile* ball = nullptr;
  float nearest = 0.0f;
  const auto shots = TypeIndex::Of(world()).All<Projectile>();
  for (std::size_t k = 0; k < shots.size(); ++k) {
    const Projectile* p = shots[k];
    if (p == nullptr || p->projectileOwner != owner || !p->game_object().active_in_hierarchy()) continue;
    const float d = std::abs(p->transform().local_position().y - at.y);
    // Only the distance in y counts: with the ship at -400, a ball at -250 (150 away) beats one at
    // 100 (500 away). The null test lets the first match in, as nearest starts at 0.
    if (ball == nullptr || d < nearest) {
      ball = p;
      nearest = d;
    }
  }
  // The timer starts at 0, so a ship draws its first offset on its first frame and keeps each one
  // for 0.8 to 2 seconds.
  retarget_[i] -= dt;
  if (retarget_[i] <= 0.0f) {
    retarget_[i] = autoplay_->random.range(0.8f, 2.0f);
    offset_[i] = autoplay_->random.range(-kAim, kAim);
  }
  const float target = ball != nullptr ? ball->transform().local_position().x + offset_[i] : 0.0f;
  // With the ball at 100 and an offset of 30 the target is 130: a ship at 110 is held towards
  // greater x (130 > 122), one at 120 is let go. Without a ball the ship heads for x = 0.
  Hold(ship.isRed, target > at.x + kDeadband ? 1 : target < at.x - kDeadband ? -1 : 0);
}
