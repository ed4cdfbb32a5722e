#pragma once

#include <string_view>
#include <vector>

#include "core/OnlineArena.h"
#include "core/OnlineModes.h"
#include "engine/ref.h"
#include "engine/scene_singleton.h"

namespace kv {
class GameObject;
}
class BossFightManager_Online;
class GameMode;
class Player_Online;
class RoomView;
class VersusManager_Online;

// The online match of this scene: the start on each device that the lobby
// hands over, what kind of room it is, and whether this device shows the
// playground turned (the joiner).
class OnlineMatch : public kv::SceneSingleton<OnlineMatch>, public OnlineModes, public OnlineArena {
 public:
  // The container the online ships and their shots join.
  kv::Ref<kv::GameObject> gameParent;
  // Turned half a turn on the joiner's device.
  kv::Ref<kv::GameObject> playground;
  // Displays over the playground that turn half a turn with it on the
  // joiner's device (the ships' life rows).
  std::vector<kv::Ref<kv::GameObject>> turnedDisplays;
  kv::Ref<BossFightManager_Online> bossFight;
  kv::Ref<VersusManager_Online> versus;
  RoomType roomType = RoomType::BossFight;
  bool isHost = false;
  bool isFlipped = false;
  bool started = false;

  void StartOnlineMode(RoomType type, bool isHost) override;
  bool PlaysOnAlone(bool isHost) const override;
  bool MatchOver() const override;
  // A ship of the match has started here.
  void ShipArrived(Player_Online& ship);
  // The ship this device steers: Red on the host, Blue on the joiner.
  Player_Online* LocalShip() const;
  // Both players are ready: the host makes `mode` current, takes its view,
  // has the backend record the match and starts it on both devices.
  static void HostStartsMatch(GameMode& mode, RoomView* view, std::string_view logLine, std::string_view method);
  // The lobby's game screen, when the lobby is there.
  void OpenGameScreen();

  bool IsFlipped() const override { return isFlipped; }
  void OnlineBossDestroyed(Boss& boss, bool forced) override;

 protected:
  void awake() override;
  void on_destroy() override;
};
