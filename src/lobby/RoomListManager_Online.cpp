/*
 * Keeps one lobby list as references to the objects it instantiated, and answers questions about
 * rooms by reading the entry components on those objects. Lookups and replacement go through
 * Entries(), which passes over placeholders without such a component and objects that no longer
 * resolve. Clear works on the raw references instead, so placeholders go as well.
 */
#include "lobby/RoomListManager_Online.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/world.h"
#include "lobby/RoomListElement_Online.h"

std::vector<RoomListElement_Online*> RoomListManager_Online::Entries() const {
  std::vector<RoomListElement_Online*> out;
  for (const kv::Ref<kv::GameObject>& ref : entries_)
    if (kv::GameObject* object = ref.get())
      if (auto* entry = object->get_component<RoomListElement_Online>()) out.push_back(entry);
  return out;
}

void RoomListManager_Online::AddRoom(const kv::RoomInfo& info, RoomType type) {
  kv::GameObject* parent = listParent.get() != nullptr ? listParent.get() : &game_object();
  kv::GameObject* object = world().instantiate(entryTemplate, parent);
  if (object == nullptr) return;
  auto* entry = object->get_component<RoomListElement_Online>();
  if (entry == nullptr) entry = object->get_component_in_children<RoomListElement_Online>(true);
  // An object without the component cannot show a room, so it is destroyed and never tracked.
  if (entry == nullptr) {
    world().destroy(object);
    return;
  }
  entry->launcher = launcher;
  entry->SetRoom(info, type);
  entries_.emplace_back(object);
}

bool RoomListManager_Online::ReplaceRoom(const kv::RoomInfo& info) {
  bool found = false;
  for (RoomListElement_Online* entry : Entries())
    if (entry->roomInfo.name == info.name) {
      // The entry's own type is passed back in, so new info never changes a room's kind. The loop
      // runs on after a match, so entries sharing a name are all updated.
      entry->SetRoom(info, entry->roomType);
      found = true;
    }
  return found;
}

bool RoomListManager_Online::Contains(const std::string& roomName) const {
  const std::vector<RoomListElement_Online*> entries = Entries();
  return std::any_of(entries.begin(), entries.end(),
                     [&](const RoomListElement_Online* e) { return e->roomInfo.name == roomName; });
}

std::vector<kv::RoomInfo> RoomListManager_Online::RoomInfos() const {
  std::vector<kv::RoomInfo> out;
  for (const RoomListElement_Online* entry : Entries()) out.push_back(entry->roomInfo);
  return out;
}

void RoomListManager_Online::Clear() {
  for (const kv::Ref<kv::GameObject>& ref : entries_)
    if (kv::GameObject* object = ref.get()) world().destroy(object);
  entries_.clear();
}

kv::GameObject* RoomListManager_Online::AddPlaceholder(const std::string& templateName) {
  kv::GameObject* parent = listParent.get() != nullptr ? listParent.get() : &game_object();
  kv::GameObject* object = world().instantiate(templateName, parent);
  // Tracked beside the rooms so that Clear removes it too.
  if (object != nullptr) entries_.emplace_back(object);
  return object;
}

void RoomListManager_Online::Show(bool shown) {
  if (kv::GameObject* c = content.get()) c->set_active(shown);
}

bool RoomListManager_Online::Shown() const {
  const kv::GameObject* c = content.get();
  // Without a content object the list counts as not shown, whatever Show was last given.
  return c != nullptr && c->active_self();
}
