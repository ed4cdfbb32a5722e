/*
 * Tests how BossManager spawns, scales, pays for and removes bosses, and how BossRandom puts
 * together weapons and a body. The fixture replaces the game's content with three plain templates
 * and catches ticket payments in a vector, so results can be worked out by hand. A test sets the
 * mode's info and health modifier first, because both are read from the mode, then spawns, strikes
 * with PlayerShot and reads the roster's lists, the payments and the last ticket burst. Tests that
 * need other settings build a second Match.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <set>
#include <tuple>

#include "boss_test_support.h"
#include "bosses/BossContent.h"
#include "bosses/BossRandom.h"
#include "bosses/BossReveal.h"
#include "core/TicketSink.h"
#include "engine/device_service.h"
#include "engine/particle_emitter.h"

namespace {

using namespace boss_test;

// The ticket manager's place: records every payment.
class TicketRecorder : public kv::Component, public TicketSink {
 public:
  // Points at the fixture's vector and does not own it. It is set after the component is created,
  // and must be set before the first payment because AddTicket does not check it.
  std::vector<std::pair<int, bool>>* paid = nullptr;
  void AddTicket(int amount, bool weekly) override { paid->emplace_back(amount, weekly); }

 protected:
  // Registers this component as the TicketSink, which is how the roster's payments arrive here.
  void awake() override { Services::Provide<TicketSink>(*this, *this); }
};

// A roster with plain templates: "T1" and "T2" (ids 1 and 2) and a random boss.
struct Roster : ::testing::Test {
  Match m;
  // Members and not locals of SetUp, because the roster's variants keep their addresses.
  BossDef one, two, randomDef;
  std::vector<std::pair<int, bool>> paid;
  // Bound to the mode's own info, so assigning to it changes what the roster sees. It must be
  // declared after m, whose constructor creates the mode.
  BossModeInfo& info = m.mode->info;

  void SetUp() override {
    one.id = 1;
    two.id = 2;
    randomDef.id = 100;
    for (auto [name, id, health] : {std::tuple{"T1", 1, 100.0f}, std::tuple{"T2", 2, 50.0f}, std::tuple{"TR", 100, 100.0f}}) {
      // Plain copies, since a lambda cannot capture structured bindings before C++20. They are
      // captured by value because the template runs long after this loop has ended.
      const std::string n = name;
      const int bossId = id;
      const float h = health;
      m.world.register_template(n, [n, bossId, h](kv::World& w, kv::GameObject* parent) {
        kv::GameObject* o = w.create_object(n, parent);
        auto* b = o->add_component<Boss>();
        b->id = bossId;
        b->health = h;
        o->add_component<kv::BoxCollider>()->set_size({50, 50});
        o->add_component<BossReveal>();
        // Only the random boss gets a pool of eight weapons, from which a spawn takes three to
        // five.
        if (n == "TR") {
          auto* r = o->add_component<BossRandom>();
          r->myBoss = b;
          kv::GameObject* weapons = w.create_object("Weapons", o);
          for (int i = 0; i < 8; ++i) w.create_object("W", weapons)->add_component<BossWeapon>()->myBoss = b;
          r->weaponsParent = weapons;
        }
        return o;
      });
    }
    // The two numbers at the end are the tickets for a normal and a hard win. T1 is a single boss
    // worth 3 or 6; T2 is a double boss worth 4 or 8.
    BossManager::BossVariant a{&one, false, "T1", {UpgradeType::Size}, 3, 6};
    BossManager::BossVariant b{&two, true, "T2", {}, 4, 8};
    m.roster->bosses = {a, b};
    m.roster->dailyBosses = {a, b};
    m.roster->randomBoss = {&randomDef, false, "TR", {}, 1, 1};
    m.roster->ticketParticle = m.world.create_object("Tickets", m.arena)->add_component<kv::ParticleEmitter>();
    m.world.create_object("Tickets")->add_component<TicketRecorder>()->paid = &paid;
  }
  // at() throws on a bad index, so a boss that did not spawn fails the test instead of reading
  // past the end.
  Boss* Current(std::size_t i) { return m.roster->currentBosses.at(i).get(); }
};

TEST_F(Roster, SpawnScalesPlacesTagsAndRegisters) {
  m.mode->bossHealthModifier = 1.8f;
  m.roster->SpawnBoss(1);
  ASSERT_EQ(m.roster->currentBosses.size(), 1u);
  Boss* b = Current(0);
  // The template's 100 times the modifier of 1.8.
  EXPECT_FLOAT_EQ(b->health, 180.0f);
  EXPECT_FLOAT_EQ(b->maxHealth, 180.0f);
  EXPECT_EQ(b->game_object().tag(), "Boss");
  EXPECT_EQ(b->game_object().parent(), &m.roster->game_object());
  EXPECT_EQ(b->game_object().sibling_index(), 0);
  EXPECT_EQ(m.colliders->entityColliders.size(), 1u);
  EXPECT_TRUE(b->get_component<BossReveal>()->reveal);
  EXPECT_FALSE(b->canShoot);  // fire waits for the mode
  // Lets the boss's own frame code run; the maximum must stay at 180 and not be scaled a second
  // time to 324.
  m.Step();
  EXPECT_FLOAT_EQ(b->maxHealth, 180.0f);
  EXPECT_EQ(m.roster->currentBoss, 0);
}

TEST_F(Roster, LevelBeyondTheRosterSpawnsNothing) {
  // Level 3 is index 2, one past the two entries. The index is still stored even though nothing
  // spawns.
  m.roster->SpawnBoss(3);
  EXPECT_TRUE(m.roster->currentBosses.empty());
  EXPECT_EQ(m.roster->currentBoss, 2);
}

TEST_F(Roster, DoubleBossPaysOnceWhenTheSecondDies) {
  info.kind = BossModeInfo::Kind::BossFight;
  info.isHard = true;
  m.roster->SpawnBoss(2);
  ASSERT_EQ(m.roster->currentBosses.size(), 2u);
  Boss* first = Current(0);
  Boss* second = Current(1);
  // The pair stands at opposite points about the centre, and only the first has useExplode1 set.
  EXPECT_EQ(first->transform().local_position(), glm::vec3(-100, -100, 0));
  EXPECT_EQ(second->transform().local_position(), glm::vec3(100, 100, 0));
  EXPECT_TRUE(first->useExplode1);
  EXPECT_FALSE(second->useExplode1);
  m.Step();
  first->GetHit(PlayerShot(m, 100));
  EXPECT_TRUE(paid.empty());
  EXPECT_EQ(m.mode->levelsDefeated, 0);
  second->GetHit(PlayerShot(m, 100));
  ASSERT_EQ(paid.size(), 1u);
  // T2's hard reward of 8, paid once for the pair and marked weekly. The mode still hears of both
  // deaths but of one defeated level.
  EXPECT_EQ(paid[0], std::make_pair(8, true));
  EXPECT_EQ(m.mode->levelsDefeated, 1);
  EXPECT_EQ(m.mode->bossesDied, 2);
  EXPECT_EQ(m.roster->LastTicketBurst().cycles, 8);
}

TEST_F(Roster, TicketsByModeAndDifficulty) {
  struct Case {
    BossModeInfo info;
    bool companion;
    int tickets;
  };
  using K = BossModeInfo::Kind;
  // In BossFight the entry's 3 becomes 6 when hard, while OnlineBossFight stays at 3. Endless goes
  // by level instead: on normal, level 5 pays 1 and level 6 pays 2; on hard, level 3 pays 1 and
  // level 5 already pays 2. A daily boss pays 15, but its companion nothing.
  const Case cases[] = {
      {{K::BossFight, false, false, 1, false}, false, 3},
      {{K::BossFight, true, false, 1, false}, false, 6},
      {{K::BossFight, true, true, 1, false}, false, 0},   // a partner waits for the last chance
      {{K::OnlineBossFight, true, false, 1, false}, false, 3},
      {{K::Endless, false, false, 5, false}, false, 1},
      {{K::Endless, true, false, 5, false}, false, 2},
      {{K::Endless, false, false, 6, false}, false, 2},
      {{K::Endless, true, false, 6, false}, false, 2},
      {{K::Endless, true, false, 3, false}, false, 1},
      {{K::Endless, false, true, 9, false}, false, 0},
      {{K::Daily, false, false, 1, false}, false, 15},
      {{K::Daily, false, false, 1, false}, true, 0},
      {{K::Other, false, false, 1, false}, false, 1},
  };
  m.roster->SpawnBoss(1);
  Boss* b = Current(0);
  for (const Case& c : cases) {
    // One boss serves for the whole table, so both the mode's info and the companion flag are set
    // again in each row.
    info = c.info;
    b->isCompanion = c.companion;
    EXPECT_EQ(m.roster->TicketsFor(*b), c.tickets) << static_cast<int>(c.info.kind) << " level " << c.info.level;
  }
  // An unknown id pays by the first entry.
  info = {K::BossFight, false, false, 1, false};
  b->isCompanion = false;
  b->id = 77;
  EXPECT_EQ(m.roster->TicketsFor(*b), 3);
}

TEST_F(Roster, DailyBossFollowsTheDayOfTheMonth) {
  // The index is the day modulo the number of entries: with seven, day 31 gives 3 and day 7 gives
  // 0.
  std::vector<BossManager::BossVariant> seven(7, m.roster->dailyBosses[0]);
  m.roster->dailyBosses = seven;
  EXPECT_EQ(m.roster->DailyIndex(31), 3);
  EXPECT_EQ(m.roster->DailyIndex(7), 0);
  m.roster->dailyBosses.resize(2);
  // Both remaining entries are copies of T1's, so the second gets another template to tell them
  // apart. With two entries day 13 gives index 1, and the id of 2 below proves that this entry was
  // used.
  m.roster->dailyBosses[1].bossTemplate = "T2";
  // Today is the 13th of the device's calendar.
  std::tm thirteenth{};
  // tm_year counts from 1900 and tm_mon from 0, so 11 is December. mktime reads the fields as
  // local time, and noon leaves room for an hour's shift without changing the day.
  thirteenth.tm_year = 2026 - 1900;
  thirteenth.tm_mon = 11;
  thirteenth.tm_mday = 13;
  thirteenth.tm_hour = 12;
  const auto noon = std::chrono::system_clock::from_time_t(std::mktime(&thirteenth));
  kv::DeviceService::Of(m.world).set_clock([noon] { return noon; });
  EXPECT_EQ(m.roster->DailyIndex(), 1);
  m.roster->SpawnBossDaily();
  ASSERT_EQ(m.roster->currentBosses.size(), 1u);
  EXPECT_EQ(Current(0)->id, 2);
  EXPECT_EQ(m.roster->currentDaily.get(), &Current(0)->game_object());
  m.roster->DestroyDaily();
  EXPECT_TRUE(m.roster->currentBosses.empty());
  // The list empties at once, but the reference to the daily object is checked only after a step,
  // when the destruction has been carried out.
  m.Step();
  EXPECT_FALSE(m.roster->currentDaily);
}

TEST_F(Roster, RandomBossHealthGrowsWithLevelAndPlayers) {
  struct Case {
    bool solo;
    float modifier;
    int level;
    float health;
  };
  // The rows fit base health times the modifier, plus one point per level solo or two per level
  // with two players: 180 + 20, 100 + 10 and 100 + 100.
  for (const Case& c : {Case{false, 1.8f, 10, 200.0f}, Case{true, 1.0f, 10, 110.0f}, Case{true, 1.0f, 100, 200.0f}}) {
    Match fresh;
    fresh.mode->solo = c.solo;
    fresh.mode->bossHealthModifier = c.modifier;
    BossDef def;
    fresh.world.register_template("TR", [](kv::World& w, kv::GameObject* parent) {
      kv::GameObject* o = w.create_object("TR", parent);
      o->add_component<Boss>()->health = 100;
      return o;
    });
    fresh.roster->randomBoss = {&def, false, "TR", {}, 1, 1};
    fresh.roster->SpawnBossRandom(c.level);
    ASSERT_EQ(fresh.roster->currentBosses.size(), 1u);
    EXPECT_FLOAT_EQ(fresh.roster->currentBosses[0]->health, c.health);
    EXPECT_FLOAT_EQ(fresh.roster->currentBosses[0]->maxHealth, c.health);
  }
}

TEST_F(Roster, RandomWeaponsAndPreparationByLevel) {
  struct Case {
    int level;
    float min, max;
  };
  // The values fit 0.5 - 0.027 x level for the minimum, held at 0, and 1.1 - 0.031 x level for the
  // maximum, held at 0.1. Level 10 gives 0.23 and 0.79; level 33 would give 0.077 and is raised to
  // 0.1.
  for (const Case& c : {Case{1, 0.473f, 1.069f}, Case{10, 0.23f, 0.79f}, Case{19, 0.0f, 0.511f},
                        Case{33, 0.0f, 0.1f}, Case{100, 0.0f, 0.1f}}) {
    EXPECT_NEAR(BossRandom::MinPreparationTime(c.level), c.min, 1e-4f) << c.level;
    EXPECT_NEAR(BossRandom::MaxPreparationTime(c.level), c.max, 1e-4f) << c.level;
  }
  std::set<std::size_t> counts;
  // Forty spawns give each weapon count a chance to turn up. The exact set comparison below fails
  // on a count outside three to five as well as on one that never appeared.
  for (int i = 0; i < 40; ++i) {
    m.roster->currentBosses.clear();
    m.roster->SpawnBossRandom(20);
    Boss* b = m.roster->currentBosses.back().get();
    counts.insert(b->weapons.size());
    for (const auto& v : b->weapons) {
      EXPECT_TRUE(v.isRandom);
      EXPECT_TRUE(v.bossWeapon);
      EXPECT_FLOAT_EQ(v.minPreparationTime, 0.0f);
      // Level 20 by the same line: 1.1 - 0.62 = 0.48, while the minimum would be below zero and is
      // held at 0.
      EXPECT_NEAR(v.maxPreparationTime, 0.48f, 1e-4f);
    }
  }
  EXPECT_EQ(counts, (std::set<std::size_t>{3, 4, 5}));
}

TEST_F(Roster, RandomBodyTakesOnePartOfEachAndReddensWithTheLevel) {
  Match fresh;
  kv::GameObject* o = fresh.world.create_object("Random", fresh.arena);
  auto* boss = o->add_component<Boss>();
  // The alpha differs from defaultColor's, so the last checks can show that the tint replaces the
  // colour but keeps the alpha.
  boss->projectileColor = kv::Color(1, 1, 1, 0.5f);
  auto* random = o->add_component<BossRandom>();
  auto* reveal = o->add_component<BossReveal>();
  auto* flash = o->add_component<FlashEffect>();
  random->myBoss = boss;
  random->bossReveal = reveal;
  random->bossFlashEffect = flash;
  random->defaultColor = kv::Color(1.0f, 0.8f, 0.6f, 1.0f);
  // Three groups of three parts, each part with a main sprite and a flash sprite.
  kv::GameObject* parents[3];
  for (int k = 0; k < 3; ++k) {
    parents[k] = fresh.world.create_object("Parts", o);
    for (int p = 0; p < 3; ++p) {
      kv::GameObject* part = fresh.world.create_object("Part", parents[k]);
      part->add_component<Boss_Bodypart>();
      fresh.world.create_object("Main", part)->add_component<kv::SpriteRenderer>()->color.a = 0.8f;
      fresh.world.create_object("Main Flash", part)->add_component<kv::SpriteRenderer>();
    }
  }
  random->armsParent = parents[0];
  random->shouldersParent = parents[1];
  random->bodiesParent = parents[2];
  random->RandomizeBody(10);
  for (kv::GameObject* parent : parents) {
    int shown = 0;
    // Counts the parts' own active flags, so exactly one of the three may be left on.
    for (kv::GameObject* part : parent->children()) shown += part->active_self() ? 1 : 0;
    EXPECT_EQ(shown, 1);
  }
  ASSERT_EQ(reveal->sprites.size(), 3u);
  EXPECT_EQ(flash->flashSprites.size(), 3u);
  for (const auto& e : reveal->sprites) {
    // The sprite's alpha of 0.8 is stored on a 0 to 255 scale, 0.8 x 255 = 204, while the sprite
    // itself is set to 0.
    EXPECT_NEAR(e.alpha, 204.0f, 1e-3f);
    EXPECT_FLOAT_EQ(e.sprite->color.a, 0.0f);
    // At level 10 the green falls by 50 of 255, from 0.8 to about 0.604, and the projectile colour
    // takes the same value.
    EXPECT_NEAR(e.sprite->color.g, 0.8f - 50.0f / 255.0f, 1e-5f);
  }
  EXPECT_NEAR(boss->projectileColor.g, 0.8f - 50.0f / 255.0f, 1e-5f);
  EXPECT_FLOAT_EQ(boss->projectileColor.a, 0.5f);
  EXPECT_TRUE(random->selectedArm && random->selectedShoulder && random->selectedBody);
}

TEST_F(Roster, RevealListLongerThanFourIsCutBack) {
  Match fresh;
  kv::GameObject* o = fresh.world.create_object("Random", fresh.arena);
  auto* random = o->add_component<BossRandom>();
  auto* reveal = o->add_component<BossReveal>();
  auto* flash = o->add_component<FlashEffect>();
  random->bossReveal = reveal;
  random->bossFlashEffect = flash;
  auto* sprite = o->add_component<kv::SpriteRenderer>();
  // No part parents are set, so nothing is added and the result shows the trimming alone: seven
  // entries become four and the flash list is emptied.
  reveal->sprites.assign(7, {sprite, 255.0f});
  flash->flashSprites.assign(2, sprite);
  random->RandomizeBody(1);
  EXPECT_EQ(reveal->sprites.size(), 4u);
  EXPECT_TRUE(flash->flashSprites.empty());
  // Three entries are within the limit, so both lists must come through unchanged.
  reveal->sprites.resize(3);
  flash->flashSprites.assign(2, sprite);
  random->RandomizeBody(1);
  EXPECT_EQ(reveal->sprites.size(), 3u);
  EXPECT_EQ(flash->flashSprites.size(), 2u);
}

TEST_F(Roster, EffectOnlyBurstsByAmount) {
  struct Case {
    int amount, perCycle, cycles;
  };
  // The amounts sit at the edges of the bands: 17 still sends one particle per cycle, 18 sends
  // two. Up to three per cycle, the cycles are the amount divided by that number, rounded down, so
  // 27 gives 13; with four or five the rows expect 8 throughout.
  for (const Case& c : {Case{5, 1, 5}, Case{17, 1, 17}, Case{18, 2, 9}, Case{27, 2, 13}, Case{28, 3, 9},
                        Case{37, 3, 12}, Case{38, 4, 8}, Case{47, 4, 8}, Case{48, 5, 8}, Case{50, 5, 8}}) {
    const auto b = BossManager::EffectOnlyBurst(c.amount);
    EXPECT_EQ(b.particlesPerCycle, c.perCycle) << c.amount;
    EXPECT_EQ(b.cycles, c.cycles) << c.amount;
  }
  // Ten seconds of life keeps particles from expiring during the second that is counted.
  m.roster->ticketParticle->lifetime_min = m.roster->ticketParticle->lifetime_max = 10.0f;
  m.roster->ReceiveTickets_EffectOnly(50);
  m.Seconds(1.0f);
  // Five particles in each of eight cycles make 40, not the 50 asked for, and the effect alone
  // pays nothing.
  EXPECT_EQ(m.roster->ticketParticle->particle_count(), 40);
  EXPECT_TRUE(paid.empty());
  m.roster->ReceiveTickets(3);
  EXPECT_EQ(paid.back(), std::make_pair(3, false));
  EXPECT_FLOAT_EQ(m.roster->LastTicketBurst().speedMin, 2.3f);
}

TEST_F(Roster, KillBurstLeavesTowardsTheCounter) {
  info.kind = BossModeInfo::Kind::Daily;
  m.roster->SpawnBoss(1);
  Boss* b = Current(0);
  b->transform().set_local_position({-450, 0, 0});
  m.Step();
  b->GetHit(PlayerShot(m, 1000));
  const auto& burst = m.roster->LastTicketBurst();
  // Faster than the 2.3 of a plain ReceiveTickets(3). The burst starts where the boss died and
  // runs one cycle for each of the 15 daily tickets.
  EXPECT_FLOAT_EQ(burst.speedMin, 4.2f);
  EXPECT_FLOAT_EQ(burst.speedMax, 4.5f);
  EXPECT_EQ(burst.cycles, 15);
  EXPECT_EQ(m.roster->ticketParticle->transform().local_position(), glm::vec3(-450, 0, 0));
}

TEST_F(Roster, AllowShootAndCollidersReachEveryCurrentBoss) {
  // Level 2 is the double entry, so both calls have two bosses to reach.
  m.roster->SpawnBoss(2);
  m.Step();
  m.roster->AllowShoot(true);
  EXPECT_TRUE(Current(0)->canShoot && Current(1)->canShoot);
  m.roster->AllowShoot(false);
  EXPECT_FALSE(Current(0)->canShoot || Current(1)->canShoot);
  m.roster->RemoveColliders();
  EXPECT_TRUE(m.colliders->entityColliders.empty());
  m.roster->AddColliders();
  // Two again, one collider per boss, so removing and adding back leaves no duplicates.
  EXPECT_EQ(m.colliders->entityColliders.size(), 2u);
}

}  // namespace
