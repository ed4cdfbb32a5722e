// The brick breaker on the real main scene: from the arena screen to map 1,
// the last brick laying out map 2, unbreakable bricks holding a map, and the
// core's destruction winning the mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "../scenes/menu_fixture.h"
#include "bosses/Boss.h"
#include "brickbreaker/Brick.h"
#include "brickbreaker/BrickBreakerCountdown.h"
#include "brickbreaker/BrickBreakerManager.h"
#include "core/ColliderManager.h"
#include "core/GameModeManager.h"
#include "engine/box_collider.h"
#include "engine/text.h"
#include "modes/Collectable.h"
#include "modes/VictoryManager.h"
#include "players/Player.h"
#include "scenes/brick_maps.h"
#include "scenes/main_scene.h"
#include "shell/MenuManager.h"
#include "weapons/Projectile_Weapon_BallBouncer.h"
#include "weapons/Weapon.h"
#include "weapons/WeaponManager.h"
#include "weapons/Weapon_BallBouncer.h"

namespace {

// The number of cells of one kind on a shipped map.
int Cells(int map, korvane::BrickMapContent::Kind kind) {
  const auto maps = korvane::LoadBrickMaps(KORVANE_DATA_DIR);
  const auto& cells = maps[static_cast<std::size_t>(map - 1)].cells;
  return static_cast<int>(std::count_if(cells.begin(), cells.end(), [kind](const auto& c) { return c.kind == kind; }));
}
using Kind = korvane::BrickMapContent::Kind;

int Stored(Menu& menu, const std::string& key) { return kv::StoreService::Of(menu.world).get_int(key); }

// Two hits from a ball that struck nothing in between still break a brick:
// the first hit's ball had no brick before it.
void Break(Brick& brick) {
  brick.Hit(nullptr);
  brick.Hit(nullptr);
}

int Count(const BrickBreakerManager& mode, bool breakable) {
  const auto& bricks = mode.GetBricks();
  return static_cast<int>(
      std::count_if(bricks.begin(), bricks.end(), [&](const kv::Ref<Brick>& b) { return b && b->isBreakable == breakable; }));
}

void BreakAll(Menu& menu, BrickBreakerManager& mode) {
  // A copy: the last brick lays out the next map, which refills the list.
  const std::vector<kv::Ref<Brick>> bricks = mode.GetBricks();
  for (const kv::Ref<Brick>& b : bricks)
    if (Brick* brick = b.get(); brick != nullptr && brick->isBreakable && !brick->IsDisabled()) Break(*brick);
  menu.Step(30);
}

bool Registered(kv::BoxCollider* box) {
  for (const ColliderManager::Entry& e : ColliderManager::Instance()->entityColliders)
    if (e.get() == box) return true;
  return false;
}

struct Started {
  Menu menu{[](kv::Store& store) { store.set_int("bossFight_Plays", 5); }};
  BrickBreakerManager* mode = nullptr;

  Started() {
    menu.Key(kv::Key::Num4);
    EXPECT_EQ(MenuManager::Instance()->currentState, MenuState::ArenaState);
    menu.Press(korvane::buttons::kBrickBreaker);
    mode = BrickBreakerManager::Instance();
  }
};

TEST(BrickBreakerMode, OpensFromTheArenaAndLaysOutMap1WithTheClockRunning) {
  Started s;
  BrickBreakerManager& mode = *s.mode;
  EXPECT_EQ(GameModeManager::Current(), &mode);
  EXPECT_TRUE(mode.matchStarted);
  EXPECT_EQ(mode.currentLevel, 1);
  EXPECT_EQ(Stored(s.menu, "brickbreaker_Tries"), 1);
  ASSERT_EQ(mode.maps.size(), 2u);
  EXPECT_TRUE(mode.maps[0]->active_self());
  EXPECT_FALSE(mode.maps[1]->active_self());
  EXPECT_EQ(Count(mode, true), Cells(1, Kind::Brick));
  EXPECT_EQ(Count(mode, false), 0);
  EXPECT_EQ(static_cast<int>(mode.GetCollectables().size()), Cells(1, Kind::Ticket));
  EXPECT_EQ(ColliderManager::Instance()->wallWidth, BrickBreakerManager::kMatchWallWidth);
  // The clock started at 240 when the match began, a second ago.
  const BrickBreakerCountdown* clock = mode.brickBreakerCountdown.get();
  ASSERT_NE(clock, nullptr);
  EXPECT_TRUE(clock->show);
  EXPECT_NEAR(clock->countDown, 239.0f, 0.1f);
  // Shots wait for the reveal: open 3 s into the level.
  EXPECT_FALSE(mode.playerRed->weaponManager->canShoot);
  s.menu.Step(150);
  EXPECT_TRUE(mode.levelStarted);
  for (Player* ship : {mode.playerRed.get(), mode.playerBlue.get()}) EXPECT_TRUE(ship->weaponManager->canShoot);
  // Both fly the ball weapon, which neither has unlocked.
  for (Player* ship : {mode.playerRed.get(), mode.playerBlue.get()}) {
    const Weapon* weapon = ship->weaponManager->selectedWeapon.get();
    ASSERT_NE(weapon, nullptr);
    EXPECT_EQ(weapon->id, 7);
  }
  EXPECT_EQ(Stored(s.menu, "Spaceship_13"), 0);
  // Ready presses of the panels once the match runs change nothing.
  mode.PlayerReady(true);
  EXPECT_EQ(Stored(s.menu, "brickbreaker_Tries"), 1);
}

TEST(BrickBreakerMode, TheLastBrickOfMap1LaysOutMap2) {
  Started s;
  BrickBreakerManager& mode = *s.mode;
  s.menu.Step(200);
  Boss* core = mode.maps[1]->find_child("Brick Core")->get_component<Boss>();
  EXPECT_FALSE(Registered(core->get_component<kv::BoxCollider>()));
  const std::vector<kv::Ref<Collectable>> tokens = mode.GetCollectables();
  const std::vector<kv::Ref<Brick>> first = mode.GetBricks();
  for (std::size_t i = 0; i + 1 < first.size(); ++i) Break(*first[i]);
  EXPECT_EQ(mode.currentLevel, 1);
  EXPECT_EQ(mode.levelsCleared(), 0);
  Break(*first.back());
  EXPECT_EQ(mode.currentLevel, 2);
  EXPECT_EQ(mode.levelsCleared(), 1);
  EXPECT_FALSE(mode.maps[0]->active_self());
  EXPECT_TRUE(mode.maps[1]->active_self());
  EXPECT_EQ(Count(mode, false), Cells(2, Kind::Unbreakable));
  EXPECT_EQ(Count(mode, true), Cells(2, Kind::Brick));
  for (const kv::Ref<Collectable>& t : tokens) EXPECT_EQ(t->transform().local_scale().x, 0.0f);
  // Map 2's core can now be struck; it could not before.
  EXPECT_TRUE(Registered(core->get_component<kv::BoxCollider>()));
}

// Red's ball in play, once its weapon has fired it.
Projectile_Weapon_BallBouncer* RedBall(Menu& menu, BrickBreakerManager& mode) {
  auto* weapon = mode.playerRed->weaponManager->selectedWeapon->as<Weapon_BallBouncer>();
  for (int i = 0; i < 600 && weapon != nullptr && !weapon->currentBall; ++i) menu.Step(1);
  menu.Step(1);  // its first frame takes its box
  return weapon != nullptr ? weapon->currentBall.get() : nullptr;
}

TEST(BrickBreakerMode, TheBallBouncesOffTheBrickItCracksAndVanishesWithTheLastBrick) {
  Started s;
  BrickBreakerManager& mode = *s.mode;
  Projectile_Weapon_BallBouncer* ball = RedBall(s.menu, mode);
  ASSERT_NE(ball, nullptr);
  // The lowest Red brick under the middle, with the ball just under it, rising.
  Brick* target = nullptr;
  for (const kv::Ref<Brick>& b : mode.GetBricks())
    if (b && (target == nullptr || b->transform().position().y < target->transform().position().y)) target = b.get();
  ASSERT_NE(target, nullptr);
  const glm::vec3 at = target->transform().position();
  const float below = at.y - target->GetLeftCollider()->size().y * 0.5f - ball->coll->bounds().extents().y - 2.0f;
  ball->transform().set_position(glm::vec3(at.x, below, at.z));
  ball->currentDirection = {0.05f, 1.0f, 0.0f};
  ball->canHit = true;
  for (int i = 0; i < 5 && !target->IsCracked(); ++i) s.menu.Step(1);
  EXPECT_TRUE(target->IsCracked());
  EXPECT_LT(ball->currentDirection.y, 0.0f) << "turned back down";
  EXPECT_EQ(ball->previousBrick.get(), static_cast<kv::Component*>(target));
  // Heading down now, it does not strike the brick again on its way out.
  s.menu.Step(10);
  EXPECT_FALSE(target->IsDisabled());

  // The last brick of the map: every ball in play vanishes.
  BreakAll(s.menu, mode);
  ASSERT_EQ(mode.currentLevel, 2);
  kv::Ref<Projectile_Weapon_BallBouncer> gone = ball;
  EXPECT_FALSE(ball->canHit);
  EXPECT_EQ(ball->transform().local_scale().x, 0.0f);
  s.menu.Step(180);
  EXPECT_FALSE(gone);
}

TEST(BrickBreakerMode, UnbreakableBricksHoldMap2AndWithoutThemItIsLaidOutAgain) {
  {
    Started s;
    BrickBreakerManager& mode = *s.mode;
    BreakAll(s.menu, mode);
    ASSERT_EQ(mode.currentLevel, 2);
    BreakAll(s.menu, mode);
    EXPECT_EQ(mode.levelsCleared(), 1);
    EXPECT_EQ(Count(mode, true), 0);
    EXPECT_EQ(Count(mode, false), Cells(2, Kind::Unbreakable));
  }
  {
    Started s;
    BrickBreakerManager& mode = *s.mode;
    BreakAll(s.menu, mode);
    for (const kv::Ref<Brick>& b : mode.GetBricks())
      if (b && !b->isBreakable) s.menu.world.destroy(&b->game_object());
    s.menu.Step(1);
    BreakAll(s.menu, mode);
    EXPECT_EQ(mode.levelsCleared(), 2);
    EXPECT_EQ(mode.currentLevel, 2);
    EXPECT_TRUE(mode.maps[1]->active_self());
    EXPECT_FALSE(mode.maps[0]->active_self());
  }
}

TEST(BrickBreakerMode, DestroyingTheCoreWinsAndOpensTheVictoryScreen) {
  Started s;
  BrickBreakerManager& mode = *s.mode;
  BreakAll(s.menu, mode);
  s.menu.Step(200);
  Boss* core = mode.maps[1]->find_child("Brick Core")->get_component<Boss>();
  core->PlayerDestroyedBoss();
  EXPECT_TRUE(mode.won());
  EXPECT_FALSE(mode.matchStarted);
  EXPECT_FALSE(mode.levelStarted);
  EXPECT_EQ(Stored(s.menu, "brickbreaker_Wins"), 1);
  EXPECT_FALSE(mode.playerRed->weaponManager->canShoot);
  EXPECT_FALSE(Registered(mode.playerRed->coll));
  EXPECT_FALSE(Registered(mode.playerBlue->coll));
  s.menu.Step(400);  // the core's fall slows time for a while
  EXPECT_TRUE(mode.victoryManager->IsOpen());
  EXPECT_TRUE(mode.playerRed->goForward);
  EXPECT_TRUE(mode.playerBlue->goForward);
  // A ball left in play may still clear the map: nothing is laid out anew.
  for (const kv::Ref<Brick>& b : mode.GetBricks())
    if (b && !b->isBreakable) s.menu.world.destroy(&b->game_object());
  s.menu.Step(1);
  BreakAll(s.menu, mode);
  EXPECT_EQ(mode.levelsCleared(), 1);
}

}  // namespace
