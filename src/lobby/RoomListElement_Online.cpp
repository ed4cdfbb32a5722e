/*
 * Fills one list entry from a room's info and turns a press on it into a join request or a
 * warning. SetRoom stores the info that Join later tests, so a press is judged by the last info
 * given.
 */
#include "lobby/RoomListElement_Online.h"

#include "core/Warning.h"
#include "engine/game_object.h"
#include "engine/text.h"
#include "engine/world.h"
#include "lobby/Launcher_Online.h"

bool RoomListElement_Online::Joinable(const kv::RoomInfo& info) {
  return info.player_count == 1 && !info.removed_from_list && info.is_open && info.is_visible;
}

void RoomListElement_Online::SetRoom(const kv::RoomInfo& info, RoomType type) {
  roomInfo = info;
  owner = info.name;
  roomType = type;
  if (kv::Text* text = roomNameText.get()) text->set_text(owner + "'s Room");
  if (kv::GameObject* icon = bossFightIcon.get()) icon->set_active(type == RoomType::BossFight);
  if (kv::GameObject* icon = versusIcon.get()) icon->set_active(type == RoomType::Versus);
}

void RoomListElement_Online::Join() {
  // The launcher handed over by the list comes first; the scene's own is only a fallback.
  Launcher_Online* online = launcher.get();
  if (online == nullptr) online = Launcher_Online::InstanceIn(world());
  if (online != nullptr && Joinable(roomInfo)) {
    online->JoinRoom(roomInfo);
    return;
  }
  if (Warning* warning = Warning::InstanceIn(world())) warning->ShowWarning("Room does not exist!", true);
}
