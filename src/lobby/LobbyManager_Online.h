#pragma once

#include <string>
#include <vector>

#include "engine/ref.h"
#include "engine/scene_singleton.h"

namespace kv {
class GameObject;
}
class RoomListManager_Online;

// The lobby's filters (which room kinds are listed), the versus lock, the
// create buttons and the no-rooms entries shown while the lists stay empty.
class LobbyManager_Online : public kv::SceneSingleton<LobbyManager_Online> {
 public:
  kv::Ref<RoomListManager_Online> bossFightList;
  kv::Ref<RoomListManager_Online> versusList;
  kv::Ref<RoomListManager_Online> bothList;
  bool showBossFight = true;
  bool showVersus = false;
  kv::Ref<kv::GameObject> bossFightTick;
  kv::Ref<kv::GameObject> versusTick;
  kv::Ref<kv::GameObject> versusLock;
  kv::Ref<kv::GameObject> versusToggle;
  kv::Ref<kv::GameObject> createRoomLock;
  float waitTimer = 0.0f;
  bool isWaiting = false;
  std::string noRoomsTemplate;
  std::vector<kv::Ref<kv::GameObject>> noRoomsInfos;

  static constexpr int kRequiredBossFights = 5;
  static constexpr float kNoRoomsAfter = 6.0f;

  // The filters as the boss-fight entry or the versus entry opens them.
  void OpenBossFight();
  void OpenVersus();

  void CreateRoomBossFight();
  void CreateRoomVersus();
  void Toggle_BossFight();
  void Toggle_Versus();
  void ShowBossFightList();
  void ShowVersusList();
  void ShowBothList();

  // Starts the wait after which the lists say that there are no rooms.
  void WaitingForRooms();
  // A room is listed: the no-rooms entries go and the wait ends.
  void RoomFound();

  // "To unlock, play N more Boss Fights".
  static std::string LockedWarning();

 protected:
  void update() override;

 private:
  void HideAllLists();
  void ShowFiltered();
};
