#pragma once

#include <vector>

#include "core/GameMode.h"
#include "economy/SpaceshipManager.h"
#include "weapons/BallCourt.h"
#include "engine/color.h"
#include "engine/ref.h"
#include "engine/routine.h"
#include "engine/scene_singleton.h"

namespace kv {
class Animator;
class GameObject;
}  // namespace kv
class BrickBreakerCountdown;
class Brick;
class Collectable;
class DefeatedManager;
class DrawingLayer;
class Player;
class VictoryManager;
class WeaponSelectable;

// The brick breaker: both ships, fitted with the ball-bouncing weapon, knock
// their balls into a wall of bricks. When the first map's last brick is gone
// the second is laid out; a countdown of 240 seconds runs along. The mode is
// won when a boss in the arena is destroyed; it has no defeat.
class BrickBreakerManager : public kv::SceneSingleton<BrickBreakerManager, GameMode>, public BallCourt {
 public:
  // The ship model both players fly.
  struct ShipModel {
    SpaceshipStats stats;
    SpaceshipBody body;
  };

  kv::Ref<Player> playerRed;
  kv::Ref<Player> playerBlue;
  bool redReady = false;
  bool blueReady = false;
  kv::Ref<kv::Animator> redSelectionPanel;
  kv::Ref<kv::Animator> blueSelectionPanel;
  // The container of the two panels, shown while they are.
  kv::Ref<kv::GameObject> selection;
  bool isSolo = false;
  int maxLevel = 100;
  kv::Ref<DefeatedManager> defeatedManager;
  kv::Ref<VictoryManager> victoryManager;
  kv::Ref<DrawingLayer> controls;
  bool matchStarted = false;
  int currentLevel = 1;
  kv::Ref<kv::GameObject> pause;
  kv::Ref<BrickBreakerCountdown> brickBreakerCountdown;
  ShipModel bouncerSpaceship;
  kv::Ref<WeaponSelectable> redWeapon;
  kv::Ref<WeaponSelectable> blueWeapon;
  std::vector<kv::Ref<Brick>> bricks;
  std::vector<kv::Ref<Collectable>> collectables;
  kv::Color unbreakableColor = kv::Color::white();
  // Map i + 1 is entry i; its children are bricks and collectables, and the
  // boss whose destruction wins the mode.
  std::vector<kv::Ref<kv::GameObject>> maps;

  static constexpr const char* kTriesKey = "brickbreaker_Tries";
  static constexpr const char* kWinsKey = "brickbreaker_Wins";
  static constexpr float kSelectionWallWidth = 320.0f;
  static constexpr float kMatchWallWidth = 30.0f;
  static constexpr int kMatchControlsOrder = 310;
  static constexpr float kRevealStep = 0.01f;
  static constexpr float kCollectableShow = 0.2f;

  // Bound to the control that starts the brick breaker; the argument is
  // not used.
  void SetDifficulty(int difficulty);
  // NOTE: takes the PlayerReady slot of GameMode, so the selection panels'
  // ready buttons reach it through the dispatcher too.
  void PlayerReady(bool red) override;
  void BeginBrickBreaker();
  void StartLevel(int level);
  // Called by a brick as it explodes.
  void BrickDestroyed(Brick* brick);
  const std::vector<kv::Ref<Brick>>& GetBricks() const { return bricks; }
  const std::vector<kv::Ref<Collectable>>& GetCollectables() const { return collectables; }
  void Lose_Finalised();

  // ---- game-mode events
  void PlayerHit(bool) override {}
  void SetSharedLife() override;
  void LifeReceived(bool, BonusLife*) override {}
  void LevelDefeated() override;
  bool GetMatchInProgress() override { return matchStarted && levelStarted; }
  bool CanPause() override { return matchStarted; }
  bool IsSolo() override { return isSolo; }
  bool AllowsLockedWeapons() const override { return true; }

  // ---- BallCourt: what a ball meets besides walls, ships and the core
  void BrickStep(Projectile_Weapon_BallBouncer& ball) override;
  void CollectableStep(Projectile_Weapon_BallBouncer& ball) override;

  bool IsCurrent() const;
  // Set once the mode is won.
  bool won() const { return won_; }
  // Maps whose last brick is gone.
  int levelsCleared() const { return levelsCleared_; }

 private:
  void InitBrickBreaker();
  void LayOut(kv::GameObject& map);
  void RegisterBosses(kv::GameObject* map, bool add);
  void VanishBalls();
  void Win();
  Player* Ship(bool isRed) const;
  kv::Routine Reveal(kv::Ref<kv::GameObject> map);
  kv::Routine LevelStart();
  kv::Routine HideSelection();
  kv::Routine VictoryRoutine();

  bool won_ = false;
  int levelsCleared_ = 0;
};
