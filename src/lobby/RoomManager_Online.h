#pragma once

#include <cstdint>

#include "core/OnlineModes.h"
#include "engine/ref.h"
#include "engine/room_client.h"
#include "engine/scene_singleton.h"

namespace kv {
class Button;
class GameObject;
}  // namespace kv

// The pair of players of an online room and the start of their match on
// both devices: the host starts and sends the match seed, the other device
// starts when the seed arrives, with the playground turned half a turn.
class RoomManager_Online : public kv::SceneSingleton<RoomManager_Online>, private kv::RoomListener {
 public:
  RoomType roomType = RoomType::BossFight;
  kv::RoomPlayer hostPlayer;
  kv::RoomPlayer otherPlayer;
  kv::Ref<kv::Button> pauseButton;
  kv::Ref<kv::GameObject> playground;
  bool isFlipped = false;

  // The scene object of every room that carries the calls to this manager
  // (the online match's table of scene views keeps this id for it).
  static constexpr kv::ViewId kViewId = 4;

  void SetPair(const kv::RoomPlayer& host, const kv::RoomPlayer& other, RoomType type);
  void StartGame_Host();
  void StartGame_Other(int seed);
  // True once this device's match has started, until the scene reloads.
  bool Started() const { return started_; }

 protected:
  void awake() override;
  void on_destroy() override;

 private:
  void on_remote_call(const kv::RemoteCall& call) override;
  // What both starts share after the mode is chosen.
  void BeginOnline(bool isHost);

  bool started_ = false;
};
