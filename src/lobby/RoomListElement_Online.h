#pragma once

#include <string>

#include "core/OnlineModes.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "net/room_types.h"

namespace kv {
class GameObject;
class Text;
}  // namespace kv
class Launcher_Online;

// One room of a lobby list: the owner's name and the room's kind, and the
// press that joins it.
class RoomListElement_Online : public kv::Component {
 public:
  kv::RoomInfo roomInfo;
  std::string owner;
  RoomType roomType = RoomType::BossFight;
  kv::Ref<Launcher_Online> launcher;
  kv::Ref<kv::Text> roomNameText;
  kv::Ref<kv::GameObject> bossFightIcon;
  kv::Ref<kv::GameObject> versusIcon;

  // Shows `info` as a room of `type`.
  void SetRoom(const kv::RoomInfo& info, RoomType type);
  // Joins the room while it waits for its second player; otherwise says it is gone.
  void Join();

  // A room one more player may join: exactly one inside, listed, open, visible.
  static bool Joinable(const kv::RoomInfo& info);
};
