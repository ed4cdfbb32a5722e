#pragma once

#include <string>
#include <vector>

#include "core/OnlineModes.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "net/room_types.h"

namespace kv {
class GameObject;
}
class Launcher_Online;
class RoomListElement_Online;

// One of the lobby's three room lists. It holds no rooms of its own: its
// rooms are those of its entries, children of `listParent`.
class RoomListManager_Online : public kv::Component {
 public:
  kv::Ref<Launcher_Online> launcher;
  kv::Ref<kv::GameObject> content;  // what shows when the list is the one shown
  std::string entryTemplate;        // an object template with a RoomListElement_Online
  kv::Ref<kv::GameObject> listParent;

  void AddRoom(const kv::RoomInfo& info, RoomType type);
  // Replaces the info of the entry of that room's name; false when none has it.
  bool ReplaceRoom(const kv::RoomInfo& info);
  bool Contains(const std::string& roomName) const;
  // The room infos of the entries, in list order.
  std::vector<kv::RoomInfo> RoomInfos() const;
  std::vector<RoomListElement_Online*> Entries() const;
  // Destroys every entry, the no-rooms entry too.
  void Clear();
  // Puts an object of `templateName` at the end of the list (the no-rooms entry).
  kv::GameObject* AddPlaceholder(const std::string& templateName);
  void Show(bool shown);
  bool Shown() const;

 private:
  // NOTE: destruction waits for the end of the frame, so the entries are
  // tracked here: a list emptied and filled again in one frame reads right.
  std::vector<kv::Ref<kv::GameObject>> entries_;
};
