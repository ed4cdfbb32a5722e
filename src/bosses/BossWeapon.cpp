/*
 * Runs one boss attack as a timed routine. Shoot checks that the boss may fire and starts
 * SequenceRun, which takes the shooting sequences in order, passes their entries to
 * SpawnProjectile or SpawnSpecialAttack, waits after each sequence and finally calls the boss's
 * NextWeapon. The sequenceRunning flag keeps a second run from starting, and Stop clears it when
 * it cuts a run short. Positions are worked out in the space of the boss's shot container, because
 * new objects are instantiated under it and placed by local position.
 */
#include "bosses/BossWeapon.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "bosses/Boss.h"
#include "bosses/BossManager.h"
#include "bosses/BossMovement.h"
#include "bosses/BossSpecialAttack.h"
#include "core/GameModeManager.h"
#include "engine/game_object.h"
#include "engine/world.h"
#include "weapons/Projectile.h"

namespace {

// Without a mode manager or a current mode this is false, so the attack is fired as for two
// players.
bool IsSolo() {
  GameModeManager* modes = GameModeManager::Instance();
  return modes != nullptr && modes->currentGameMode && modes->IsSolo();
}

// A half turn about the vertical axis, applied in the object's own frame.
void TurnHalfAboutVertical(kv::Transform& t) {
  t.set_local_rotation(t.local_rotation() * glm::angleAxis(glm::pi<float>(), glm::vec3(0, 1, 0)));
}

// Where the boss stands in the plane of its shots: its local position, or,
// for a companion riding on its main boss, its position converted into the
// container of its shots.
glm::vec3 PositionAmongShots(const Boss& boss) {
  const kv::Transform& bt = boss.transform();
  const kv::GameObject* parent = boss.projectileParent.get();
  if (boss.isCompanion && parent != nullptr) return parent->transform().inverse_transform_point(bt.position());
  return bt.local_position();
}

}  // namespace

void BossWeapon::update() {
  cycleCounter -= world().time().delta_time * cycleSpeed;
  if (cycleCounter <= -360.0f) cycleCounter = 0.0f;
}

void BossWeapon::Shoot() {
  Boss* boss = myBoss.get();
  if (boss == nullptr) return;
  // NOTE: an online boss answers to the online roster, which drops it when
  // it is destroyed; the scene's roster knows only the offline bosses.
  if (boss->isOnline) {
    if (boss->IsDestroyed()) return;
  } else {
    const BossManager* roster = BossManager::Instance();
    if (roster == nullptr || roster->currentBosses.empty()) return;
    if (!IsCurrentBoss(boss) && !boss->isCompanion) return;
  }
  // The flag is raised by the routine itself, so a call during a run is dropped, not queued.
  if (sequenceRunning) return;
  run_ = start_routine(SequenceRun());
}

void BossWeapon::Stop() {
  if (run_) stop_routine(run_);
  run_ = {};
  // A stopped routine never reaches its own closing lines; if the flag stayed set, every later
  // Shoot would return early.
  sequenceRunning = false;
}

kv::Routine BossWeapon::SequenceRun() {
  sequenceRunning = true;
  if (moveBossMiddle) {
    // Waits at most 20 steps of 0.1 s, about 2 seconds, and less once the boss has slowed to
    // kArrivalSpeed. The boss is looked up again after each wait because it may have gone
    // meanwhile.
    for (int i = 0; i < kCentringSteps; ++i) {
      Boss* boss = myBoss.get();
      BossMovement* movement = boss != nullptr ? boss->bossMovement.get() : nullptr;
      if (movement == nullptr || movement->speed <= kArrivalSpeed) break;
      co_await kv::wait(kCentringStep);
    }
  }
  const bool solo = IsSolo();
  for (std::size_t s = 0; s < shootingSequences.size(); ++s) {
    // Forgetting the leaders here gives each sequence its own joined spirals, instead of attaching
    // its shots to those of the sequence before.
    joinedSpiralSourceRed.reset();
    joinedSpiralSourceBlue.reset();
    ShootingSequence& sequence = shootingSequences[s];
    for (ProjectilePosition& entry : sequence.projectiles) {
      if (entry.isInCycle)
        entry.position = {std::sin(cycleCounter) * 100.0f, std::cos(cycleCounter) * 100.0f, entry.position.z};
      if (!entry.isSpecial) {
        SpawnProjectile(entry, sequence.speed, sequence.spiralSpeed, sequence.projectileMovement, true);
        // Repeats the shot on the other side of the boss for the second player: an entry at y -50
        // gets a copy at y 50. At y 0 both would share one place, so no copy is made. A random
        // entry's copy draws its own offset.
        if (!solo && entry.isForBothPlayers && entry.position.y != 0.0f) {
          ProjectilePosition copy;
          copy.isRelative = entry.isRelative;
          copy.isRandom = entry.isRandom;
          copy.isMirrored = entry.isMirrored;
          copy.randomRange = entry.randomRange;
          copy.randomYCurve = entry.randomYCurve;
          copy.specialSpeed = entry.specialSpeed;
          copy.position = {entry.position.x, -entry.position.y, entry.position.z};
          SpawnProjectile(copy, sequence.speed, sequence.spiralSpeed, sequence.projectileMovement, false);
        }
      } else if (entry.specialAttack == SpecialAttack::Cross) {
        isCross = true;
        // CrossR and CrossL are placed in turn through the same stored entry, so its kind must be
        // put back to Cross; otherwise the next run of this weapon would place only the CrossL
        // half.
        entry.specialAttack = SpecialAttack::CrossR;
        SpawnSpecialAttack(entry);
        entry.specialAttack = SpecialAttack::CrossL;
        SpawnSpecialAttack(entry);
        entry.specialAttack = SpecialAttack::Cross;
        isCross = false;
      } else {
        SpawnSpecialAttack(entry);
      }
    }
    // The last sequence is followed by its pause too, so NextWeapon comes only after that.
    co_await kv::wait(sequence.waitTime);
  }
  // Flag and handle are cleared before NextWeapon, so that a run started from within that call is
  // neither refused nor loses its handle.
  sequenceRunning = false;
  run_ = {};
  if (Boss* boss = myBoss.get()) boss->NextWeapon();
}

void BossWeapon::SpawnProjectile(ProjectilePosition& entry, float speed, float spiralSpeed,
                                 ProjectileMovement movement, bool isRed) {
  Boss* boss = myBoss.get();
  // Checked for each entry: while canShoot is false nothing is spawned, but the run keeps its
  // timing and still ends in NextWeapon.
  if (boss == nullptr || !boss->canShoot) return;
  kv::GameObject* parent = boss->projectileParent.get();
  const kv::Transform& bt = boss->transform();
  const glm::vec3 bossPosition = PositionAmongShots(*boss);

  const int count = entry.isMirrored ? 2 : 1;
  glm::vec3 first{0.0f};
  float r = 0.0f, offsetY = 0.0f;
  for (int i = 0; i < count; ++i) {
    kv::GameObject* object = world().instantiate(projectileTemplate, parent);
    if (object == nullptr) return;
    Projectile* shot = object->get_component<Projectile>();
    if (shot == nullptr) {
      world().destroy(object);
      return;
    }
    glm::vec3 position;
    if (entry.isRandom) {
      if (i == 0) {
        r = world().random().range(-entry.randomRange, entry.randomRange);
        const float s = entry.position.y > 0.0f ? 1.0f : -1.0f;
        // The offset is 80 units towards the entry's side plus a bulge that is highest at the
        // centre. With randomRange 100, randomYCurve 40 and y above 0, r = 0 gives 120, r = 50
        // gives 100 and r = 100 gives 80. randomRange must not be 0, as it divides.
        offsetY = s * 80.0f + entry.randomYCurve * s * (1.0f - std::abs(r) / entry.randomRange);
      }
      position = {bossPosition.x + (i == 0 ? r : -r), bossPosition.y + offsetY, bossPosition.z};
    } else if (i == 1) {
      // Reflects the first shot about the boss's x and keeps its height: with the boss at 30 and
      // the first shot at 50, the second stands at 10.
      position = {2.0f * bossPosition.x - first.x, first.y, first.z};
    } else if (entry.isRelative) {
      position = bossPosition + bt.up() * entry.position.y + bt.right() * entry.position.x;
    } else {
      position = bossPosition + entry.position;
    }
    if (i == 0) first = position;
    object->transform().set_local_position(position);
    object->set_tag(boss->projectileTag);
    shot->id = boss->currentProjectileID++;
    shot->myBoss = boss;
    boss->shotProjectiles.push_back(shot);

    kv::GameObject* origin = &boss->game_object();
    bool isSource = false;
    if (movement == ProjectileMovement::JoinedSpiral) {
      // The first shot of a side becomes the leader and is set up with Central movement; the later
      // ones become its children and take it as their origin. Red's and Blue's shots have separate
      // leaders.
      kv::Ref<Projectile>& slot = isRed ? joinedSpiralSourceRed : joinedSpiralSourceBlue;
      if (Projectile* source = slot.get()) {
        object->set_parent(&source->game_object(), true);
        origin = &source->game_object();
      } else {
        slot = shot;
        isSource = true;
      }
    }
    // NOTE: the side of the boss, not the arena's middle, decides up or down:
    // a boss standing off the middle (the double boss at y +-100) otherwise
    // fires part of Red's forward shots at Blue and part of Blue's at Red.
    shot->Setup(ProjectileOwner::Boss, isSource ? ProjectileMovement::Central : movement, origin,
                position.y - bossPosition.y, boss->projectileColor, false, speed, spiralSpeed);
    if (movement == ProjectileMovement::JoinedSpiral && !isSource)
      object->transform().set_local_scale(glm::vec3(1.0f));
    // The test reads the entry's position, not the computed one, so both shots of a mirrored pair
    // are turned or neither is.
    if (entry.position.x == 0.0f && entry.position.y <= 0.0f) TurnHalfAboutVertical(object->transform());
  }
}

kv::GameObject* BossWeapon::PlaceSpecial(const std::string& templateName, glm::vec3 position) {
  // Needs a living boss, which SpawnSpecialAttack has checked before it calls. Returns null when
  // the template yields no object, and the callers allow for that.
  Boss* boss = myBoss.get();
  kv::GameObject* object = world().instantiate(templateName, boss->projectileParent.get());
  if (object == nullptr) return nullptr;
  object->transform().set_local_position(position);
  // Ships accept a special attack by the tag of the boss's shots.
  object->set_tag(boss->projectileTag);
  lastPlaced_.push_back(object);
  return object;
}

void BossWeapon::SpawnSpecialAttack(ProjectilePosition& entry) {
  if (!isCross) lastPlaced_.clear();
  Boss* boss = myBoss.get();
  if (boss == nullptr || !boss->canShoot) return;
  const bool solo = IsSolo();
  // NOTE: a companion's own local position is relative to its main boss,
  // so its attacks are placed from its position among the shots.
  const glm::vec3 bossPosition = PositionAmongShots(*boss);
  // Only a Column asks for a relative x, and there the boss-based value replaces even a random
  // one. With the boss at 100 and a relative, non-random entry at 50, a Column stands at 150 but a
  // Circle at 50.
  auto x = [&](bool relative) {
    float value = entry.isRandom ? world().random().range(-entry.randomRange, entry.randomRange) : entry.position.x;
    if (relative && entry.isRelative) value = bossPosition.x + entry.position.x;
    return value;
  };
  auto scaled = [](kv::GameObject* o, glm::vec3 factor) {
    // Multiplies the template's own scale, so its size is kept and a factor of -1 only mirrors it.
    if (o != nullptr) o->transform().set_local_scale(o->transform().local_scale() * factor);
  };
  // The turn about the vertical axis through the weapon's position.
  auto turned = [&](kv::GameObject* o) {
    if (o == nullptr) return;
    kv::Transform& t = o->transform();
    const glm::vec3 pivot = transform().position();
    glm::vec3 p = t.position();
    // Half a turn about the vertical reflects x and z through the pivot and keeps y: with the
    // pivot at 10, an object at x 30 moves to -10. The rotation that follows turns the object
    // itself to match.
    t.set_position(glm::vec3(2.0f * pivot.x - p.x, p.y, 2.0f * pivot.z - p.z));
    TurnHalfAboutVertical(t);
  };
  std::vector<kv::GameObject*> placed;
  switch (entry.specialAttack) {
    case SpecialAttack::Column:
      placed.push_back(PlaceSpecial(specialAttackColumn, {x(true), 0.0f, 0.0f}));
      break;
    case SpecialAttack::Circle: {
      // Drawn once, so that in two-player mode both circles share the same random x.
      const float cx = x(false);
      placed.push_back(PlaceSpecial(specialAttackCircle, {cx, entry.position.y, 0.0f}));
      if (!solo) {
        kv::GameObject* second = PlaceSpecial(specialAttackCircle, {cx, -entry.position.y, 0.0f});
        scaled(second, {1.0f, -1.0f, 1.0f});
        placed.push_back(second);
      }
      break;
    }
    case SpecialAttack::CrossL:
      placed.push_back(PlaceSpecial(specialAttackCrossL, bossPosition));
      if (!solo) {
        kv::GameObject* second = PlaceSpecial(specialAttackCrossL, bossPosition);
        scaled(second, {-1.0f, -1.0f, 1.0f});
        placed.push_back(second);
      }
      break;
    case SpecialAttack::CrossR:
    case SpecialAttack::CrossM: {
      // CrossR has no template of its own: it is the CrossL template turned half round. CrossM
      // uses its own template with the same turn.
      const std::string& name = entry.specialAttack == SpecialAttack::CrossR ? specialAttackCrossL : specialAttackCrossM;
      kv::GameObject* first = PlaceSpecial(name, bossPosition);
      turned(first);
      placed.push_back(first);
      if (!solo) {
        kv::GameObject* second = PlaceSpecial(name, bossPosition);
        scaled(second, {-1.0f, -1.0f, 1.0f});
        turned(second);
        placed.push_back(second);
      }
      break;
    }
    case SpecialAttack::Cross:
      break;  // placed by the run as a CrossR and a CrossL
  }
  for (kv::GameObject* object : placed) {
    // Failed placements are left in the list as null and skipped here.
    if (object == nullptr) continue;
    if (auto* attack = object->get_component<BossSpecialAttack>()) {
      attack->SetSpeed(entry.specialSpeed);
      attack->myBoss = boss;
    }
  }
}
