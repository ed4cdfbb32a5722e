/*
 * Builds a headless match inside a kv::World and gives boss tests the means to fill, drive and
 * inspect it. Match wires up the mode, collider registry and roster in its constructor; a test
 * then either assembles a bare boss with AddBoss or brings in the game's content with
 * UseGameBosses. Time moves only through Step and Seconds, after which the test reads the counters
 * on TestMode or TestShip, or counts live projectiles. The content comes from one cached load that
 * the tests share.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bosses/Boss.h"
#include "bosses/BossContent.h"
#include "bosses/BossManager.h"
#include "bosses/BossMovement.h"
#include "bosses/BossTemplates.h"
#include "bosses/BossWeapon.h"
#include "core/ColliderManager.h"
#include "core/Damagable.h"
#include "core/EarthShake.h"
#include "core/FlashEffect.h"
#include "core/GameMode.h"
#include "core/GameModeManager.h"
#include "core/SlowMotion.h"
#include "engine/box_collider.h"
#include "engine/game_object.h"
#include "engine/sprite_mask.h"
#include "engine/sprite_renderer.h"
#include "engine/world.h"
#include "weapons/Projectile.h"
#include "weapons/ProjectileManager.h"

namespace boss_test {

// A game mode that records what the roster tells it.
class TestMode : public GameMode {
 public:
  // Tests set solo and info to choose what the roster is told; the two counters record what it
  // reports back.
  bool solo = false;
  int levelsDefeated = 0;
  int bossesDied = 0;
  BossModeInfo info;
  bool IsSolo() override { return solo; }
  BossModeInfo ModeInfo() const override { return info; }
  void LevelDefeated() override { ++levelsDefeated; }
  void BossDied(Boss*) override { ++bossesDied; }
};

// A ship stand-in that counts the special attacks that reached it.
class TestShip : public Damagable {
 public:
  int specialHits = 0;
  // Declaring this override hides the base class's other GetHit overloads, so the using line below
  // is needed to keep them callable on a TestShip.
  void GetHit(BossSpecialAttack*) override { ++specialHits; }
  using Damagable::GetHit;
};

// Serves both as the template's key in the world and as the name of the objects made from it.
inline constexpr const char* kShot = "Test Shot";

// A headless match: mode, registry, roster and a plain shot template, at a
// fixed frame time.
struct Match {
  kv::World world;
  // Must stay declared after world: members are built in order and destroyed in reverse, so the
  // scope opens on a live world and closes before it goes.
  kv::World::Scope scope{world};
  TestMode* mode = nullptr;
  ColliderManager* colliders = nullptr;
  BossManager* roster = nullptr;
  kv::GameObject* arena = nullptr;
  float dt = 1.0f / 60.0f;

  Match() {
    arena = world.create_object("Arena");
    auto* modes = world.create_object("Modes", arena)->add_component<GameModeManager>();
    mode = world.create_object("Mode", arena)->add_component<TestMode>();
    modes->currentGameMode = mode;
    colliders = world.create_object("Colliders", arena)->add_component<ColliderManager>();
    roster = world.create_object("Roster", arena)->add_component<BossManager>();
    world.register_template(kShot, [](kv::World& w, kv::GameObject* parent) {
      kv::GameObject* o = w.create_object(kShot, parent);
      o->add_component<kv::BoxCollider>()->set_size({10, 10});
      auto* p = o->add_component<Projectile>();
      p->speed = 300;
      p->deleteOnHit = true;
      return o;
    });
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.step(dt);
  }
  // Adding 0.5 rounds to the nearest frame, so a quotient just under a whole number loses no
  // frame: 30 s gives 1800 frames, and 0.01 s (0.6 of a frame) still gives one.
  void Seconds(float s) { Step(static_cast<int>(s / dt + 0.5f)); }

  // A boss with one weapon per list of sequences, registered as current.
  Boss* AddBoss(std::vector<std::vector<ShootingSequence>> weapons = {}, float health = 100, int cracks = 3) {
    kv::GameObject* o = world.create_object("Boss", arena);
    o->set_tag("Boss");
    auto* boss = o->add_component<Boss>();
    boss->health = health;
    // The same string PlayerShot puts on its shots; change the two together.
    boss->opponentTags = {"Projectile_Player_R"};
    boss->projectileTag = "Projectile_Boss";
    boss->projectileParent = arena;
    boss->bossMovement = o->add_component<BossMovement>();
    o->add_component<kv::BoxCollider>()->set_size({100, 100});
    kv::GameObject* flashObject = world.create_object("Flash", o);
    auto* flashSprite = flashObject->add_component<kv::SpriteRenderer>();
    auto* flash = o->add_component<FlashEffect>();
    flash->flashSprites.emplace_back(flashSprite);
    boss->flashEffect = flash;
    kv::GameObject* mask = world.create_object("Cracks", o);
    boss->cracksSpriteMask = mask->add_component<kv::SpriteMask>();
    for (int i = 0; i < cracks; ++i) boss->cracks.push_back("crack" + std::to_string(i));
    // Makes two groups of two overlays, named Fire10, Fire11, Fire20 and Fire21, inactive from the
    // start.
    for (int g = 1; g <= 2; ++g)
      for (int i = 0; i < 2; ++i) {
        kv::GameObject* fire = world.create_object("Fire" + std::to_string(g) + std::to_string(i), o);
        fire->set_active(false);
        (g == 1 ? boss->fireGroup1 : boss->fireGroup2).emplace_back(fire);
      }
    // A weapon and its variant share an index, so weapons[i] of the argument ends up as
    // boss->weapons[i]. The default empty list leaves the boss unarmed.
    for (auto& sequences : weapons) {
      auto* weapon = world.create_object("Weapon", o)->add_component<BossWeapon>();
      weapon->myBoss = boss;
      weapon->projectileTemplate = kShot;
      weapon->shootingSequences = sequences;
      Boss::BossWeaponVariant v;
      v.bossWeapon = weapon;
      boss->weapons.push_back(v);
    }
    // SpawnBoss is not used here, so the collider and the roster entry it would register are added
    // by hand.
    colliders->AddCollider(o->get_component<kv::BoxCollider>());
    roster->currentBosses.emplace_back(boss);
    return boss;
  }

  // Owner is not checked, so player shots count too. Shots already marked for destruction are
  // skipped though the world still lists them.
  int Shots() const {
    int n = 0;
    for (const auto& o : world.objects())
      if (!o->is_destroying() && o->get_component<Projectile>() != nullptr) ++n;
    return n;
  }
  // Take a new list after stepping the world, since a shot in an old one may be gone by then.
  std::vector<Projectile*> ShotList() const {
    std::vector<Projectile*> out;
    for (const auto& o : world.objects())
      if (auto* p = o->get_component<Projectile>(); p != nullptr && !o->is_destroying()) out.push_back(p);
    return out;
  }
};

inline ShootingSequence Sequence(std::vector<ProjectilePosition> entries, float wait = 1.0f,
                                 ProjectileMovement movement = ProjectileMovement::Forward) {
  ShootingSequence s;
  s.projectileMovement = movement;
  s.waitTime = wait;
  s.projectiles = std::move(entries);
  return s;
}

inline ProjectilePosition At(float x, float y) {
  ProjectilePosition p;
  p.position = {x, y, 0};
  return p;
}

// A player shot that hits the boss for `damage`.
inline Projectile* PlayerShot(Match& m, float damage, ProjectileEffect effect = ProjectileEffect::Normal) {
  // No collider is added, because tests pass the returned shot straight to GetHit instead of
  // flying it into the boss.
  kv::GameObject* o = m.world.create_object("Shot", m.arena);
  o->set_tag("Projectile_Player_R");
  auto* p = o->add_component<Projectile>();
  p->damage = damage;
  p->deleteOnHit = true;
  p->projectileEffect = effect;
  return p;
}

// The game's own boss content under data/, read once for the whole program.
inline const BossContent& GameContent() {
  // A failed load is reported only in the test that asks first; later callers get the same empty
  // content without the message. ADD_FAILURE is used because ASSERT macros need a function that
  // returns void.
  static const BossContent content = [] {
    std::string error;
    auto c = BossContent::Load(KORVANE_DATA_DIR, &error);
    if (!c) ADD_FAILURE() << error;
    return c.value_or(BossContent{});
  }();
  return content;
}

// What a match of the game's real bosses needs beside the roster: slow
// motion, the screen shake, the shot list, the boss templates.
inline void UseGameBosses(Match& m) {
  // Call this before the first spawn, since it registers the boss templates and fills the roster
  // that spawning draws on.
  m.world.create_object("Effects", m.arena)->add_component<SlowMotion>();
  m.world.create_object("Shake", m.arena)->add_component<EarthShake>();
  m.world.create_object("Shots", m.arena)->add_component<ProjectileManager>();
  RegisterBossTemplates(m.world, GameContent());
  FillRoster(*m.roster, GameContent());
}

}  // namespace boss_test
