#pragma once

#include <string>
#include <unordered_map>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/ref.h"
#include "engine/room_client.h"
#include "engine/scene_singleton.h"

namespace kv {
class GameObject;
}
class RoomView;

// The scene objects with a network view of their own, by their fixed ids.
namespace scene_views {
inline constexpr kv::ViewId kBossFightManager = 1;
inline constexpr kv::ViewId kBossManager = 2;
inline constexpr kv::ViewId kVersusManager = 3;
inline constexpr kv::ViewId kRoomManager = 4;
}  // namespace scene_views

// This scene's side of the room: the objects that exist on both devices by
// their view ids, the copies made of what the other device creates, the
// remote calls delivered to them, and the transforms each device sends of
// what it owns and follows of what it does not.
class NetSession : public kv::SceneSingleton<NetSession>, private kv::RoomListener {
 public:
  // The transforms arrive this often; a copy glides from the last one
  // received to the newest over one interval.
  float sendRate = 20.0f;

  // Creates a networked object from an allowed template here and on the
  // other device, owned by this one. Null when the room refuses it.
  kv::GameObject* Instantiate(const std::string& templateName, const glm::vec3& position, const glm::quat& rotation);
  RoomView* Find(kv::ViewId viewID) const;

  void Register(RoomView& view);
  void Unregister(RoomView& view);

  // Remote calls that found no object (one gone already) since the scene began.
  int droppedCalls = 0;

 protected:
  void awake() override;
  void on_destroy() override;
  void late_update() override;

 private:
  struct Follow {
    glm::vec3 from{0.0f}, to{0.0f};
    glm::quat fromRotation{1.0f, 0.0f, 0.0f, 0.0f}, toRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 received{0.0f};
    glm::quat receivedRotation{1.0f, 0.0f, 0.0f, 0.0f};
    float t = 1.0f;
    bool moving = false;
  };

  kv::GameObject* MakeCopy(const kv::NetObject& object);
  void Synchronize(RoomView& view, Follow& follow, float dt);

  void on_object_created(const kv::NetObject& object) override;
  void on_object_destroyed(kv::ViewId viewID) override;
  void on_remote_call(const kv::RemoteCall& call) override;

  kv::RoomClient* client_ = nullptr;
  std::unordered_map<kv::ViewId, kv::Ref<RoomView>> views_;
  std::unordered_map<kv::ViewId, Follow> follows_;
};
