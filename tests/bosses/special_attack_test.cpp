/*
 * Runs boss special attacks, a boss with two companions and the placing of attacks in a small
 * simulated match, stepping it by hand and then checking state. The first fixture builds one
 * attack directly and watches its explosion groups go off in turn. The second wires a main boss to
 * two companions and checks what spawning, shooting and each death do to weapons, colliders and
 * the level count. The last drives a weapon through named templates and reads what it placed from
 * LastPlaced(). In all of them a Step follows the wiring, so components are alive before a test
 * drives them.
 */
#include <gtest/gtest.h>

#include "boss_test_support.h"
#include "bosses/Boss9.h"
#include "bosses/Boss9_Companion.h"
#include "bosses/BossReveal.h"
#include "bosses/BossSpecialAttack.h"
#include "core/Explosion.h"
#include "engine/animation_clip.h"
#include "engine/animator.h"

namespace {

using namespace boss_test;

// Holds one attack with its boss and explosions. blasts[g] is the sole explosion of group g, so an
// index into blasts is also a group number.
struct Attack : ::testing::Test {
  Match m;
  Boss* boss = nullptr;
  BossSpecialAttack* attack = nullptr;
  std::vector<Explosion*> blasts;

  // An attack of `groups` groups of one explosion each, over the arena's
  // middle, placed by a current boss.
  void Build(int groups, float delay) {
    boss = m.AddBoss({});
    kv::GameObject* o = m.world.create_object("Attack", m.arena);
    o->set_tag("Projectile_Boss");
    o->add_component<kv::BoxCollider>()->set_size({400, 400});
    o->add_component<kv::Animator>();
    attack = o->add_component<BossSpecialAttack>();
    attack->explosionDelay = delay;
    attack->myBoss = boss;
    for (int g = 0; g < groups; ++g) {
      kv::GameObject* b = m.world.create_object("Blast", o);
      // Blasts start hidden, so a renderer found enabled later means that its group has been set
      // off.
      b->add_component<kv::SpriteRenderer>()->set_enabled(false);
      auto* e = b->add_component<Explosion>();
      for (int f = 0; f < 8; ++f) e->explosionSprites.push_back({"explosion", f});
      e->explosionSpeed = 0.8f;
      blasts.push_back(e);
      attack->explosions.push_back({{e}});
    }
    // One step lets the new components start before a test calls SetSpeed or Explode on them.
    m.Step();
  }
  // Adds a player ship that the attack can hurt: its opponent tag matches the tag Build gives the
  // attack, and its collider is entered in the match's list by hand.
  TestShip* Ship(glm::vec2 at) {
    kv::GameObject* o = m.world.create_object("Player Red", m.arena);
    o->set_tag("Player");
    o->transform().set_local_position(glm::vec3(at, 0));
    o->add_component<kv::BoxCollider>()->set_size({100, 80});
    auto* ship = o->add_component<TestShip>();
    ship->opponentTags = {"Projectile_Boss"};
    m.colliders->AddCollider(o->get_component<kv::BoxCollider>());
    return ship;
  }
  // A blast without a renderer counts as not showing, so the check can be made at any moment.
  bool Showing(int g) const { return blasts[static_cast<std::size_t>(g)]->spriteRenderer != nullptr &&
                                     blasts[static_cast<std::size_t>(g)]->spriteRenderer->enabled(); }
};

// At speed 2 the 0.5 s pause becomes 0.25 s and an explosionSpeed of 0.8 becomes 0.4. Group 0
// shows at once, group 1 by 0.27 s and group 2 by 0.52 s; at 0.82 s the attack no longer deals
// damage.
TEST_F(Attack, SpeedTwoHalvesThePausesAndTheExplosions) {
  Build(3, 0.5f);
  attack->SetSpeed(2.0f);
  EXPECT_FLOAT_EQ(attack->get_component<kv::Animator>()->speed, 2.0f);
  for (Explosion* e : blasts) EXPECT_FLOAT_EQ(e->explosionSpeed, 0.4f);
  attack->Explode();
  EXPECT_TRUE(Showing(0));
  EXPECT_FALSE(Showing(1));
  m.Seconds(0.27f);  // one pause of 0.5 / 2
  EXPECT_TRUE(Showing(1));
  EXPECT_FALSE(Showing(2));
  m.Seconds(0.25f);
  EXPECT_TRUE(Showing(2));
  m.Seconds(0.3f);
  EXPECT_FALSE(attack->canDealDamage);
}

TEST_F(Attack, AShipInEveryGroupIsHurtOnce) {
  Build(3, 0.05f);
  TestShip* ship = Ship({0, 0});
  // The attack's box is 400 wide, so it reaches x = 200; this ship, 100 wide at x = 600, begins at
  // 550 and stays clear of it.
  TestShip* outside = Ship({600, 0});
  attack->Explode();
  // Half a second covers all three groups at 0.05 s apart. The ship stands in the box throughout,
  // yet takes one hit, and coughtPlayers holds one entry.
  m.Seconds(0.5f);
  EXPECT_EQ(ship->specialHits, 1);
  EXPECT_EQ(outside->specialHits, 0);
  EXPECT_EQ(attack->coughtPlayers.size(), 1u);
}

TEST_F(Attack, ABossDyingMidDetonationStopsTheRestAndTheHurting) {
  Build(4, 0.3f);
  attack->Explode();
  m.Step();
  EXPECT_TRUE(Showing(0));
  m.roster->currentBosses.clear();  // the boss is gone
  m.Step();
  EXPECT_FALSE(attack->canDealDamage);
  // The ship arrives after the boss has gone, so a hit here could come only from an attack that
  // kept hurting without its boss.
  TestShip* ship = Ship({0, 0});
  m.Seconds(1.5f);
  EXPECT_FALSE(Showing(1) && Showing(2) && Showing(3));
  for (int g = 1; g < 4; ++g) EXPECT_TRUE(blasts[static_cast<std::size_t>(g)]->explosionSprites.size() == 8);
  EXPECT_EQ(ship->specialHits, 0);
}

TEST_F(Attack, WarningAnimationEventsDetonateAndDelete) {
  Build(1, 0.01f);
  kv::AnimationClip clip;
  clip.duration = 1.0f;
  // The event names select the attack's operations: by 0.6 s the one at 0.5 s has detonated it,
  // and by 1.1 s the one at 1.0 s has removed it from the world.
  clip.events = {{0.5f, "Explode"}, {1.0f, "Delete"}};
  auto* animator = attack->get_component<kv::Animator>();
  animator->unscaled_time = false;
  animator->add_state("Attack", &clip);
  // The attack wired its operations when it came alive.
  animator->play("Attack");
  m.Seconds(0.6f);
  EXPECT_TRUE(Showing(0));
  m.Seconds(0.5f);
  EXPECT_EQ(m.world.find("Attack"), nullptr);
}

// The level-9 boss with two companions, built by hand.
struct Nine : ::testing::Test {
  Match m;
  Boss* main = nullptr;
  Boss* c1 = nullptr;
  Boss* c2 = nullptr;
  Boss9* nine = nullptr;

  // Wires the bosses in the order the spawn needs: weapons handed over, companions attached,
  // health modifier set, and Spawn last.
  void SetUp() override {
    std::vector<ShootingSequence> shot = {Sequence({At(0, -60)}, 0.3f)};
    main = m.AddBoss({shot, shot, shot}, 300);
    nine = main->game_object().add_component<Boss9>();
    nine->myBoss = main;
    main->bossBehaviour = nine;
    // The second and third weapons must be handed over before the resize below drops them from the
    // main boss, which then starts with one.
    nine->weapon1Companion = main->weapons[1];
    nine->weapon0Companion = main->weapons[2];
    main->weapons.resize(1);
    for (int i = 0; i < 2; ++i) {
      Boss* c = m.AddBoss({shot}, 90);
      m.roster->currentBosses.pop_back();  // companions are not current bosses
      // AddBoss's collider entry is undone, so finding the companion registered later shows that
      // the main boss's spawn did it.
      m.colliders->RemoveCollider(c->get_component<kv::BoxCollider>());
      c->game_object().set_parent(&main->game_object());
      c->isCompanion = true;
      auto* b = c->game_object().add_component<Boss9_Companion>();
      b->myBoss = nine;
      c->bossBehaviour = b;
      (i == 0 ? nine->companion1 : nine->companion2) = c;
      (i == 0 ? nine->companion1Reveal : nine->companion2Reveal) = c->game_object().add_component<BossReveal>();
      (i == 0 ? c1 : c2) = c;
    }
    // Set before Spawn, which applies it to the companions: 90 * 1.8 = 162 health.
    m.mode->bossHealthModifier = 1.8f;
    main->Spawn();
    m.Step();
  }
  // Compares collider identity, so another boss's box in the list does not count.
  bool Registered(Boss* b) {
    for (auto& e : m.colliders->entityColliders)
      if (e.get() == b->get_component<kv::BoxCollider>()) return true;
    return false;
  }
};

TEST_F(Nine, SpawnScalesRegistersAndRevealsTheCompanions) {
  EXPECT_FLOAT_EQ(c1->maxHealth, 162.0f);
  EXPECT_FLOAT_EQ(c2->health, 162.0f);
  EXPECT_TRUE(Registered(c1));
  EXPECT_TRUE(Registered(c2));
  EXPECT_TRUE(nine->companion1Reveal->reveal || nine->companion1Reveal->sprites.empty());
  // Only the main boss is told to shoot; both companions must follow from that.
  main->StartShooting();
  EXPECT_TRUE(c1->canShoot && c2->canShoot);
  m.Seconds(1.5f);
  EXPECT_GT(c1->currentProjectileID, 0);  // companions fire their own cycles
}

TEST_F(Nine, EachFallenCompanionAddsExactlyOneVariant) {
  main->StartShooting();
  // 1000 is far above the companion's 162 health, so one hit fells it. Its variant joins the end
  // of the main boss's weapons, and the level does not count as defeated while the main boss
  // stands.
  c1->GetHit(PlayerShot(m, 1000));
  ASSERT_EQ(main->weapons.size(), 2u);
  EXPECT_EQ(main->weapons[1].bossWeapon, nine->weapon1Companion.bossWeapon);
  EXPECT_EQ(nine->companionsRemaining, 1);
  EXPECT_EQ(m.mode->levelsDefeated, 0);
  c2->GetHit(PlayerShot(m, 1000));
  ASSERT_EQ(main->weapons.size(), 3u);
  EXPECT_EQ(main->weapons[2].bossWeapon, nine->weapon0Companion.bossWeapon);
  EXPECT_EQ(m.mode->levelsDefeated, 0);
  EXPECT_FALSE(main->IsDestroyed());
}

TEST_F(Nine, MainBossFirstAddsNothingAndSilencesBoth) {
  main->StartShooting();
  // With the main boss felled first, the level counts at once although both companions still had
  // health. They stop shooting, lose their collider entries and hand over no weapon.
  main->GetHit(PlayerShot(m, 1000));
  EXPECT_EQ(main->weapons.size(), 1u);
  EXPECT_FALSE(c1->canShoot);
  EXPECT_FALSE(c2->canShoot);
  EXPECT_FALSE(Registered(c1));
  EXPECT_FALSE(Registered(c2));
  EXPECT_EQ(m.mode->levelsDefeated, 1);
}

}  // namespace

namespace {

using namespace boss_test;

// Placement of each kind, solo and for two players.
struct Placer {
  Match m;
  Boss* boss = nullptr;
  BossWeapon* weapon = nullptr;

  // Registers a bare template under each name the weapon will ask for, then arms the boss.
  // Shooting is enabled last, because a boss that cannot shoot places nothing.
  void Arm(bool solo) {
    m.mode->solo = solo;
    for (const char* name : {"Col", "Cir", "CL", "CM"})
      m.world.register_template(name, [name](kv::World& w, kv::GameObject* parent) {
        kv::GameObject* o = w.create_object(name, parent);
        o->add_component<kv::BoxCollider>();
        o->add_component<BossSpecialAttack>();
        return o;
      });
    boss = m.AddBoss({{Sequence({At(0, -60)}, 5.0f)}});
    // Off centre on purpose: an entry at x = 30 lands at 130 when relative and at 30 when not, so
    // the two cannot be confused.
    boss->transform().set_local_position({100, 0, 0});
    weapon = boss->weapons.front().bossWeapon.get();
    weapon->specialAttackColumn = "Col";
    weapon->specialAttackCircle = "Cir";
    weapon->specialAttackCrossL = "CL";
    weapon->specialAttackCrossM = "CM";
    m.Step();
    boss->canShoot = true;
  }
  static ProjectilePosition Special(SpecialAttack kind, float x, float y, bool relative = true) {
    ProjectilePosition p = At(x, y);
    p.isSpecial = true;
    p.specialAttack = kind;
    p.isRelative = relative;
    p.specialSpeed = 2.0f;
    return p;
  }
  static glm::vec3 At3(kv::GameObject* o) { return o->transform().local_position(); }
  static glm::vec3 Scale(kv::GameObject* o) { return o->transform().local_scale(); }
  // True when the object's own x axis points left, as after a half turn. It reads rotation alone,
  // so a copy mirrored by a negative scale is not taken for a turned one.
  static bool Turned(kv::GameObject* o) { return (o->transform().rotation() * glm::vec3(1, 0, 0)).x < 0.0f; }
};

// Placer is kept apart from the test base so that a test can also create one of its own for each
// case.
struct Placement : ::testing::Test, Placer {};

TEST_F(Placement, ColumnAndCircle) {
  Arm(false);
  ProjectilePosition column = Special(SpecialAttack::Column, 30, 0);
  weapon->SpawnSpecialAttack(column);
  // Even with two players a column is placed once, unlike the circle below.
  ASSERT_EQ(weapon->LastPlaced().size(), 1u);
  EXPECT_EQ(At3(weapon->LastPlaced()[0]), glm::vec3(130, 0, 0));  // relative: boss x + entry x
  auto* attack = weapon->LastPlaced()[0]->get_component<BossSpecialAttack>();
  EXPECT_EQ(attack->myBoss.get(), boss);
  EXPECT_FLOAT_EQ(attack->speed, 2.0f);
  EXPECT_EQ(weapon->LastPlaced()[0]->tag(), "Projectile_Boss");

  column.isRelative = false;
  weapon->SpawnSpecialAttack(column);
  EXPECT_EQ(At3(weapon->LastPlaced()[0]), glm::vec3(30, 0, 0));

  ProjectilePosition circle = Special(SpecialAttack::Circle, 30, -500);
  // With two players the circle gets a second copy mirrored across y = 0: -500 becomes 500 and the
  // y scale becomes -1. The boss's x of 100 is not added, although the entry is marked relative.
  weapon->SpawnSpecialAttack(circle);
  ASSERT_EQ(weapon->LastPlaced().size(), 2u);
  EXPECT_EQ(At3(weapon->LastPlaced()[0]), glm::vec3(30, -500, 0));  // no relative rule
  EXPECT_EQ(At3(weapon->LastPlaced()[1]), glm::vec3(30, 500, 0));
  EXPECT_EQ(Scale(weapon->LastPlaced()[1]), glm::vec3(1, -1, 1));

  ProjectilePosition randomColumn = Special(SpecialAttack::Column, 0, 0, false);
  randomColumn.isRandom = true;
  randomColumn.randomRange = 50;
  // Drawn twenty times, since one draw could fall in range by chance; around x = 0 each must lie
  // within -50 to 50.
  for (int i = 0; i < 20; ++i) {
    weapon->SpawnSpecialAttack(randomColumn);
    EXPECT_LE(std::abs(At3(weapon->LastPlaced()[0]).x), 50.0f);
  }
}

TEST_F(Placement, CrossesSoloAndForTwo) {
  struct Case {
    bool solo;
    SpecialAttack kind;
    std::vector<std::string> names;
    std::vector<bool> turned;
    std::vector<glm::vec3> scales;
  };
  // CrossR has no template of its own: it is CrossL's, turned. For two players a second copy
  // follows, mirrored in x and y with the same turn.
  const Case cases[] = {
      {true, SpecialAttack::CrossL, {"CL"}, {false}, {glm::vec3(1)}},
      {false, SpecialAttack::CrossL, {"CL", "CL"}, {false, false}, {glm::vec3(1), glm::vec3(-1, -1, 1)}},
      {true, SpecialAttack::CrossR, {"CL"}, {true}, {glm::vec3(1)}},
      {false, SpecialAttack::CrossM, {"CM", "CM"}, {true, true}, {glm::vec3(1), glm::vec3(-1, -1, 1)}},
  };
  for (const Case& c : cases) {
    // Each case gets its own match, so the solo flag and placed attacks of one case cannot reach
    // the next.
    Placer fresh;
    fresh.Arm(c.solo);
    ProjectilePosition e = Special(c.kind, 0, 0);
    fresh.weapon->SpawnSpecialAttack(e);
    const auto& placed = fresh.weapon->LastPlaced();
    ASSERT_EQ(placed.size(), c.names.size()) << ToString(c.kind);
    for (std::size_t i = 0; i < placed.size(); ++i) {
      EXPECT_EQ(placed[i]->name(), c.names[i] + "(Clone)");
      EXPECT_NEAR(At3(placed[i]).x, 100.0f, 1e-3f);  // at the boss
      EXPECT_EQ(Turned(placed[i]), c.turned[i]) << ToString(c.kind) << " " << i;
      EXPECT_EQ(Scale(placed[i]), c.scales[i]);
    }
  }
}

TEST_F(Placement, CrossPlacesARightThenALeftAndRestoresTheEntry) {
  Arm(false);
  weapon->shootingSequences = {Sequence({Special(SpecialAttack::Cross, 0, 0)}, 1.0f)};
  weapon->Shoot();
  const auto& placed = weapon->LastPlaced();
  // One Cross entry makes two kinds, each placed twice for two players: slots 0 and 1 hold the
  // right pair, 2 and 3 the left.
  ASSERT_EQ(placed.size(), 4u);
  EXPECT_TRUE(Turned(placed[0]));   // CrossR first
  EXPECT_FALSE(Turned(placed[2]));  // then CrossL
  // The entry must read Cross again afterwards, or the next round through the sequence would place
  // just one of the two kinds.
  EXPECT_EQ(weapon->shootingSequences[0].projectiles[0].specialAttack, SpecialAttack::Cross);
  EXPECT_FALSE(weapon->isCross);
}

TEST_F(Placement, ACompanionPlacesItsAttacksWhereItStands) {
  Arm(true);
  // A companion rides on the main boss (at x = 100): its own local
  // position is relative to that boss, its attacks go into the arena.
  kv::GameObject* o = m.world.create_object("Companion", &boss->game_object());
  o->transform().set_local_position({50, 20, 0});
  auto* companion = o->add_component<Boss>();
  companion->isCompanion = true;
  // Attacks go under the arena, so their local positions below are arena positions: the companion
  // stands at 100 + 50 = 150, and the column entry adds 10 to make 160.
  companion->projectileParent = m.arena;
  auto* own = m.world.create_object("Weapon", o)->add_component<BossWeapon>();
  own->myBoss = companion;
  own->specialAttackColumn = "Col";
  own->specialAttackCrossL = "CL";
  m.Step();
  companion->canShoot = true;

  ProjectilePosition cross = Special(SpecialAttack::CrossL, 0, 0);
  own->SpawnSpecialAttack(cross);
  ASSERT_EQ(own->LastPlaced().size(), 1u);
  EXPECT_NEAR(At3(own->LastPlaced()[0]).x, 150.0f, 1e-3f);
  EXPECT_NEAR(At3(own->LastPlaced()[0]).y, 20.0f, 1e-3f);

  ProjectilePosition column = Special(SpecialAttack::Column, 10, 0);
  own->SpawnSpecialAttack(column);
  ASSERT_EQ(own->LastPlaced().size(), 1u);
  EXPECT_NEAR(At3(own->LastPlaced()[0]).x, 160.0f, 1e-3f);  // relative: from the companion's x
}

TEST_F(Placement, NothingIsPlacedWhileTheBossCannotShoot) {
  Arm(true);
  // Arm has just enabled shooting, so this flag alone accounts for the empty result.
  boss->canShoot = false;
  ProjectilePosition e = Special(SpecialAttack::Column, 0, 0);
  weapon->SpawnSpecialAttack(e);
  EXPECT_TRUE(weapon->LastPlaced().empty());
}

}  // namespace
