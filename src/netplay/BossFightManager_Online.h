#pragma once

#include <vector>

#include "core/GameMode.h"
#include "engine/ref.h"
#include "engine/scene_singleton.h"
#include "netplay/RoomView.h"

namespace kv {
class GameObject;
}
class Controls_Online;
class DefeatedManager;
class DrawingLayer;
class Player_Online;
class VictoryManager;

// The online boss fight: the host (Red) and the joiner (Blue) fight the ten
// campaign bosses together, each on their own device. The host starts the
// match for both, owns the bosses and spawns the bonus lives; hits, boss
// deaths and pick-ups are reported so that both devices agree.
class BossFightManager_Online : public kv::SceneSingleton<BossFightManager_Online, GameMode>,
                                public RemoteCallReceiver {
 public:
  kv::Ref<RoomView> PV;
  kv::Ref<Player_Online> playerRed;
  kv::Ref<Player_Online> playerBlue;
  bool isHost = false;
  kv::Ref<kv::GameObject> redReadyButton;
  kv::Ref<kv::GameObject> blueReadyButton;
  bool redReady = false;
  bool blueReady = false;
  kv::Ref<kv::GameObject> waitingForBlue;
  kv::Ref<kv::GameObject> waitingForRed;
  kv::Ref<DrawingLayer> controls;
  kv::Ref<Controls_Online> redControlsRight;
  kv::Ref<Controls_Online> redControlsLeft;
  kv::Ref<Controls_Online> blueControlsRight;
  kv::Ref<Controls_Online> blueControlsLeft;
  kv::Ref<DefeatedManager> defeatedManager;
  kv::Ref<VictoryManager> victoryManager;
  int redLives = 3;
  int blueLives = 3;
  int playerMaxLives = 3;
  std::string bonusLifeAudio = "sfx_upgrade";
  std::vector<kv::Ref<kv::GameObject>> currentBonusLives;
  std::string bonusLifeTemplate;
  bool hasBonusLife = true;
  float bonusLifeTimer = 10.0f;
  float bonusLifeLow = 10.0f;
  float bonusLifeHigh = 20.0f;
  kv::Ref<kv::GameObject> gameParent;
  bool matchStarted = false;
  int currentLevel = 1;
  int maxLevel = 10;
  bool isGameOver = false;

  // Not in the lobby's hands: shown by the start, hidden at the end.
  kv::Ref<kv::GameObject> pause;

  static constexpr float kHealthModifier = 1.8f;
  static constexpr float kBonusLifeSpread = 470.0f;
  static constexpr float kMatchWallWidth = 30.0f;
  static constexpr int kMatchControlsOrder = 310;

  // Bound to the two ready buttons (and the mode slot of the same name).
  void PlayerReady(bool isRed) override;
  void OtherPlayerReady(bool isRed) override;
  void StartGame_All();
  void SpawnBonusLife_Others(float posX, bool forRed);

  void PlayerHit(bool isRed) override;
  void LifeReceived(bool isRed, BonusLife* bonusLife) override;
  void LevelDefeated() override;
  bool IsSolo() override { return false; }
  void SetRed(Player_Online* ship) override;
  void SetBlue(Player_Online* ship) override;
  bool IsOnline() const override { return true; }
  BossModeInfo ModeInfo() const override;
  void Lose_Finalised();

  void StartLevel(int level);
  void SpawnBonusLife();
  // The ship this device steers: Red on the host, Blue on the other device.
  Player_Online* LocalShip() const;
  // The match is over: won, or lost.
  bool won() const { return won_; }
  int levelsWon() const { return levelsWon_; }

  bool ReceiveCall(const kv::RemoteCall& call) override;

 protected:
  void awake() override;
  void update() override;

 private:
  void SetShip(Player_Online* ship, bool isRed);
  void BothReady();
  void AllowPlayerShoot(bool allow);
  void SetColliders(bool add);
  void StopAll();
  void Victory();
  void Lose();
  void PlaceBonusLife(float x, bool forRed);
  void FaceLocalPlayer(kv::GameObject& screen) const;
  kv::Routine LevelRoutine();
  kv::Routine NextLevel();
  kv::Routine DelayedVictory();
  kv::Routine DelayedDefeat();

  bool won_ = false;
  int levelsWon_ = 0;
};
