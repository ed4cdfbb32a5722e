#pragma once

#include <array>

#include "core/GameMode.h"
#include "economy/VersusWeaponChoice.h"
#include "engine/ref.h"
#include "engine/scene_singleton.h"
#include "netplay/RoomView.h"

namespace kv {
class Animator;
class GameObject;
class Image;
class Text;
}  // namespace kv
class Controls_Online;
class DrawingLayer;
class Player_Online;
class VictoryManager;

// The versus match between two devices: the host's Red against the joiner's
// Blue, three lives each, two versus weapons per ship chosen by its own
// player. Every choice, shot and hit is echoed to the other device; the host
// starts the match for both. The local versus statistics are not touched.
class VersusManager_Online : public kv::SceneSingleton<VersusManager_Online, GameMode>,
                             public VersusWeaponChoice,
                             public RemoteCallReceiver {
 public:
  // One shoot button's cooldown display.
  struct Cooldown {
    kv::Ref<kv::GameObject> object;
    kv::Ref<kv::Text> text;
    kv::Ref<kv::Image> image;
    kv::Ref<kv::Text> ready;
  };

  kv::Ref<RoomView> PV;
  kv::Ref<Player_Online> playerRed;
  kv::Ref<Player_Online> playerBlue;
  bool isHost = false;
  kv::Ref<kv::GameObject> redReadyButton;
  kv::Ref<kv::GameObject> blueReadyButton;
  bool inSelection = false;
  bool redReady = false;
  bool blueReady = false;
  kv::Ref<kv::GameObject> waitingForBlue;
  kv::Ref<kv::GameObject> waitingForRed;
  kv::Ref<kv::GameObject> weaponSelection;
  kv::Ref<kv::Animator> redWeaponPanel;
  kv::Ref<kv::Animator> blueWeaponPanel;
  kv::Ref<kv::GameObject> redLeftWeapons, redRightWeapons, blueLeftWeapons, blueRightWeapons;
  kv::Ref<kv::GameObject> redLeftShootIcon, redRightShootIcon, blueLeftShootIcon, blueRightShootIcon;
  kv::Ref<kv::Animator> redShootLeft, redShootRight, blueShootLeft, blueShootRight;
  // Left and right of Red, then of Blue.
  std::array<Cooldown, 4> cooldowns;
  kv::Ref<kv::GameObject> redSelectWeapon, blueSelectWeapon;
  kv::Ref<DrawingLayer> controls;
  kv::Ref<Controls_Online> redControlsRight, redControlsLeft, blueControlsRight, blueControlsLeft;
  int redLives = 3;
  int blueLives = 3;
  int playerMaxLives = 3;
  int maxLevel = 100;
  kv::Ref<VictoryManager> blueVictoryManager;
  kv::Ref<VictoryManager> redVictoryManager;
  bool matchStarted = false;
  kv::Ref<kv::GameObject> fightTexts;
  kv::Ref<kv::GameObject> redWin_Status, redLose_Status, blueWin_Status, blueLose_Status;
  kv::Ref<kv::GameObject> backToMenuBlueLose, backToMenuBlueWin;
  kv::Ref<kv::GameObject> pause;

  static constexpr float kSelectionWallWidth = 320.0f;
  static constexpr float kMatchWallWidth = 30.0f;
  static constexpr int kMatchControlsOrder = 310;

  void InitVersus();
  void SetRed(Player_Online* ship) override;
  void SetBlue(Player_Online* ship) override;
  void Red_SelectWeapon(WeaponSelectable& entry, bool isLeft) override;
  void Blue_SelectWeapon(WeaponSelectable& entry, bool isLeft) override;
  // The local weapon panel: the weapon after the chosen one in a hand, or 0
  // while the hand cannot change (not the local colour, no ship yet, ready
  // pressed, the match running); choosing tells the other device too.
  int NextWeapon(bool isRed, bool isLeft) const;
  void ChooseWeapon(bool isRed, int weapon, bool isLeft, kv::GameObject* icon);
  void Red_SelectWeapon_Other(int weapon, bool isLeft);
  void Blue_SelectWeapon_Other(int weapon, bool isLeft);
  void PlayerReady(bool isRed) override;
  void OtherPlayerReady(bool isRed) override;
  void StartGame_All_VS();
  void VersusShoot_Red(bool isLeft) override;
  void VersusShoot_Blue(bool isLeft) override;
  void PlayerHit(bool isRed) override;
  void SetSharedLife() override;
  void LifeReceived(bool, BonusLife*) override {}
  void LevelDefeated() override {}
  bool GetMatchInProgress() override { return matchStarted && levelStarted; }
  bool CanPause() override { return inSelection || matchStarted; }
  bool IsSolo() override { return false; }
  bool IsOnline() const override { return true; }
  bool HitStopsFiring() const override { return false; }
  void Lose_Finalised();

  bool IsCurrent() const;
  bool over() const { return over_; }
  bool redWon() const { return redWon_; }

  bool ReceiveCall(const kv::RemoteCall& call) override;

 protected:
  void awake() override;

 private:
  void SetShip(Player_Online* ship, bool isRed);
  void SelectWeapon(bool isRed, int weapon, bool isLeft, kv::GameObject* icon, bool send);
  // The icon of the choice with this id in a colour's hand, or null.
  kv::GameObject* ChoiceIcon(bool isRed, bool isLeft, int weapon, bool* found) const;
  void BothReady();
  void VersusOver(bool redWin);
  void ShowShootButtons(bool shown);
  kv::Routine StartRoutine();
  kv::Routine VictoryRoutine(bool redWin);

  bool over_ = false;
  bool redWon_ = false;
};
