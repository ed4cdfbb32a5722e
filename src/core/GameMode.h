#pragma once

#include "engine/component.h"

class Boss;
class BonusLife;
class Player_Online;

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
};
