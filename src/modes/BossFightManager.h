#pragma once

#include <string>

#include "core/GameMode.h"
#include "engine/ref.h"
#include "engine/scene_singleton.h"
#include "modes/CampaignLives.h"

namespace kv {
class Animator;
class GameObject;
}  // namespace kv
class DefeatedManager;
class DrawingLayer;
class Player;
class VictoryManager;

// The campaign: one or two players fight the bosses of levels 1 to 10 in a
// row, with an upgrade between levels, in normal or hard difficulty, with
// optional shared lives or a last chance for a fallen partner, and one
// revive by rewarded advert.
class BossFightManager : public kv::SceneSingleton<BossFightManager, GameMode>, public CampaignLives {
 public:
  kv::Ref<Player> playerRed;
  kv::Ref<Player> playerBlue;
  bool inSelection = false;
  bool redReady = false;
  bool blueReady = false;
  kv::Ref<kv::Animator> redSelectionPanel;
  kv::Ref<kv::Animator> blueSelectionPanel;
  kv::Ref<kv::GameObject> spaceshipAndWeaponSelection;
  bool isSolo = false;
  bool isHard = false;
  bool lastChance = false;
  bool sharedLife = false;
  int redLives = 3;
  int blueLives = 3;
  int playerMaxLives = 3;
  int sharedLives = 4;
  kv::Ref<kv::GameObject> lastChanceToggle;
  kv::Ref<kv::GameObject> sharedLifeToggle;
  kv::Ref<kv::GameObject> lastChanceRed;
  kv::Ref<kv::GameObject> lastChanceBlue;
  std::string bonusLifeAudio = "sfx_upgrade";
  std::string bonusLifeTemplate;
  bool hasBonusLife = true;
  float bonusLifeTimer = 10.0f;
  float bonusLifeLow = 10.0f;
  float bonusLifeHigh = 20.0f;
  int maxLevel = 10;
  kv::Ref<DefeatedManager> defeatedManager;
  kv::Ref<VictoryManager> victoryManager;
  kv::Ref<kv::GameObject> pause;
  bool hasRevive = true;
  kv::Ref<DrawingLayer> controls;
  bool matchStarted = false;
  int currentLevel = 1;
  float beginTime = 0.0f;
  float testTime = 0.0f;
  float damageDone = 0.0f;
  bool startLevelOnce = false;

  // Each player's ship and weapon, read from the ships when the fight begins.
  int redShipId = 1;
  int blueShipId = 1;
  int redWeaponId = 1;
  int blueWeaponId = 1;

  static constexpr float kTwoPlayerHealth = 1.1f;
  static constexpr float kSelectionWallWidth = 320.0f;
  static constexpr float kMatchWallWidth = 30.0f;
  static constexpr int kMatchControlsOrder = 310;
  static constexpr float kBonusLifeSpread = 470.0f;

  // ---- set-up, in the order the menu uses them
  virtual void SetPlayers(bool solo);
  void ToggleSharedLife(bool forced);
  void ToggleLastChance(bool forced);
  virtual void SetDifficulty(int difficulty);
  // A ready button of the selection; ignored unless this mode is current.
  // NOTE: in C++ it takes the PlayerReady slot of GameMode, so the
  // dispatcher's call arrives here too and meets the same check.
  void PlayerReady(bool red) override;

  // ---- game-mode events
  void PlayerHit(bool isRed) override;
  void SetSharedLife() override;
  void LifeReceived(bool isRed, BonusLife* bonusLife) override;
  void LevelDefeated() override;
  bool GetMatchInProgress() override { return matchStarted && levelStarted; }
  bool CanPause() override { return inSelection || matchStarted; }
  bool IsSolo() override { return isSolo; }
  void UpgradesDone() override;
  void RevivedByAD() override;
  BossModeInfo ModeInfo() const override;
  void AddDamageDone(float damage) override { damageDone += damage; }

  virtual bool IsPlayerWaitingForLastChance() const;
  void Lose_Finalised();

  // ---- the flow, public for the menu, the bot and tests
  void InitBossFight();
  void BeginBossFight();
  virtual void StartLevel(int level);
  void AllowPlayerShoot(bool allow);
  void SpawnBonusLife();
  bool IsCurrent() const;
  // The fight is over: won, or lost with the defeat screen up.
  bool won() const { return won_; }
  int levelsWon() const { return levelsWon_; }
  int livesLost() const { return livesLost_; }

  // CampaignLives
  bool LivesAtMax(bool isRed) const override;
  bool UsesSharedLives() const override { return sharedLife; }

 protected:
  void start() override;
  void update() override;

  // The steps in which the endless and daily modes differ from the campaign.
  // The selection opens after the difficulty is chosen.
  virtual void InitMatch() { InitBossFight(); }
  // Both players are ready.
  virtual void BeginMatch() { BeginBossFight(); }
  // Statistics of a match that begins, wins or is lost.
  virtual void CountBegin();
  virtual void CountVictory(float elapsed);
  virtual void CountLoss();
  virtual const char* RevivesKey() const;
  // A solo game switches the two-player lives options off.
  virtual bool SoloClearsOptions() const { return true; }
  // A ship that receives a life flashes.
  virtual bool FlashesOnLife() const { return true; }
  virtual void Victory();
  // The statistics every mode counts of the choices a match begins with.
  void CountChoices(bool solo);
  // A fallen partner comes back when the level is won under last chance.
  void LastChanceReturn();
  // The match proper is on: the controls over the panels, the walls out,
  // a solo game without Blue's box.
  void EnterMatch();
  // The level is on: fresh weapons, and the players fire.
  void OpenFire();

  void ShowSeparateLives();
  void ReadChoices();
  void Lose();
  void GiveLife(bool isRed);
  int& Lives(bool isRed) { return isRed ? redLives : blueLives; }
  Player* Ship(bool isRed) const;
  void SetColliders(bool add);
  void WriteDamagePerSecond(float elapsed);
  float GameTime() const;
  kv::Routine DelayedStart();
  kv::Routine UpgradePause();
  kv::Routine NextLevel();
  kv::Routine DelayedVictory();
  kv::Routine DelayedDefeat();
  kv::Routine HideSelection();

  bool won_ = false;
  int levelsWon_ = 0;
  int livesLost_ = 0;
};
