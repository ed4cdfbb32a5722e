#pragma once

#include <string>

#include "core/Entity.h"
#include "core/GameMode.h"
#include "engine/color.h"
#include "engine/ref.h"
#include "engine/scene_singleton.h"

class FlashEffect;
class Player;

namespace korvane {

// A game mode of our own, outside the game's menus: both ships fly and fire
// in a running level with no boss, so that hits, lives and explosions can
// be driven by hand, by the sandbox target or by a test. A ship that lost
// its last life explodes and comes back a few seconds later.
class SandboxMode : public kv::SceneSingleton<SandboxMode, GameMode> {
 public:
  int startLives = 3;
  int redLives = 0;
  int blueLives = 0;
  float reviveDelay = 3.0f;
  bool reviveFallen = true;
  int hitsTaken = 0;
  int explosions = 0;
  // What the level banner says.
  std::string title = "Sandbox";
  // How the roster pays the bosses of a preview (none in the sandbox).
  BossModeInfo bossModeInfo;

  // Sets the mode up (at its first frame, when the scene is complete):
  // lives, interface, ships sliding in.
  void Begin();
  // The ships have arrived: the level runs and both ships fire.
  void StartLevel();

  void PlayerHit(bool isRed) override;
  void LifeReceived(bool isRed, BonusLife* bonusLife) override;
  bool IsSolo() override { return false; }
  BossModeInfo ModeInfo() const override { return bossModeInfo; }

  int& Lives(bool isRed) { return isRed ? redLives : blueLives; }

 protected:
  void start() override { Begin(); }
  void update() override;

 private:
  kv::Routine Revive(bool isRed);
  bool waitingForShips_ = false;
};

// A stand-in for a boss in the middle of the arena: player shots hit it (it
// flashes white) and, while `autoFire` is set, it fires slow shots at each
// ship in turn.
class SandboxTarget : public Entity {
 public:
  bool autoFire = true;
  float fireInterval = 1.4f;
  float sway = 180.0f;  // half the width of its side-to-side drift
  std::string projectileTemplate = "Projectile Boss Round";
  kv::Color projectileColor = kv::Color::from_hex("#c77dff");
  kv::Ref<FlashEffect> flash;
  kv::Ref<kv::GameObject> projectileParent;
  int hitsTaken = 0;

  void GetHit(Projectile* projectile) override;
  // Fires one shot from the target towards that ship's edge of the arena.
  Projectile* FireAt(bool isRed);

 protected:
  void start() override;
  void update() override;

 private:
  kv::Routine FireLoop();
  float clock_ = 0.0f;
};

}  // namespace korvane
