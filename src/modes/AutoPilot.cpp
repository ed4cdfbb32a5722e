#include "modes/AutoPilot.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/geometric.hpp>
#include <cstdio>
#include <fstream>
#include <memory>

#include <nlohmann/json.hpp>

#include "core/Entity.h"
#include "core/MatchHooks.h"
#include "engine/box_collider.h"
#include "engine/button.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/store_service.h"
#include "modes/BonusLife.h"
#include "modes/BossFightManager.h"
#include "modes/DefeatedManager.h"
#include "modes/Upgrade.h"
#include "modes/UpgradeManager.h"
#include "modes/VictoryManager.h"
#include "bosses/BossSpecialAttack.h"
#include "players/Player.h"
#include "weapons/Projectile.h"

namespace {

constexpr float kLaneLimit = 400.0f;
constexpr float kStep = 15.0f;
constexpr float kMargin = 22.0f;
// The ship lets go of its button this many seconds of top speed before its
// target, so that it coasts to a stop there; the planner flies the same rule.
constexpr float kStoppingFactor = 0.18f;
// NOTE: the game time into a special attack's warning at which it goes off
// ("Explode" of the special attacks' animation, at speed 1).
constexpr float kSpecialDetonation = 1.0f;

int Tickets(const kv::World& world) {
  auto* store = world.service<kv::StoreService>();
  return store == nullptr ? 0 : store->store().get_int("tickets");
}

}  // namespace

// ---------------------------------------------------------------- the run

Autoplay& InstallAutoplay(kv::World& world, const AutoplayConfig& config) {
  Autoplay* autoplay = world.service<Autoplay>();
  if (autoplay == nullptr) autoplay = &world.add_service(std::make_unique<Autoplay>());
  autoplay->config = config;
  autoplay->startTickets = Tickets(world);
  autoplay->wallStart = std::chrono::steady_clock::now();
  return *autoplay;
}

void Autoplay::Attach(kv::World& world, kv::GameObject* parent) {
  if (finished) return;
  world.create_object("Auto Pilot", parent)->add_component<AutoPilot>();
}

std::string Autoplay::Summary(const kv::World& world) const {
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  nlohmann::json j = {
      {"mode", config.mode},
      {"result", result},
      {"levels_won", levelsWon},
      {"tickets_gained", Tickets(world) - startTickets},
      {"lives_lost", livesLost},
      {"frames", world.time().frame_count},
      {"game_seconds", world.time().time},
      {"wall_seconds", wall},
  };
  return j.dump();
}

bool WriteAutoplaySummary(kv::World& world, const std::string& path, std::string* error) {
  const Autoplay* autoplay = world.service<Autoplay>();
  if (autoplay == nullptr) {
    if (error != nullptr) *error = "no autoplay run";
    return false;
  }
  const std::string text = autoplay->Summary(world) + "\n";
  if (path == "-") {
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
    return true;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) {
    if (error != nullptr) *error = "cannot write " + path;
    return false;
  }
  return true;
}

bool ParseAutoplay(const std::string& mode, int players, const std::string& difficulty, AutoplayConfig* out,
                   std::string* error) {
  auto fail = [error](const std::string& why) {
    if (error != nullptr) *error = why;
    return false;
  };
  if (mode != "bossfight") return fail("--autoplay: the bot plays only bossfight so far, not \"" + mode + "\"");
  if (players != 1 && players != 2) return fail("--players: expected 1 or 2, got " + std::to_string(players));
  if (difficulty != "normal" && difficulty != "hard")
    return fail("--difficulty: expected normal or hard, got \"" + difficulty + "\"");
  out->mode = mode;
  out->players = players;
  out->hard = difficulty == "hard";
  return true;
}

// ---------------------------------------------------------------- the bot

void AutoPilot::start() { start_routine(Run()); }

kv::Routine AutoPilot::Run() {
  Autoplay* autoplay = world().service<Autoplay>();
  if (autoplay == nullptr) co_return;
  kv::Input& input = kv::Input::ensure(world());
  // The menu runs with the time scale at 0: real-time waits.
  co_await kv::wait_realtime(0.5f);
  input.press_button(autoplay->config.players == 1 ? "1 Player" : "2 Players");
  co_await kv::wait_realtime(0.3f);
  input.press_button(autoplay->config.hard ? "Hard" : "Normal");
  co_await kv::wait_until([] {
    BossFightManager* mode = BossFightManager::Instance();
    Player* red = mode != nullptr ? mode->playerRed.get() : nullptr;
    return mode != nullptr && mode->inSelection && red != nullptr && red->canMove;
  });
  co_await kv::wait_realtime(0.6f);
  input.press_button("Red Ready");
  if (autoplay->config.players == 2) input.press_button("Blue Ready");
  co_await kv::wait_until([] {
    BossFightManager* mode = BossFightManager::Instance();
    return mode != nullptr && mode->matchStarted;
  });
  flying_ = true;
  levelStart_ = world().time().time;
}

void AutoPilot::Finish(const char* result) {
  Autoplay* autoplay = world().service<Autoplay>();
  if (autoplay == nullptr || autoplay->finished) return;
  autoplay->result = result;
  autoplay->finished = true;
  Hold(true, 0);
  Hold(false, 0);
  world().request_quit();
}

void AutoPilot::update() {
  Autoplay* autoplay = world().service<Autoplay>();
  BossFightManager* mode = BossFightManager::Instance();
  if (!flying_ || autoplay == nullptr || mode == nullptr || autoplay->finished) return;
  if (mode->levelsWon() > autoplay->levelsWon) {
    // One line per level won, so a run's pacing can be read from its log.
    const double now = world().time().time;
    kv::log_info("bot: level {} won after {} s (at {} s, {} lives lost)", mode->levelsWon(),
                 static_cast<int>(std::lround(now - levelStart_)), static_cast<int>(std::lround(now)),
                 mode->livesLost());
    levelStart_ = now;
  }
  autoplay->levelsWon = mode->levelsWon();
  autoplay->livesLost = mode->livesLost();

  // The run ends once its end screen stands, with the victory's way back
  // to the menu shown.
  if (VictoryManager* victory = mode->victoryManager.get(); victory != nullptr && victory->IsOpen()) {
    endScreen_ += world().time().unscaled_delta_time;
    if (endScreen_ >= VictoryManager::kBackToMenuDelay + 0.5f) Finish("victory");
    return;
  }
  if (DefeatedManager* defeat = mode->defeatedManager.get(); defeat != nullptr && defeat->IsOpen()) {
    Hold(true, 0);
    Hold(false, 0);
    if (!defeat->OffersRevive()) {
      endScreen_ += world().time().unscaled_delta_time;
      if (endScreen_ >= 0.6f) Finish("defeat");
      return;
    }
    // Watch the revive video once its button takes touches; a video that is
    // not loaded yet is asked for again a moment later.
    upgradeDelay_ -= world().time().unscaled_delta_time;
    if (upgradeDelay_ <= 0.0f) {
      upgradeDelay_ = 1.0f;
      kv::Input::ensure(world()).press_button("Revive");
    }
    return;
  }

  ScanShots();
  for (bool red : {true, false}) {
    Player* ship = (red ? mode->playerRed : mode->playerBlue).get();
    const bool flies = ship != nullptr && ship->game_object().active_in_hierarchy() && (red || !mode->isSolo) &&
                       ship->canMove && mode->matchStarted;
    if (flies) Fly(*ship);
    else Hold(red, 0);
  }
  PickUpgrades();
}

void AutoPilot::ScanShots() {
  const float dt = world().time().delta_time;
  std::unordered_map<const void*, Shot> now;
  std::unordered_map<const void*, SpecialSeen> specials;
  shots_.clear();
  // Shots are read in the ships' plane. NOTE: a joined spiral's shots are
  // children of their leading shot, so their local positions are not.
  const kv::GameObject* arena = nullptr;
  if (BossFightManager* mode = BossFightManager::Instance(); mode != nullptr && mode->playerRed)
    arena = mode->playerRed->game_object().parent();
  // A box as the hit test sees it (turned shots and mirrored crosses by
  // their bounds), as a centre and half extents in the ships' plane.
  auto inArena = [arena](const kv::BoxCollider& box, glm::vec2* half) {
    const kv::Bounds b = box.bounds();
    glm::vec2 lo = b.min, hi = b.max;
    if (arena != nullptr) {
      lo = glm::vec2(arena->transform().inverse_transform_point(glm::vec3(b.min, 0.0f)));
      hi = glm::vec2(arena->transform().inverse_transform_point(glm::vec3(b.max, 0.0f)));
    }
    *half = 0.5f * glm::abs(hi - lo);
    return 0.5f * (lo + hi);
  };
  for (kv::GameObject* object : world().find_all_with_tag("Projectile_Boss")) {
    const Projectile* shot = object->get_component<Projectile>();
    if (shot == nullptr) {
      // A special attack: a box that stands where it was placed until it
      // has gone off.
      const BossSpecialAttack* attack = object->get_component<BossSpecialAttack>();
      if (attack == nullptr || attack->coll == nullptr) continue;
      Shot box;
      box.position = inArena(*attack->coll, &box.half);
      // It hurts only from its detonation until its last explosion group has
      // gone off; before that it only warns, afterwards it is harmless.
      const float speed = std::max(0.05f, attack->speed);
      const double now = world().time().time;
      SpecialSeen& seen = specials[attack];
      if (auto it = specialsSeen_.find(attack); it != specialsSeen_.end()) seen = it->second;
      else seen.since = now;
      if (attack->canDealDamage) seen.dealt = true;
      if (seen.dealt && !attack->canDealDamage) continue;
      const float age = static_cast<float>(now - seen.since);
      const float length = static_cast<float>(attack->explosions.size()) * attack->explosionDelay / speed;
      box.activeFrom = attack->canDealDamage ? 0.0f : std::max(0.0f, kSpecialDetonation / speed - age - 0.15f);
      box.activeUntil = (attack->canDealDamage ? 0.0f : box.activeFrom + 0.15f) + length + 0.2f;
      shots_.push_back(box);
      Predict(shots_.back());
      continue;
    }
    if (shot->stopDetection || shot->coll == nullptr) continue;
    Shot s;
    const glm::vec2 p = inArena(*shot->coll, &s.half);
    s.position = p;
    if (auto it = lastPositions_.find(shot); it != lastPositions_.end() && dt > 0.0f) {
      s.velocity = (p - it->second.position) / dt;
      if (it->second.seen) {
        // Split the change of velocity into turning and speeding up, so
        // that spirals are followed along their curve.
        const glm::vec2 before = it->second.velocity;
        const float a0 = std::atan2(before.y, before.x);
        const float a1 = std::atan2(s.velocity.y, s.velocity.x);
        float turn = a1 - a0;
        while (turn > 3.14159265f) turn -= 6.2831853f;
        while (turn < -3.14159265f) turn += 6.2831853f;
        if (glm::length(before) > 1.0f && glm::length(s.velocity) > 1.0f) s.turnRate = turn / dt;
        if (std::abs(s.turnRate) > 12.0f) s.turnRate = 0.0f;
        s.speedUp = std::clamp((glm::length(s.velocity) - glm::length(before)) / dt, -3000.0f, 3000.0f);
      }
      s.seen = true;
    }
    now[shot] = s;
    shots_.push_back(s);
    Predict(shots_.back());
  }
  lastPositions_ = std::move(now);
  specialsSeen_ = std::move(specials);
}

float AutoPilot::Danger(const Player& ship, float target) const {
  const glm::vec3 shipPos = ship.game_object().transform().local_position();
  const float laneY = shipPos.y;
  float halfW = 60.0f, halfH = 50.0f;
  if (ship.coll != nullptr) {
    const glm::vec3 scale = ship.game_object().transform().local_scale();
    halfW = 0.5f * ship.coll->size.x * std::abs(scale.x);
    halfH = 0.5f * ship.coll->size.y * std::abs(scale.y);
  }
  // The ship's own dynamics under the plan "hold towards target, let go on
  // arrival", stepped as the ship steps itself.
  constexpr float h = 1.0f / 30.0f;
  const int steps = static_cast<int>(horizon / h);
  float x = shipPos.x;
  float v = ship.velocity;
  const float speed = ship.speed;  // negative for Blue: its buttons are mirrored
  const float k = h * ship.acceleration;
  float danger = 0.0f;
  std::vector<float> path(static_cast<std::size_t>(steps + 1));
  for (int i = 0; i <= steps; ++i) {
    path[static_cast<std::size_t>(i)] = x;
    const float towards = target - x;
    // The velocity that moves the ship towards +x.
    const float stop = deadband + std::abs(v) * std::abs(speed) * kStoppingFactor;
    const float want = std::abs(towards) < stop ? 0.0f : (towards > 0.0f ? 1.0f : -1.0f) * (speed > 0 ? 1.0f : -1.0f);
    v = want == 0.0f ? v + (0.0f - v) * std::min(1.0f, k * ship.deceleration) : v + (want - v) * std::min(1.0f, k);
    x += (v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f)) * speed * h * std::abs(v);
  }
  for (const Shot& s : shots_) {
    if (s.path.empty()) continue;
    for (int i = 0; i <= steps && i < static_cast<int>(s.path.size()); ++i) {
      const float t = static_cast<float>(i) * h;
      if (t < s.activeFrom || t > s.activeUntil) continue;
      const glm::vec2 p = s.path[static_cast<std::size_t>(i)];
      if (std::abs(p.y - laneY) > halfH + s.half.y + 4.0f) continue;
      // Every step spent inside counts, so the plan that leaves soonest wins
      // even when the ship is already in the way.
      // A near miss costs a little, so that a gap narrower than the margin
      // is still taken when nothing better is open.
      const float dx = std::abs(p.x - path[static_cast<std::size_t>(i)]) - halfW - s.half.x;
      if (dx < 3.0f) danger += h / (t + 0.15f);
      else if (dx < kMargin) danger += 0.2f * h / (t + 0.15f);
    }
  }
  return danger;
}

void AutoPilot::Predict(Shot& s) const {
  // The shot's way over the horizon, stepped as the planner steps the ships.
  constexpr float h = 1.0f / 30.0f;
  const int steps = static_cast<int>(horizon / h);
  s.path.resize(static_cast<std::size_t>(steps + 1));
  glm::vec2 p = s.position;
  glm::vec2 v = s.velocity;
  const float c = std::cos(s.turnRate * h), sn = std::sin(s.turnRate * h);
  for (int i = 0; i <= steps; ++i) {
    s.path[static_cast<std::size_t>(i)] = p;
    // Shots ease into their top speed: the speeding up is trusted for a
    // short while only.
    const float t = static_cast<float>(i) * h;
    const float length = glm::length(v);
    if (t < 0.4f && length > 1.0f) v *= std::max(0.0f, length + s.speedUp * h) / length;
    v = {v.x * c - v.y * sn, v.x * sn + v.y * c};
    p += v * h;
  }
}

void AutoPilot::Fly(Player& ship) {
  const float x = ship.game_object().transform().local_position().x;
  float bossX = 0.0f;
  for (const auto& ref : MatchHooks::Of(world()).currentBosses)
    if (const Entity* boss = ref.get()) {
      bossX = boss->game_object().transform().local_position().x;
      break;
    }
  // Bonus lives on their way to this ship's edge are worth fetching while a
  // life is missing.
  BossFightManager* mode = BossFightManager::Instance();
  std::vector<glm::vec2> lives;  // x, seconds until it reaches the lane
  if (mode != nullptr && !mode->LivesAtMax(ship.isRed)) {
    const float laneY = ship.game_object().transform().local_position().y;
    for (const auto& object : world().objects()) {
      const BonusLife* life = object->get_component<BonusLife>();
      if (life == nullptr || !life->isActive || !object->active_in_hierarchy()) continue;
      const glm::vec3 p = object->transform().local_position();
      if ((laneY < p.y) != (life->direction.y < 0.0f)) continue;
      lives.emplace_back(p.x, std::abs(laneY - p.y) / std::max(1.0f, life->speed));
    }
  }
  auto costOf = [&](float c) {
    float bonus = 0.0f;
    for (const glm::vec2& life : lives)
      if (std::abs(c - life.x) < 50.0f && life.y < 4.0f) bonus += 60.0f / (life.y + 0.5f);
    return -bonus + Danger(ship, c) * 3000.0f + std::abs(c - x) * 0.02f + std::max(0.0f, std::abs(c - bossX) - 70.0f) * 0.25f +
           std::max(0.0f, std::abs(c) - 300.0f) * 0.3f;
  };
  float best = x;
  float bestCost = 1e9f;
  for (float c = -kLaneLimit; c <= kLaneLimit + 0.1f; c += kStep) {
    const float cost = costOf(c);
    if (cost < bestCost) {
      bestCost = cost;
      best = c;
    }
  }
  // Keep the plan unless another is clearly better: flipping between two
  // equal ones leaves the ship standing in the way.
  const int side = ship.isRed ? 0 : 1;
  if (hasTarget_[side]) {
    const float keep = costOf(target_[side]);
    if (keep <= bestCost * 1.3f + 2.0f) {
      best = target_[side];
      bestCost = keep;
    }
  }
  target_[side] = best;
  hasTarget_[side] = true;
  const float speed = std::max(1.0f, std::abs(ship.speed));
  const float stopping = std::abs(ship.velocity) * speed * kStoppingFactor;
  int direction = 0;
  if (best > x + deadband + stopping) direction = 1;
  else if (best < x - deadband - stopping) direction = -1;
  Hold(ship.isRed, direction);
}

void AutoPilot::Hold(bool isRed, int direction) {
  int& held = held_[isRed ? 0 : 1];
  if (held == direction) return;
  kv::Input& input = kv::Input::ensure(world());
  // Blue faces down: its right button moves it towards the arena's -x.
  const char* plus = isRed ? "Red Right" : "Blue Left";
  const char* minus = isRed ? "Red Left" : "Blue Right";
  if (held == 1) input.hold_button(plus, false);
  if (held == -1) input.hold_button(minus, false);
  if (direction == 1) input.hold_button(plus, true);
  if (direction == -1) input.hold_button(minus, true);
  held = direction;
}

void AutoPilot::PickUpgrades() {
  UpgradeManager* upgrades = UpgradeManager::Instance();
  BossFightManager* mode = BossFightManager::Instance();
  if (upgrades == nullptr || mode == nullptr || !upgrades->appear) {
    upgradeDelay_ = 0.8f;
    return;
  }
  upgradeDelay_ -= world().time().unscaled_delta_time;
  if (upgradeDelay_ > 0.0f) return;
  upgradeDelay_ = 0.5f;
  kv::Input& input = kv::Input::ensure(world());
  for (bool red : {true, false}) {
    if (red ? upgrades->redReady : (upgrades->blueReady || mode->isSolo)) continue;
    const auto& cards = red ? upgrades->upgradesRed : upgrades->upgradesBlue;
    static constexpr UpgradeType kOrder[] = {UpgradeType::Weapon, UpgradeType::Life, UpgradeType::Speed,
                                             UpgradeType::InactiveShots, UpgradeType::Size};
    for (UpgradeType type : kOrder) {
      const Upgrade* pick = nullptr;
      for (const auto& ref : cards) {
        const Upgrade* card = ref.get();
        if (card != nullptr && card->upgradeType == type && card->unlocked && card->game_object().active_self())
          pick = card;
      }
      if (pick == nullptr || (type == UpgradeType::Life && (mode->LivesAtMax(red) || mode->UsesSharedLives())))
        continue;
      input.press_button(pick->game_object().name());
      break;
    }
  }
}
