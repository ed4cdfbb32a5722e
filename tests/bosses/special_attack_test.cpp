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
    o->add_component<kv::BoxCollider>()->size = {400, 400};
    o->add_component<kv::Animator>();
    attack = o->add_component<BossSpecialAttack>();
    attack->explosionDelay = delay;
    attack->myBoss = boss;
    for (int g = 0; g < groups; ++g) {
      kv::GameObject* b = m.world.create_object("Blast", o);
      b->add_component<kv::SpriteRenderer>()->set_enabled(false);
      auto* e = b->add_component<Explosion>();
      for (int f = 0; f < 8; ++f) e->explosionSprites.push_back({"explosion", f});
      e->explosionSpeed = 0.8f;
      blasts.push_back(e);
      attack->explosions.push_back({{e}});
    }
    m.Step();
  }
  TestShip* Ship(glm::vec2 at) {
    kv::GameObject* o = m.world.create_object("Player Red", m.arena);
    o->set_tag("Player");
    o->transform().set_local_position(glm::vec3(at, 0));
    o->add_component<kv::BoxCollider>()->size = {100, 80};
    auto* ship = o->add_component<TestShip>();
    ship->opponentTags = {"Projectile_Boss"};
    m.colliders->AddCollider(o->get_component<kv::BoxCollider>());
    return ship;
  }
  bool Showing(int g) const { return blasts[static_cast<std::size_t>(g)]->spriteRenderer != nullptr &&
                                     blasts[static_cast<std::size_t>(g)]->spriteRenderer->enabled(); }
};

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
  TestShip* outside = Ship({600, 0});
  attack->Explode();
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

  void SetUp() override {
    std::vector<ShootingSequence> shot = {Sequence({At(0, -60)}, 0.3f)};
    main = m.AddBoss({shot, shot, shot}, 300);
    nine = main->game_object().add_component<Boss9>();
    nine->myBoss = main;
    main->bossBehaviour = nine;
    nine->weapon1Companion = main->weapons[1];
    nine->weapon0Companion = main->weapons[2];
    main->weapons.resize(1);
    for (int i = 0; i < 2; ++i) {
      Boss* c = m.AddBoss({shot}, 90);
      m.roster->currentBosses.pop_back();  // companions are not current bosses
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
    m.mode->bossHealthModifier = 1.8f;
    main->Spawn();
    m.Step();
  }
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
  main->StartShooting();
  EXPECT_TRUE(c1->canShoot && c2->canShoot);
  m.Seconds(1.5f);
  EXPECT_GT(c1->currentProjectileID, 0);  // companions fire their own cycles
}

TEST_F(Nine, EachFallenCompanionAddsExactlyOneVariant) {
  main->StartShooting();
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
  main->GetHit(PlayerShot(m, 1000));
  EXPECT_EQ(main->weapons.size(), 1u);
  EXPECT_FALSE(c1->canShoot);
  EXPECT_FALSE(c2->canShoot);
  EXPECT_FALSE(Registered(c1));
  EXPECT_FALSE(Registered(c2));
  EXPECT_EQ(m.mode->levelsDefeated, 1);
}

}  // namespace
