#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include <glm/vec3.hpp>

#include "core/OnlineModes.h"
#include "core/OnlineScreens.h"
#include "engine/ref.h"
#include "engine/room_client.h"
#include "engine/routine.h"
#include "engine/scene_singleton.h"

namespace kv {
class GameObject;
class Text;
}  // namespace kv
class RoomListManager_Online;
class Window;

// Online play's screens and the service's callbacks: connecting, the lobby
// and its room lists, creating and joining a room, waiting in it, and the
// other player leaving.
class Launcher_Online : public kv::SceneSingleton<Launcher_Online>, public OnlineScreens, private kv::RoomListener {
 public:
  enum class OnlineScreen { Loading = 0, Lobby = 1, Room = 2, Game = 3 };

  std::string multiplayerVersion = "1000";
  kv::Ref<kv::GameObject> screens;
  kv::Ref<kv::GameObject> loadingScreen;
  kv::Ref<kv::GameObject> lobbyScreen;
  kv::Ref<kv::GameObject> roomScreen;
  kv::Ref<kv::GameObject> gameScreen;
  kv::Ref<kv::Text> loadingStatusText;
  kv::Ref<kv::GameObject> longLoading;
  // Shown under the status once the service is gone: how to go on.
  kv::Ref<kv::GameObject> lostHint;
  bool isLoading = false;
  float timeoutCounter = 0.0f;
  kv::Ref<kv::Text> playerCountText;
  kv::Ref<RoomListManager_Online> bossFightList;
  kv::Ref<RoomListManager_Online> versusList;
  kv::Ref<RoomListManager_Online> bothList;
  kv::Ref<Window> warningWindow;
  glm::vec3 middlePoint{0.0f};
  glm::vec3 sidePoint{2400.0f, 0.0f, 0.0f};
  kv::Ref<kv::GameObject> playerList;
  kv::Ref<kv::GameObject> longWaiting;
  bool isWaiting = false;
  float roomCounter = 0.0f;
  std::string foundPlayerSound = "sfx_upgrade";
  float roomRefreshTime = 4.0f;
  float roomRefreshCounter = 0.0f;
  kv::Ref<kv::GameObject> onScreen;
  bool isHost = false;
  bool joinedLobby = false;
  bool creatingRoom = false;
  // The round trip to the service, measured while waiting in a room.
  kv::Ref<kv::Text> roundTripText;
  // "Waiting for a second player": hidden once the room holds both.
  kv::Ref<kv::GameObject> waitingText;

  static constexpr float kLongLoadingAfter = 8.0f;
  static constexpr float kLongWaitingAfter = 15.0f;
  static constexpr float kLeaveAfterOtherLeft = 2.0f;

  // Bound to the controls of the screens.
  void OpenOnline(bool isBossfight);
  void CloseOnline();
  void CloseRoom();

  void OpenScreen(OnlineScreen screen);
  // The online modes open it once they have placed the local ship.
  void OpenGameScreen() override { OpenScreen(OnlineScreen::Game); }
  OnlineScreen CurrentScreen() const { return current_; }

  void CreateRoom(RoomType type);
  void JoinRoom(const kv::RoomInfo& info);
  // Drops the rooms that cannot be joined any more from the lists.
  void RefreshLists();
  // The player count, the lists and the no-rooms wait.
  void RefreshLobby();

  // The service went away outside a match: the loading screen says so, and
  // BACK leads to the menu, from where online play opens again.
  bool ServiceLost() const { return serviceLost_; }

  // The last round trip measured, in milliseconds, or a negative value.
  double RoundTripMs() const { return roundTripMs_; }

 protected:
  void awake() override;
  void on_destroy() override;
  void update() override;

 private:
  using Clock = std::chrono::steady_clock;

  kv::RoomClient* Client() const;
  void Connect();
  void SetStatus(const std::string& text);
  void MeasureRoundTrip();
  kv::Routine LeaveAfterOtherLeft(bool hostPlaysOn);
  void ShowLeaving(const char* message);

  void on_connected() override;
  void on_disconnected(kv::DisconnectCause cause, const std::string& detail) override;
  void on_error(const std::string& text) override;
  void on_joined_lobby() override;
  void on_room_list_update(const std::vector<kv::RoomInfo>& changed) override;
  void on_created_room() override;
  void on_create_room_failed(int code, const std::string& message) override;
  void on_joined_room() override;
  void on_join_room_failed(int code, const std::string& message) override;
  void on_player_entered(const kv::RoomPlayer& player) override;
  void on_player_left(const kv::RoomPlayer& player) override;
  void on_room_properties_changed(const kv::RoomProperties& changed) override;

  OnlineScreen current_ = OnlineScreen::Loading;
  bool online_ = false;  // between OpenOnline and CloseOnline
  bool leaving_ = false;
  bool serviceLost_ = false;
  // Round trips: a room property set by this device comes back from the service.
  std::uint32_t pingSent_ = 0;
  Clock::time_point pingAt_{};
  bool pingPending_ = false;
  float pingCounter_ = 0.0f;
  double roundTripMs_ = -1.0;
};
