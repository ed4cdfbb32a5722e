#pragma once

#include "engine/component.h"

class Boss;
class BonusLife;
class Player_Online;

// What the current mode tells the boss roster when it pays a boss.
struct BossModeInfo {
  enum class Kind { Other, BossFight, OnlineBossFight, Endless, Daily };
  Kind kind = Kind::Other;
  bool isHard = false;
  bool waitingForLastChance = false;  // a fallen partner waits for the last chance
  int level = 1;                      // the endless level being fought
  bool solo = true;
};

// Base of every game mode. The sixteen virtual operations are the only way
// ships, bosses, lives, upgrades and adverts tell the running match what
// happened; the base accepts every event and does nothing with it.
class GameMode : public kv::Component {
 public:
  bool levelStarted = false;
  float bossHealthModifier = 1.0f;

  // NOTE: the slot order of these sixteen is part of the contract; add new
  // operations after them, never between.
  virtual void PlayerReady(bool isRed);
  virtual void PlayerHit(bool isRed);
  virtual void BossDied(Boss* boss);
  virtual void SetSharedLife();
  virtual void LifeReceived(bool isRed, BonusLife* bonusLife);
  virtual void LevelDefeated();
  virtual bool GetMatchInProgress();
  virtual bool CanPause();
  virtual bool IsSolo();
  virtual void UpgradesDone();
  virtual void RevivedByAD();
  virtual void SetRed(Player_Online* playerRed);
  virtual void SetBlue(Player_Online* playerRed);
  virtual void OtherPlayerReady(bool isRed);
  virtual void VersusShoot_Red(bool isLeft);
  virtual void VersusShoot_Blue(bool isLeft);

  // Questions that other subsystems ask the current mode instead of
  // comparing it with a particular mode.
  // True in the two online modes.
  virtual bool IsOnline() const;
  // The match runs at time scale 1 whatever the game-speed option (online,
  // daily boss).
  virtual bool IgnoresGameSpeed() const;
  // A ship that takes a hit stops firing until its invincibility ends; not
  // in local versus.
  virtual bool HitStopsFiring() const;
  // How a destroyed boss is paid.
  virtual BossModeInfo ModeInfo() const;
  // Damage the players did to a boss, for the damage-per-second statistic.
  virtual void AddDamageDone(float damage);
  // The weapon choice lets a locked weapon be tried (the brick breaker).
  virtual bool AllowsLockedWeapons() const;
};
