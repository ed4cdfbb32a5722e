#include "bot/AutoPilot.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <string>
#include <vector>
#include <limits>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>

#include "backend/DatabaseManager.h"
#include "bosses/Boss.h"
#include "bosses/BossSpecialAttack.h"
#include "bosses/BossWeapon.h"
#include "bot/Autoplay.h"
#include "bot/MoveButtons.h"
#include "core/BossRoster.h"
#include "core/Entity.h"
#include "core/GameModeManager.h"
#include "core/TypeIndex.h"
#include "economy/SelectableList.h"
#include "economy/SpaceshipSelectable.h"
#include "economy/WeaponSelectable.h"
#include "core/Window.h"
#include "engine/box_collider.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/log.h"
#include "modes/BonusLife.h"
#include "modes/Collectable_Disc.h"
#include "modes/BossFightManager.h"
#include "modes/DailyBossManager.h"
#include "modes/DailyBossSchedule.h"
#include "modes/DefeatedManager.h"
#include "modes/EndlessManager.h"
#include "modes/Upgrade.h"
#include "modes/UpgradeManager.h"
#include "modes/VictoryManager.h"
#include "players/Player.h"
#include "shell/MenuManager.h"
#include "weapons/Projectile.h"
#include "weapons/Projectile_Weapon_BallBouncer.h"
#include "weapons/WeaponManager.h"
#include "weapons/Weapon_BallBouncer.h"
#include "weapons/Weapon_DiscLauncher.h"

namespace {

constexpr float kLaneLimit = 400.0f;
// Plans beyond the lane, up to the walls, only to fetch a disc lying there.
constexpr float kReachLimit = 460.0f;
constexpr float kStep = 15.0f;
constexpr float kMargin = 22.0f;
// A plan this close to a landed disc flies over it; what one is worth
// against the cost of leaving the boss's line (0.25 a unit).
constexpr float kDiscReach = 34.0f;
constexpr float kDiscBonus = 90.0f;
// The ship lets go of its button this many seconds of top speed before its
// target, so that it coasts to a stop there; the planner flies the same rule.
constexpr float kStoppingFactor = 0.18f;
// NOTE: the game time into a special attack's warning at which it goes off
// ("Explode" of the special attacks' animation, at speed 1).
constexpr float kSpecialDetonation = 1.0f;
// How many shots, and how many plans, are stepped side by side.
constexpr int kBatch = 4;
constexpr int kPlanBatch = 16;
// The planner's step, for the ships and the shots alike.
constexpr float kPlanStep = 1.0f / 30.0f;

// The campaign-style mode that runs: the campaign, endless or the daily
// boss; the campaign while none has been chosen.
BossFightManager* Mode() {
  const GameMode* current = GameModeManager::Current();
  switch (current != nullptr ? current->ModeInfo().kind : BossModeInfo::Kind::Other) {
    case BossModeInfo::Kind::Endless:
      return EndlessManager::Instance();
    case BossModeInfo::Kind::Daily:
      return DailyBossManager::Instance();
    default:
      return BossFightManager::Instance();
  }
}

bool Shown(const kv::Ref<kv::GameObject>& object) {
  const kv::GameObject* o = object.get();
  return o != nullptr && o->active_in_hierarchy();
}

// The x positions a ship may choose, every kStep across the lane and on to
// the walls (the lane's own plans fall on the same grid).
constexpr int kPlans = [] {
  int n = 0;
  for (float c = -kReachLimit; c <= kReachLimit + 0.1f; c += kStep) ++n;
  return n;
}();
constexpr std::array<float, kPlans> kPlanXsArray = [] {
  std::array<float, kPlans> xs{};
  int n = 0;
  for (float c = -kReachLimit; c <= kReachLimit + 0.1f; c += kStep) xs[static_cast<std::size_t>(n++)] = c;
  return xs;
}();
constexpr const float* kPlanXs = kPlanXsArray.data();

// x and y of m × (p, 0, 1), each term in the order glm's matrix product
// takes it, so the result is the same to the last bit.
glm::vec2 ToPlane(const glm::mat4& m, glm::vec2 p) {
  constexpr float z = 0.0f, w = 1.0f;
  return {(m[0][0] * p.x + m[1][0] * p.y) + (m[2][0] * z + m[3][0] * w),
          (m[0][1] * p.x + m[1][1] * p.y) + (m[2][1] * z + m[3][1] * w)};
}

// Shown, not on its way out this frame.
bool Live(const kv::Component& c) {
  const kv::GameObject& o = c.game_object();
  return o.active_in_hierarchy() && !o.is_destroying() && !c.is_destroying();
}

// Shots are read in the ships' plane. NOTE: a joined spiral's shots are
// children of their leading shot, so their local positions are not.
struct ShipsPlane {
  const kv::GameObject* arena = nullptr;
  glm::mat4 toArena{1.0f};

  ShipsPlane() {
    if (BossFightManager* mode = Mode(); mode != nullptr && mode->playerRed)
      arena = mode->playerRed->game_object().parent();
    if (arena != nullptr) toArena = glm::inverse(arena->transform().local_to_world());
  }
  // A box as the hit test sees it (turned shots and mirrored crosses by
  // their bounds), as a centre and half extents in the ships' plane.
  glm::vec2 Box(const kv::BoxCollider& box, glm::vec2* half) const {
    const kv::Bounds b = box.bounds();
    glm::vec2 lo = b.min, hi = b.max;
    if (arena != nullptr) {
      lo = ToPlane(toArena, b.min);
      hi = ToPlane(toArena, b.max);
    }
    *half = 0.5f * glm::abs(hi - lo);
    return 0.5f * (lo + hi);
  }
};

// The carousel screen of each mode the bot plays, and its bar button.
struct ModeScreen {
  const char* mode;
  MenuState state;
  const char* barButton;
};
constexpr ModeScreen kModeScreens[] = {
    {"bossfight", MenuState::BossFightState, "Bar Boss Fight"},
    {"endless", MenuState::BossFightState, "Bar Boss Fight"},
    {"daily", MenuState::BossFightState, "Bar Boss Fight"},
};
// Carousel units from the middle at which a screen counts as arrived.
constexpr float kSettled = 0.5f;

const ModeScreen* ScreenOf(const std::string& mode) {
  for (const ModeScreen& s : kModeScreens)
    if (mode == s.mode) return &s;
  return nullptr;
}

}  // namespace

// ---------------------------------------------------------------- the bot

void AutoPilot::start() {
  Services();
  if (autoplay_ != nullptr && autoplay_->config.novice)
    for (auto& pilot : novice_) {
      const std::uint64_t high = autoplay_->random.next_u32();
      pilot = std::make_unique<NovicePilot>(high << 32 | autoplay_->random.next_u32());
    }
  start_routine(Run());
}

void AutoPilot::Services() {
  // NOTE: looked up once; a service lookup hashes its type's name.
  if (index_ != nullptr) return;
  autoplay_ = world().service<Autoplay>();
  index_ = &TypeIndex::Of(world());
}

kv::Routine AutoPilot::Run() {
  Autoplay* autoplay = world().service<Autoplay>();
  if (autoplay == nullptr) co_return;
  kv::Input& input = kv::Input::ensure(world());
  // The menu runs with the time scale at 0: real-time waits.
  co_await kv::wait_realtime(0.5f);
  // To the mode's screen of the carousel through the bottom bar, as a
  // player goes, and on once it stands in the middle; the notices of a new
  // version or the rating prompt over the menu are read and closed first.
  co_await AnswerNotices(input);
  if (const ModeScreen* screen = ScreenOf(autoplay->config.mode)) {
    input.press_button(screen->barButton);
    const MenuState state = screen->state;
    co_await kv::wait_until([state] {
      const MenuManager* menus = MenuManager::Instance();
      return menus == nullptr || (menus->currentState == state && std::abs(menus->Position(state).x) < kSettled);
    });
  }
  co_await AnswerNotices(input);
  if (autoplay->config.mode == "daily") {
    co_await OpenDaily();
    if (autoplay->finished) co_return;
  } else {
    input.press_button(autoplay->config.players == 1 ? "1 Player" : "2 Players");
    co_await kv::wait_realtime(0.3f);
    if (autoplay->config.mode == "endless") input.press_button(autoplay->config.hard ? "Endless Hard" : "Endless");
    else input.press_button(autoplay->config.hard ? "Hard" : "Normal");
    co_await kv::wait_until([] {
      BossFightManager* mode = Mode();
      Player* red = mode != nullptr ? mode->playerRed.get() : nullptr;
      return mode != nullptr && mode->inSelection && red != nullptr && red->canMove;
    });
    co_await kv::wait_realtime(0.6f);
    if (autoplay->config.pickLoadout || autoplay->config.ship > 0 || autoplay->config.weapon > 0) {
      PickLoadout(true);
      if (autoplay->config.players == 2) PickLoadout(false);
    }
    input.press_button("Red Ready");
    if (autoplay->config.players == 2) input.press_button("Blue Ready");
  }
  co_await kv::wait_until([] {
    BossFightManager* mode = Mode();
    return mode != nullptr && mode->matchStarted;
  });
  flying_ = true;
  levelStart_ = world().time().time;
}

kv::Routine AutoPilot::AnswerNotices(kv::Input& input) {
  for (const char* answer : {"Update OK", "Rate Later"})
    if (input.press_button(answer)) co_await kv::wait_realtime(0.5f);
}

namespace {

// The entry of that id, or with `random` a random unlocked one; null when
// there is none to choose.
template <class E>
E* ChooseEntry(const SelectableList* list, int id, kv::Random& random) {
  if (list == nullptr) return nullptr;
  std::vector<E*> unlocked;
  for (MySelectable* entry : list->Entries()) {
    auto* e = dynamic_cast<E*>(entry);
    if (e == nullptr) continue;
    if (id > 0 && e->id == id) {
      // NOTE: a forced choice flies the entry in this run only; nothing
      // is stored.
      e->Unlock();
      return e;
    }
    if (e->unlocked) unlocked.push_back(e);
  }
  if (id > 0 || unlocked.empty()) return nullptr;
  // NOTE: one candidate draws nothing, so a fresh store's runs stay as they
  // were before the bot chose.
  if (unlocked.size() == 1) return unlocked.front();
  return unlocked[static_cast<std::size_t>(random.range(0, static_cast<int>(unlocked.size())))];
}

const SelectableList* ListNamed(const kv::World& world, const char* name) {
  const kv::GameObject* object = world.find(name);
  return object != nullptr ? object->get_component<SelectableList>() : nullptr;
}

}  // namespace

void AutoPilot::PickLoadout(bool isRed) {
  Autoplay* autoplay = world().service<Autoplay>();
  if (autoplay == nullptr) return;
  const AutoplayConfig& config = autoplay->config;
  const int ship = config.ship > 0 ? config.ship : (config.pickLoadout ? 0 : -1);
  const int weapon = config.weapon > 0 ? config.weapon : (config.pickLoadout ? 0 : -1);
  if (ship >= 0)
    if (auto* entry = ChooseEntry<SpaceshipSelectable>(ListNamed(world(), isRed ? kRedShipList : kBlueShipList),
                                                         ship, autoplay->random))
      entry->Select();
  if (weapon >= 0)
    if (auto* entry = ChooseEntry<WeaponSelectable>(ListNamed(world(), isRed ? kRedWeaponList : kBlueWeaponList),
                                                      weapon, autoplay->random))
      entry->Select();
  const SelectableList* ships = ListNamed(world(), isRed ? kRedShipList : kBlueShipList);
  const SelectableList* weapons = ListNamed(world(), isRed ? kRedWeaponList : kBlueWeaponList);
  kv::log_info("Autoplay: {} flies ship {} with weapon {}", isRed ? "Red" : "Blue",
               ships != nullptr && ships->selectedSpaceship ? ships->selectedSpaceship->id : 0,
               weapons != nullptr && weapons->selectedWeapon ? weapons->selectedWeapon->id : 0);
}

kv::Routine AutoPilot::OpenDaily() {
  Autoplay* autoplay = world().service<Autoplay>();
  kv::Input& input = kv::Input::ensure(world());
  // A reset announced by the backend must be in before the views are read:
  // the start-up chain has answered the resets or failed. NOTE: a headless
  // run's frames go by faster than the network answers, so the guard
  // against a backend that never answers is wall-clock time.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::duration<float>(kBackendWait);
  co_await kv::wait_until([giveUp] {
    DatabaseManager* db = DatabaseManager::Instance();
    return db == nullptr || db->StartupSettled() || std::chrono::steady_clock::now() > giveUp;
  });
  co_await kv::wait_until([] {
    DailyBossSchedule* s = DailyBossSchedule::Instance();
    return s == nullptr || s->checked();
  });
  DailyBossSchedule* schedule = DailyBossSchedule::Instance();
  if (schedule == nullptr) {
    Finish("unavailable");
    co_return;
  }
  const bool free = Shown(schedule->available);
  if (!free && !Shown(schedule->adAvailable)) {
    Finish("unavailable");
    co_return;
  }
  // The advert may still be loading: ask again until the window opens.
  const auto windowOpen = [schedule] {
    const Window* window = schedule->dailyBossWindow.get();
    return window != nullptr && Shown(window->content);
  };
  for (float waited = 0.0f; !windowOpen(); waited += 1.0f) {
    if (waited >= kBackendWait) {
      Finish("unavailable");
      co_return;
    }
    input.press_button(free ? "Daily Boss Button" : "Daily Boss Advert");
    co_await kv::wait_realtime(1.0f);
  }
  input.press_button(autoplay->config.players == 1 ? "Daily 1 Player" : "Daily 2 Players");
  input.press_button(autoplay->config.hard ? "Daily Hard" : "Daily Normal");
  // Start takes touches once the window has come in.
  for (int i = 0; i < 20; ++i) {
    DailyBossManager* daily = DailyBossManager::Instance();
    if (daily != nullptr && daily->matchStarted) break;
    input.press_button("Daily Start");
    co_await kv::wait_realtime(0.5f);
  }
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
  Autoplay* autoplay = autoplay_;
  BossFightManager* mode = Mode();
  if (!flying_ || autoplay == nullptr || mode == nullptr || autoplay->finished) return;
  if (mode->levelsWon() > autoplay->levelsWon) {
    // One line per level won, so a run's pacing can be read from its log.
    const double now = world().time().time;
    kv::log_info("bot: level {} won after {} s (at {} s, {} lives lost)", mode->levelsWon(),
                 static_cast<int>(std::lround(now - levelStart_)), static_cast<int>(std::lround(now)),
                 mode->livesLost());
    levelStart_ = now;
  }
  if (mode->livesLost() > autoplay->livesLost) {
    // Which boss weapon was firing, so that a run's log shows what costs lives.
    std::string firing = "no boss";
    const BossRoster* roster = BossRoster::In(world());
    for (std::size_t i = 0; roster != nullptr && i < roster->BossCount(); ++i)
      if (Boss* boss = dynamic_cast<Boss*>(roster->BossAt(i))) {
        const Boss::BossWeaponVariant* variant = boss->SelectedVariant();
        const BossWeapon* weapon = variant != nullptr ? variant->bossWeapon.get() : nullptr;
        firing = boss->game_object().name() + ", " + (weapon != nullptr ? weapon->game_object().name() : "no weapon");
        break;
      }
    kv::log_info("bot: life lost on level {} ({})", mode->currentLevel, firing);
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

  Think();
  PickUpgrades();
}

void AutoPilot::Think() {
  Services();
  BossFightManager* mode = Mode();
  if (mode == nullptr) return;
  const bool novice = novice_[0] != nullptr;
  if (novice) SeeShots();
  else ScanShots();
  for (bool red : {true, false}) {
    Player* ship = (red ? mode->playerRed : mode->playerBlue).get();
    const bool flies = ship != nullptr && ship->game_object().active_in_hierarchy() && (red || !mode->isSolo) &&
                       ship->canMove && mode->matchStarted;
    if (!flies) Hold(red, 0);
    else if (novice) FlyNovice(*ship);
    else Fly(*ship);
  }
}

AutoPilot::Shot& AutoPilot::NextShot() {
  if (shotCount_ == shots_.size()) shots_.emplace_back();
  Shot& s = shots_[shotCount_++];
  // A fresh record that keeps its path's storage.
  std::vector<glm::vec2> path = std::move(s.path);
  s = Shot{};
  s.path = std::move(path);
  return s;
}

const AutoPilot::Memory* AutoPilot::Recall(kv::Handle handle) const {
  if (handle.index >= memory_.size()) return nullptr;
  const Memory& m = memory_[handle.index];
  return m.generation == handle.generation && m.scan + 1 == scan_ ? &m : nullptr;
}

AutoPilot::Memory& AutoPilot::Remember(kv::Handle handle) {
  if (handle.index >= memory_.size()) memory_.resize(std::max<std::size_t>(handle.index + 1, memory_.size() * 2));
  Memory& m = memory_[handle.index];
  m.generation = handle.generation;
  m.scan = scan_;
  return m;
}

void AutoPilot::ScanShots() {
  const float dt = world().time().delta_time;
  ++scan_;
  shotCount_ = 0;
  const ShipsPlane plane;
  auto inArena = [&plane](const kv::BoxCollider& box, glm::vec2* half) { return plane.Box(box, half); };

  // Boss shots and special attacks in the order they were made.
  const TypeIndex& index = *index_;
  const TypeIndex::View<Projectile> shots = index.All<Projectile>();
  const TypeIndex::View<BossSpecialAttack> attacks = index.All<BossSpecialAttack>();
  std::size_t nextShot = 0, nextAttack = 0;
  while (nextShot < shots.size() || nextAttack < attacks.size()) {
    const bool isShot = nextAttack >= attacks.size() ||
                        (nextShot < shots.size() && shots.order(nextShot) < attacks.order(nextAttack));
    if (!isShot) {
      // A special attack: a box that stands where it was placed until it
      // has gone off.
      const BossSpecialAttack* attack = attacks[nextAttack++];
      if (!Live(*attack) || attack->HitTeam() != Team::Boss || attack->coll == nullptr) continue;
      glm::vec2 half;
      const glm::vec2 position = inArena(*attack->coll, &half);
      // It hurts only from its detonation until its last explosion group has
      // gone off; before that it only warns, afterwards it is harmless.
      const float speed = std::max(0.05f, attack->speed);
      const double now = world().time().time;
      const Memory* before = Recall(attack->handle());
      const double since = before != nullptr ? before->since : now;
      const bool dealt = (before != nullptr && before->dealt) || attack->canDealDamage;
      Memory& seen = Remember(attack->handle());
      seen.since = since;
      seen.dealt = dealt;
      if (dealt && !attack->canDealDamage) continue;
      Shot& box = NextShot();
      box.position = position;
      box.half = half;
      const float age = static_cast<float>(now - since);
      const float length = static_cast<float>(attack->explosions.size()) * attack->explosionDelay / speed;
      box.activeFrom = attack->canDealDamage ? 0.0f : std::max(0.0f, kSpecialDetonation / speed - age - 0.15f);
      box.activeUntil = (attack->canDealDamage ? 0.0f : box.activeFrom + 0.15f) + length + 0.2f;
      continue;
    }
    const Projectile* shot = shots[nextShot++];
    if (!Live(*shot) || shot->HitTeam() != Team::Boss) continue;
    if (shot->stopDetection || shot->coll == nullptr) continue;
    Shot& s = NextShot();
    const glm::vec2 p = inArena(*shot->coll, &s.half);
    s.position = p;
    if (const Memory* before = Recall(shot->handle()); before != nullptr && dt > 0.0f) {
      s.velocity = (p - before->position) / dt;
      if (before->seen) {
        // Split the change of velocity into turning and speeding up, so
        // that spirals are followed along their curve.
        const glm::vec2 last = before->velocity;
        const float a0 = std::atan2(last.y, last.x);
        const float a1 = std::atan2(s.velocity.y, s.velocity.x);
        float turn = a1 - a0;
        while (turn > 3.14159265f) turn -= 6.2831853f;
        while (turn < -3.14159265f) turn += 6.2831853f;
        if (glm::length(last) > 1.0f && glm::length(s.velocity) > 1.0f) s.turnRate = turn / dt;
        if (std::abs(s.turnRate) > 12.0f) s.turnRate = 0.0f;
        s.speedUp = std::clamp((glm::length(s.velocity) - glm::length(last)) / dt, -3000.0f, 3000.0f);
      }
      s.seen = true;
    }
    Memory& m = Remember(shot->handle());
    m.position = s.position;
    m.velocity = s.velocity;
    m.seen = s.seen;
  }
  for (std::size_t n = 0; n < shotCount_; n += kBatch)
    Predict(&shots_[n], static_cast<int>(std::min<std::size_t>(kBatch, shotCount_ - n)));
}

void AutoPilot::Lane(const Player& ship) {
  const float laneY = ship.game_object().transform().local_position().y;
  float halfW = 60.0f, halfH = 50.0f;
  if (ship.coll != nullptr) {
    const glm::vec3 scale = ship.game_object().transform().local_scale();
    halfW = 0.5f * ship.coll->size().x * std::abs(scale.x);
    halfH = 0.5f * ship.coll->size().y * std::abs(scale.y);
  }
  laneHalfW_ = halfW;
  constexpr float h = kPlanStep;
  const int steps = static_cast<int>(horizon / h);
  // How far the ship can get from where it is by each step, whatever its
  // plan: a shot farther off than that and the margin never counts, so it
  // is left out. A unit of slack covers rounding.
  const float x0 = ship.game_object().transform().local_position().x;
  const float reachPerStep = std::abs(ship.speed) * h * std::max(1.0f, std::abs(ship.velocity));
  lane_.clear();
  laneLastStep_ = -1;
  for (std::size_t n = 0; n < shotCount_; ++n) {
    const Shot& s = shots_[n];
    if (s.path.empty()) continue;
    // A shot whose whole way stays above or below the lane never enters it.
    const float band = halfH + s.half.y + 4.0f;
    if (s.lowY - laneY > band || laneY - s.highY > band) continue;
    for (int i = 0; i <= steps && i < static_cast<int>(s.path.size()); ++i) {
      const float t = static_cast<float>(i) * h;
      if (t < s.activeFrom || t > s.activeUntil) continue;
      const glm::vec2 p = s.path[static_cast<std::size_t>(i)];
      if (std::abs(p.y - laneY) > band) continue;
      const float reach = reachPerStep * static_cast<float>(i) + 1.0f;
      if (std::abs(p.x - x0) - halfW - s.half.x >= kMargin + reach) continue;
      // Every step spent inside counts, so the plan that leaves soonest wins
      // even when the ship is already in the way. A near miss costs a
      // little, so that a gap narrower than the margin is still taken when
      // nothing better is open.
      lane_.push_back({i, p.x, s.half.x, h / (t + 0.15f), 0.2f * h / (t + 0.15f)});
      laneLastStep_ = std::max(laneLastStep_, i);
    }
  }
}

void AutoPilot::ShipPaths(const Player& ship, const float* targets, int count) {
  // The ship's own dynamics under the plan "hold towards target, let go on
  // arrival", stepped as the ship steps itself, as far as a shot in the lane
  // asks. NOTE: several plans side by side, because each step waits on the
  // last; the processor overlaps the plans.
  constexpr float h = kPlanStep;
  const int steps = laneLastStep_;
  batchPaths_.resize(static_cast<std::size_t>(steps + 1) * kPlanBatch);
  const float speed = ship.speed;  // negative for Blue: its buttons are mirrored
  const float k = h * ship.acceleration;
  const float slow = std::min(1.0f, k * ship.deceleration);
  const float fast = std::min(1.0f, k);
  const float sign = speed > 0 ? 1.0f : -1.0f;
  alignas(16) float x[kPlanBatch], v[kPlanBatch], target[kPlanBatch];
  for (int j = 0; j < kPlanBatch; ++j) {
    x[j] = ship.game_object().transform().local_position().x;
    v[j] = ship.velocity;
    target[j] = targets[j < count ? j : 0];
  }
  float* out = batchPaths_.data();
#if defined(__SSE2__)
  // The same steps four plans to a register; each lane does the scalar
  // arithmetic below in the same order, so the ways come out the same.
  constexpr int kGroups = kPlanBatch / 4;
  const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
  const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f), minusOne = _mm_set1_ps(-1.0f);
  const __m128 band = _mm_set1_ps(deadband), absSpeed = _mm_set1_ps(std::abs(speed));
  const __m128 stopping = _mm_set1_ps(kStoppingFactor), signs = _mm_set1_ps(sign);
  const __m128 slows = _mm_set1_ps(slow), fasts = _mm_set1_ps(fast);
  const __m128 speeds = _mm_set1_ps(speed), hs = _mm_set1_ps(h);
  auto pick = [](__m128 mask, __m128 a, __m128 b) { return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b)); };
  const int groups = (count + 3) / 4;
  __m128 xs[kGroups], vs[kGroups], ts[kGroups];
  for (int g = 0; g < kGroups; ++g) {
    xs[g] = _mm_load_ps(x + 4 * g);
    vs[g] = _mm_load_ps(v + 4 * g);
    ts[g] = _mm_load_ps(target + 4 * g);
  }
  for (int i = 0; i <= steps; ++i, out += kPlanBatch) {
    for (int g = 0; g < kGroups; ++g) {
      if (g >= groups) break;
      _mm_storeu_ps(out + 4 * g, xs[g]);
      const __m128 towards = _mm_sub_ps(ts[g], xs[g]);
      const __m128 stop = _mm_add_ps(band, _mm_mul_ps(_mm_mul_ps(_mm_and_ps(vs[g], absMask), absSpeed), stopping));
      const __m128 direction = _mm_mul_ps(pick(_mm_cmpgt_ps(towards, zero), one, minusOne), signs);
      const __m128 want = pick(_mm_cmplt_ps(_mm_and_ps(towards, absMask), stop), zero, direction);
      const __m128 slowed = _mm_add_ps(vs[g], _mm_mul_ps(_mm_sub_ps(zero, vs[g]), slows));
      const __m128 sped = _mm_add_ps(vs[g], _mm_mul_ps(_mm_sub_ps(want, vs[g]), fasts));
      vs[g] = pick(_mm_cmpeq_ps(want, zero), slowed, sped);
      const __m128 sgn = pick(_mm_cmpgt_ps(vs[g], zero), one, pick(_mm_cmplt_ps(vs[g], zero), minusOne, zero));
      xs[g] = _mm_add_ps(xs[g], _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(sgn, speeds), hs), _mm_and_ps(vs[g], absMask)));
    }
  }
#else
  for (int i = 0; i <= steps; ++i, out += kPlanBatch) {
    for (int j = 0; j < count; ++j) {
      out[j] = x[j];
      const float towards = target[j] - x[j];
      // The velocity that moves the ship towards +x.
      const float stop = deadband + std::abs(v[j]) * std::abs(speed) * kStoppingFactor;
      const float want = std::abs(towards) < stop ? 0.0f : (towards > 0.0f ? 1.0f : -1.0f) * sign;
      v[j] = want == 0.0f ? v[j] + (0.0f - v[j]) * slow : v[j] + (want - v[j]) * fast;
      x[j] += (v[j] > 0.0f ? 1.0f : (v[j] < 0.0f ? -1.0f : 0.0f)) * speed * h * std::abs(v[j]);
    }
  }
#endif
}

void AutoPilot::LaneDangers(int count, float* dangers) const {
  // Every plan's danger adds its lane steps in the lane's order, so each
  // comes out as if weighed alone; a step that costs nothing adds zero.
  const int groups = (count + 3) / 4;
#if defined(__SSE2__)
  const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
  const __m128 halfW = _mm_set1_ps(laneHalfW_), three = _mm_set1_ps(3.0f), margin = _mm_set1_ps(kMargin);
  const __m128 zero = _mm_setzero_ps();
  __m128 sum[kPlanBatch / 4];
  for (int g = 0; g < groups; ++g) sum[g] = zero;
  for (const LaneStep& q : lane_) {
    const float* row = batchPaths_.data() + static_cast<std::size_t>(q.step) * kPlanBatch;
    const __m128 qx = _mm_set1_ps(q.x), halfX = _mm_set1_ps(q.halfX);
    const __m128 inside = _mm_set1_ps(q.inside), near = _mm_set1_ps(q.near);
    for (int g = 0; g < groups; ++g) {
      const __m128 dx = _mm_sub_ps(_mm_sub_ps(_mm_and_ps(_mm_sub_ps(qx, _mm_loadu_ps(row + 4 * g)), absMask), halfW), halfX);
      const __m128 in = _mm_cmplt_ps(dx, three), by = _mm_andnot_ps(in, _mm_cmplt_ps(dx, margin));
      sum[g] = _mm_add_ps(sum[g], _mm_or_ps(_mm_and_ps(in, inside), _mm_and_ps(by, near)));
    }
  }
  alignas(16) float out[kPlanBatch];
  for (int g = 0; g < groups; ++g) _mm_store_ps(out + 4 * g, sum[g]);
  for (int j = 0; j < count; ++j) dangers[j] = out[j];
#else
  for (int j = 0; j < count; ++j) {
    float danger = 0.0f;
    for (const LaneStep& q : lane_) {
      const float dx = std::abs(q.x - batchPaths_[static_cast<std::size_t>(q.step) * kPlanBatch + j]) - laneHalfW_ - q.halfX;
      if (dx < 3.0f) danger += q.inside;
      else if (dx < kMargin) danger += q.near;
    }
    dangers[j] = danger;
  }
  (void)groups;
#endif
}

float AutoPilot::Danger(const Player& ship, float target) {
  // Nothing in the lane: no plan meets anything.
  if (lane_.empty()) return 0.0f;
  ShipPaths(ship, &target, 1);
  float danger = 0.0f;
  LaneDangers(1, &danger);
  return danger;
}

void AutoPilot::Predict(Shot* batch, int count) const {
  // The shots' ways over the horizon, stepped as the planner steps the
  // ships. NOTE: four shots side by side, so that their steps overlap.
  constexpr float h = kPlanStep;
  const int steps = static_cast<int>(horizon / h);
  alignas(16) float px[kBatch], py[kBatch], vx[kBatch], vy[kBatch], c[kBatch], sn[kBatch], speedUp[kBatch];
  glm::vec2* path[kBatch];
  for (int j = 0; j < kBatch; ++j) {
    Shot& s = batch[j < count ? j : 0];
    if (j < count) s.path.resize(static_cast<std::size_t>(steps + 1));
    path[j] = s.path.data();
    px[j] = s.position.x;
    py[j] = s.position.y;
    vx[j] = s.velocity.x;
    vy[j] = s.velocity.y;
    c[j] = std::cos(s.turnRate * h);
    sn[j] = std::sin(s.turnRate * h);
    speedUp[j] = s.speedUp;
  }
#if defined(__SSE2__)
  // Each lane does the scalar arithmetic below in the same order.
  __m128 pxs = _mm_load_ps(px), pys = _mm_load_ps(py), vxs = _mm_load_ps(vx), vys = _mm_load_ps(vy);
  const __m128 cs = _mm_load_ps(c), sns = _mm_load_ps(sn), ups = _mm_load_ps(speedUp);
  const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f), hs = _mm_set1_ps(h);
  __m128 low = pys, high = pys;
  alignas(16) float lanes[2 * kBatch];
  for (int i = 0; i <= steps; ++i) {
    _mm_store_ps(lanes, _mm_unpacklo_ps(pxs, pys));
    _mm_store_ps(lanes + 4, _mm_unpackhi_ps(pxs, pys));
    for (int j = 0; j < count; ++j) path[j][i] = {lanes[2 * j], lanes[2 * j + 1]};
    low = _mm_min_ps(pys, low);
    high = _mm_max_ps(pys, high);
    if (static_cast<float>(i) * h < 0.4f) {
      const __m128 length = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(vxs, vxs), _mm_mul_ps(vys, vys)));
      const __m128 scale = _mm_div_ps(_mm_max_ps(_mm_add_ps(length, _mm_mul_ps(ups, hs)), zero), length);
      const __m128 faster = _mm_cmpgt_ps(length, one);
      vxs = _mm_or_ps(_mm_and_ps(faster, _mm_mul_ps(vxs, scale)), _mm_andnot_ps(faster, vxs));
      vys = _mm_or_ps(_mm_and_ps(faster, _mm_mul_ps(vys, scale)), _mm_andnot_ps(faster, vys));
    }
    const __m128 turnedX = _mm_sub_ps(_mm_mul_ps(vxs, cs), _mm_mul_ps(vys, sns));
    const __m128 turnedY = _mm_add_ps(_mm_mul_ps(vxs, sns), _mm_mul_ps(vys, cs));
    vxs = turnedX;
    vys = turnedY;
    pxs = _mm_add_ps(pxs, _mm_mul_ps(vxs, hs));
    pys = _mm_add_ps(pys, _mm_mul_ps(vys, hs));
  }
  alignas(16) float lows[kBatch], highs[kBatch];
  _mm_store_ps(lows, low);
  _mm_store_ps(highs, high);
  for (int j = 0; j < count; ++j) {
    batch[j].lowY = lows[j];
    batch[j].highY = highs[j];
  }
#else
  for (int j = 0; j < count; ++j) {
    Shot& s = batch[j];
    glm::vec2 p = s.position, v = s.velocity;
    s.lowY = s.highY = p.y;
    for (int i = 0; i <= steps; ++i) {
      path[j][i] = p;
      s.lowY = std::min(s.lowY, p.y);
      s.highY = std::max(s.highY, p.y);
      // Shots ease into their top speed: the speeding up is trusted for a
      // short while only.
      if (static_cast<float>(i) * h < 0.4f) {
        const float length = glm::length(v);
        if (length > 1.0f) v *= std::max(0.0f, length + speedUp[j] * h) / length;
      }
      v = {v.x * c[j] - v.y * sn[j], v.x * sn[j] + v.y * c[j]};
      p += v * h;
    }
  }
#endif
}

float AutoPilot::BossX() const {
  if (const BossRoster* roster = BossRoster::In(world()))
    for (std::size_t i = 0; i < roster->BossCount(); ++i)
      if (const Entity* boss = roster->BossAt(i)) return boss->game_object().transform().local_position().x;
  return 0.0f;
}

float AutoPilot::AimX(const Player& ship) const {
  const WeaponManager* weapons = ship.weaponManager.get();
  const auto* bouncer = weapons != nullptr ? dynamic_cast<const Weapon_BallBouncer*>(weapons->selectedWeapon.get())
                                           : nullptr;
  const Projectile_Weapon_BallBouncer* ball = bouncer != nullptr ? bouncer->currentBall.get() : nullptr;
  if (ball == nullptr) return BossX();
  const glm::vec3 p = ball->transform().local_position();
  const glm::vec3 d = ball->currentDirection;
  const float laneY = ship.game_object().transform().local_position().y;
  // Heading away from the ship: nothing to catch yet.
  if (d.y == 0.0f || (laneY - p.y) / d.y <= 0.0f) return BossX();
  // The side walls fold its path back into the arena.
  constexpr float kWall = 479.0f;
  float x = p.x + d.x * (laneY - p.y) / d.y + kWall;
  x = std::fmod(std::abs(x), 4.0f * kWall);
  return (x > 2.0f * kWall ? 4.0f * kWall - x : x) - kWall;
}

void AutoPilot::LivesFor(const Player& ship) {
  BossFightManager* mode = Mode();
  lives_.clear();
  if (mode == nullptr || mode->LivesAtMax(ship.isRed)) return;
  const float laneY = ship.game_object().transform().local_position().y;
  const TypeIndex::View<BonusLife> all = index_->All<BonusLife>();
  for (std::size_t i = 0; i < all.size(); ++i) {
    const BonusLife* life = all[i];
    if (life->is_destroying() || !life->isActive || !life->game_object().active_in_hierarchy()) continue;
    const glm::vec3 p = life->transform().local_position();
    if ((laneY < p.y) != (life->direction.y < 0.0f)) continue;
    lives_.emplace_back(p.x, std::abs(laneY - p.y) / std::max(1.0f, life->speed));
  }
}

void AutoPilot::DiscsFor(const Player& ship) {
  discs_.clear();
  const WeaponManager* weapons = ship.weaponManager.get();
  const auto* launcher =
      weapons != nullptr ? dynamic_cast<const Weapon_DiscLauncher*>(weapons->selectedWeapon.get()) : nullptr;
  if (launcher == nullptr || !launcher->isActivated) return;
  for (const kv::Ref<kv::GameObject>& ref : launcher->currentCollectables) {
    const kv::GameObject* object = ref.get();
    if (object == nullptr || object->is_destroying()) continue;
    const auto* disc = object->get_component<Collectable_Disc>();
    if (disc == nullptr || !disc->isActive) continue;
    const float x = object->transform().local_position().x;
    if (std::abs(x) <= kReachLimit + kDiscReach) discs_.push_back(x);
  }
}

void AutoPilot::SeeShots() {
  sightings_.clear();
  const ShipsPlane plane;
  auto id = [](kv::Handle h) { return static_cast<std::uint64_t>(h.generation) << 32 | h.index; };
  const TypeIndex::View<Projectile> shots = index_->All<Projectile>();
  for (std::size_t i = 0; i < shots.size(); ++i) {
    const Projectile* shot = shots[i];
    if (!Live(*shot) || shot->HitTeam() != Team::Boss || shot->stopDetection || shot->coll == nullptr) continue;
    Sighting& s = sightings_.emplace_back();
    s.id = id(shot->handle());
    s.position = plane.Box(*shot->coll, &s.half);
  }
  // A special attack's warning is on the screen from the start: a player
  // keeps out of it until it has gone.
  const TypeIndex::View<BossSpecialAttack> attacks = index_->All<BossSpecialAttack>();
  for (std::size_t i = 0; i < attacks.size(); ++i) {
    const BossSpecialAttack* attack = attacks[i];
    if (!Live(*attack) || attack->HitTeam() != Team::Boss || attack->coll == nullptr) continue;
    Sighting& s = sightings_.emplace_back();
    s.id = id(attack->handle());
    s.position = plane.Box(*attack->coll, &s.half);
    s.still = true;
  }
  shotCount_ = sightings_.size();
}

void AutoPilot::FlyNovice(Player& ship) {
  ShipFeel feel;
  const glm::vec3 p = ship.game_object().transform().local_position();
  feel.x = p.x;
  feel.laneY = p.y;
  if (ship.coll != nullptr) {
    const glm::vec3 scale = ship.game_object().transform().local_scale();
    feel.half = 0.5f * glm::vec2(ship.coll->size().x * std::abs(scale.x), ship.coll->size().y * std::abs(scale.y));
  }
  feel.topSpeed = std::max(1.0f, std::abs(ship.speed));
  // Blue's velocity counts towards its own right, the arena's -x.
  feel.velocity = ship.speed < 0.0f ? -ship.velocity : ship.velocity;
  feel.acceleration = ship.acceleration;
  feel.deceleration = ship.deceleration;
  LivesFor(ship);
  NovicePilot& pilot = *novice_[ship.isRed ? 0 : 1];
  Hold(ship.isRed, pilot.Steer(world().time().time, feel, BossX(), sightings_, lives_));
}

void AutoPilot::Fly(Player& ship) {
  const float x = ship.game_object().transform().local_position().x;
  const float bossX = AimX(ship);
  // Bonus lives on their way to this ship's edge are worth fetching while a
  // life is missing.
  LivesFor(ship);
  DiscsFor(ship);
  Lane(ship);
  auto costWith = [&](float c, float danger) {
    float bonus = 0.0f;
    for (const glm::vec2& life : lives_)
      if (std::abs(c - life.x) < 50.0f && life.y < 4.0f) bonus += 60.0f / (life.y + 0.5f);
    // A disc turns into a homing shot wherever it is picked up, so it is
    // worth leaving the boss's line for; never worth a shot's danger.
    bool fetches = false;
    for (const float disc : discs_)
      if (std::abs(c - disc) < kDiscReach) {
        bonus += kDiscBonus;
        fetches = true;
      }
    if (std::abs(c) > kLaneLimit && !fetches) return std::numeric_limits<float>::infinity();
    return -bonus + danger * 3000.0f + std::abs(c - x) * 0.02f + std::max(0.0f, std::abs(c - bossX) - 70.0f) * 0.25f +
           std::max(0.0f, std::abs(c) - 300.0f) * 0.3f;
  };
  // The cheapest plan, the first of equals from the left (the least cost,
  // then the least n). Danger only adds to a cost, so a plan whose cost
  // without danger (its floor) already loses to the best found so far need
  // not be weighed. The plans are weighed sixteen at a time, starting with
  // the run of plans around the lowest floor, until the lowest floor left
  // cannot win; which plans share a batch does not change the choice. The
  // plan kept from the last frame rides along in the first batch.
  struct Plan {
    float floor;
    int n;
  };
  auto before = [](const Plan& a, const Plan& b) { return a.floor < b.floor || (a.floor == b.floor && a.n < b.n); };
  std::array<float, kPlans> floors;
  std::array<bool, kPlans> weighed{};
  for (int n = 0; n < kPlans; ++n) {
    const float floor = costWith(kPlanXs[n], 0.0f);
    // NOTE: a plan without a number for a cost never wins; it goes last.
    floors[static_cast<std::size_t>(n)] = std::isnan(floor) ? std::numeric_limits<float>::infinity() : floor;
  }
  // The lowest floor among the plans not weighed yet, or none.
  auto lowestLeft = [&] {
    Plan lowest{0.0f, -1};
    for (int n = 0; n < kPlans; ++n)
      if (!weighed[static_cast<std::size_t>(n)] && (lowest.n < 0 || before({floors[static_cast<std::size_t>(n)], n}, lowest)))
        lowest = {floors[static_cast<std::size_t>(n)], n};
    return lowest;
  };
  const int side = ship.isRed ? 0 : 1;
  const bool keeps = hasTarget_[side];
  const float kept = target_[side];
  float keepCost = 0.0f;
  bool keepWeighed = !keeps;
  float best = x;
  float bestCost = 1e9f;
  int bestN = -1;  // nothing ties with the starting cost
  auto loses = [&](const Plan& plan) { return plan.floor > bestCost || (plan.floor == bestCost && plan.n > bestN); };
  int batch[kPlanBatch];
  float targets[kPlanBatch];
  float dangers[kPlanBatch];
  for (bool firstBatch = true;; firstBatch = false) {
    const Plan lowest = lowestLeft();
    if (lowest.n < 0 || (!firstBatch && loses(lowest))) break;
    // The plans beside the lowest, taking the cheaper neighbour each time.
    const int room = kPlanBatch - (keepWeighed ? 0 : 1);
    int take = 0, left = lowest.n, right = lowest.n;
    batch[take++] = lowest.n;
    weighed[static_cast<std::size_t>(lowest.n)] = true;
    while (take < room) {
      const int l = left - 1, r = right + 1;
      const bool canL = l >= 0 && !weighed[static_cast<std::size_t>(l)];
      const bool canR = r < kPlans && !weighed[static_cast<std::size_t>(r)];
      if (!canL && !canR) break;
      const bool goLeft = canL && (!canR || !before({floors[static_cast<std::size_t>(r)], r}, {floors[static_cast<std::size_t>(l)], l}));
      const int n = goLeft ? l : r;
      (goLeft ? left : right) = n;
      batch[take++] = n;
      weighed[static_cast<std::size_t>(n)] = true;
    }
    int count = 0;
    for (int j = 0; j < take; ++j) targets[count++] = kPlanXs[batch[j]];
    const int keepLane = keepWeighed ? -1 : count;
    if (!keepWeighed) targets[count++] = kept;
    if (lane_.empty()) std::fill(dangers, dangers + count, 0.0f);
    else {
      ShipPaths(ship, targets, count);
      LaneDangers(count, dangers);
    }
    for (int j = 0; j < take; ++j) {
      const float cost = costWith(targets[j], dangers[j]);
      if (cost < bestCost || (cost == bestCost && batch[j] < bestN)) {
        bestCost = cost;
        best = targets[j];
        bestN = batch[j];
      }
    }
    if (keepLane >= 0) {
      keepCost = costWith(kept, dangers[keepLane]);
      keepWeighed = true;
    }
  }
  if (!keepWeighed) keepCost = costWith(kept, Danger(ship, kept));
  // Keep the plan unless another is clearly better: flipping between two
  // equal ones leaves the ship standing in the way.
  if (keeps && keepCost <= bestCost * 1.3f + 2.0f) {
    best = kept;
    bestCost = keepCost;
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
  HoldMoveButton(kv::Input::ensure(world()), isRed, held_[isRed ? 0 : 1], direction);
}

void AutoPilot::PickUpgrades() {
  UpgradeManager* upgrades = UpgradeManager::Instance();
  BossFightManager* mode = Mode();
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
