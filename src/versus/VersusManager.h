/*
 * Declares the game mode for two players on one device, with the scene objects it drives and the
 * state of the match. SetVersus starts it, and the GameMode overrides then bring in the ready
 * presses, shots and hits. The phase is held in several flags: inSelection and isSpaceship for the
 * choices, matchStarted and the inherited levelStarted for the fight, and over_ for its end.
 */
#pragma once

#include "core/GameMode.h"
#include "engine/ref.h"
#include "engine/routine.h"
#include "engine/scene_singleton.h"

namespace kv {
class Animator;
class GameObject;
}  // namespace kv
class DrawingLayer;
class Player;
class VictoryManager;

// Red against Blue on one device: each ship has three lives and a left and a
// right versus weapon; the first to lose its last life explodes and the
// other wins.
class VersusManager : public kv::SceneSingleton<VersusManager, GameMode> {
 public:
  kv::Ref<Player> playerRed;
  kv::Ref<Player> playerBlue;
  bool inSelection = false;
  // Tells which choice the ready presses complete: true for the ships, false for the weapons.
  bool isSpaceship = true;
  // Set by PlayerReady and cleared between the two choices.
  bool redReady = false;
  bool blueReady = false;
  kv::Ref<kv::Animator> redSpaceshipPanel;
  kv::Ref<kv::Animator> blueSpaceshipPanel;
  kv::Ref<kv::GameObject> spaceshipSelection;
  kv::Ref<kv::GameObject> weaponSelection;
  kv::Ref<kv::Animator> redWeaponPanel;
  kv::Ref<kv::Animator> blueWeaponPanel;
  // Lowered by PlayerHit; at 0 the side has lost.
  int redLives = 3;
  int blueLives = 3;
  kv::Ref<kv::Animator> redShootLeft;
  kv::Ref<kv::Animator> redShootRight;
  kv::Ref<kv::Animator> blueShootLeft;
  kv::Ref<kv::Animator> blueShootRight;
  kv::Ref<VictoryManager> blueVictoryManager;
  kv::Ref<VictoryManager> redVictoryManager;
  kv::Ref<DrawingLayer> controls;
  bool matchStarted = false;
  kv::Ref<kv::GameObject> fightTexts;

  // The wall width given to the ColliderManager during the selection; BeginVersus replaces it with
  // kMatchWallWidth.
  static constexpr float kSelectionWallWidth = 320.0f;
  static constexpr float kMatchWallWidth = 30.0f;
  static constexpr int kMatchControlsOrder = 310;

  void SetVersus();
  void SetPlayers();
  void InitVersus();

  void PlayerReady(bool isRed) override;
  void PlayerHit(bool isRed) override;
  void SetSharedLife() override;
  void LifeReceived(bool, BonusLife*) override {}
  void LevelDefeated() override {}
  // Still false in the 1.5 seconds between the weapon choice and the first allowed shot, when only
  // matchStarted is set.
  bool GetMatchInProgress() override { return matchStarted && levelStarted; }
  bool CanPause() override { return inSelection || matchStarted; }
  bool IsSolo() override { return false; }
  void VersusShoot_Red(bool isLeft) override;
  void VersusShoot_Blue(bool isLeft) override;
  bool HitStopsFiring() const override { return false; }

  void Lose_Finalised();
  bool IsCurrent() const;
  // Set once a match has ended: true when Red won.
  bool over() const { return over_; }
  // Tells something only once over() is true, as false stands both for a match not yet ended and
  // for Blue's win.
  bool redWon() const { return redWon_; }

 private:
  void SpaceshipSelectionDone();
  void BeginVersus();
  void RecordStart();
  void VersusOver(bool redWin);
  Player* Ship(bool isRed) const;
  void ShowShootButtons(bool shown);
  kv::Routine HideAfter(kv::Ref<kv::GameObject> object);
  kv::Routine StartRoutine();
  kv::Routine VictoryRoutine(bool redWin);

  bool over_ = false;
  bool redWon_ = false;
};
