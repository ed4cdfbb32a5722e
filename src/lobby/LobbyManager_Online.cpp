/*
 * Decides which of three room lists the lobby shows, whether versus rooms are locked, and when the
 * lists say that there are no rooms. Two filter flags select the list, and the toggles keep at
 * least one of them on. Launcher_Online opens the lobby in one of two modes, starts the no-rooms
 * wait with WaitingForRooms and ends it with RoomFound; update adds the placeholder entries once
 * the wait runs out.
 */
#include "lobby/LobbyManager_Online.h"

#include "core/Prefs.h"
#include "core/Warning.h"
#include "engine/game_object.h"
#include "engine/world.h"
#include "lobby/Launcher_Online.h"
#include "lobby/RoomListManager_Online.h"
#include "shell/Stats.h"

namespace {

// Reads the object's own switch, not that of its parents, so a lock counts as shown even while the
// screen around it is hidden. A missing object counts as not shown.
bool Shown(const kv::Ref<kv::GameObject>& object) {
  const kv::GameObject* o = object.get();
  return o != nullptr && o->active_self();
}

// The versus rooms open to a player who played more than four boss fights.
bool VersusUnlocked() {
  return Prefs::HasKey(Stats::kBossFightPlays) && Prefs::GetInt(Stats::kBossFightPlays) > 4;
}

}  // namespace

// Subtracts the stored plays from kRequiredBossFights; without a stored count the full number is
// named. The limit of 4 has to match the one in VersusUnlocked.
std::string LobbyManager_Online::LockedWarning() {
  int missing = kRequiredBossFights;
  if (Prefs::HasKey(Stats::kBossFightPlays) && Prefs::GetInt(Stats::kBossFightPlays) <= 4)
    missing = kRequiredBossFights - Prefs::GetInt(Stats::kBossFightPlays);
  return "To unlock, play " + std::to_string(missing) + " more Boss Fights";
}

void LobbyManager_Online::HideAllLists() {
  for (const kv::Ref<RoomListManager_Online>& list : {bossFightList, versusList, bothList})
    if (RoomListManager_Online* l = list.get()) l->Show(false);
}

// One list shows: the combined one with both filters on, else the one on.
void LobbyManager_Online::ShowFiltered() {
  // The last branch can assume that boss fights are on, because the toggles refuse to switch off
  // the only filter left.
  if (showBossFight && showVersus) ShowBothList();
  else if (showVersus) ShowVersusList();
  else ShowBossFightList();
}

// A player with versus unlocked starts with both filters on and sees the combined list, although
// boss fights were asked for.
void LobbyManager_Online::OpenBossFight() {
  HideAllLists();
  showBossFight = true;
  showVersus = false;
  kv::set_active(bossFightTick, true);
  if (VersusUnlocked()) {
    kv::set_active(versusLock, false);
    kv::set_active(createRoomLock, false);
    kv::set_active(versusToggle, true);
    showVersus = true;
  } else {
    kv::set_active(versusLock, true);
    kv::set_active(createRoomLock, true);
    kv::set_active(versusToggle, false);
    ShowBossFightList();
  }
  kv::set_active(versusTick, showVersus);
  if (showBossFight && showVersus) ShowBothList();
}

// Opens the versus controls without looking at the stored plays.
void LobbyManager_Online::OpenVersus() {
  HideAllLists();
  showBossFight = true;
  showVersus = true;
  kv::set_active(bossFightTick, true);
  kv::set_active(versusTick, true);
  ShowBothList();
  kv::set_active(versusLock, false);
  kv::set_active(createRoomLock, false);
  kv::set_active(versusToggle, true);
}

void LobbyManager_Online::CreateRoomBossFight() {
  if (Launcher_Online* launcher = Launcher_Online::InstanceIn(world())) launcher->CreateRoom(RoomType::BossFight);
}

void LobbyManager_Online::CreateRoomVersus() {
  // The visible lock is itself the state that blocks creating a room, so whoever shows or hides it
  // also changes what this button does.
  if (Shown(createRoomLock)) {
    if (Warning* warning = Warning::InstanceIn(world())) warning->ShowWarning(LockedWarning(), true);
    return;
  }
  if (Launcher_Online* launcher = Launcher_Online::InstanceIn(world())) launcher->CreateRoom(RoomType::Versus);
}

void LobbyManager_Online::Toggle_BossFight() {
  // With both filters on, a press leaves versus alone and a second press brings both back. With
  // boss fights alone the press is ignored, or no list would be left to show.
  if (showBossFight && !showVersus) return;
  showBossFight = !showBossFight;
  kv::set_active(bossFightTick, showBossFight);
  HideAllLists();
  ShowFiltered();
}

void LobbyManager_Online::Toggle_Versus() {
  // The same rule for the other filter: versus cannot be switched off while it is the only one on.
  if (showVersus && !showBossFight) return;
  showVersus = !showVersus;
  kv::set_active(versusTick, showVersus);
  HideAllLists();
  ShowFiltered();
}

void LobbyManager_Online::ShowBossFightList() {
  HideAllLists();
  if (RoomListManager_Online* l = bossFightList.get()) l->Show(true);
}

void LobbyManager_Online::ShowVersusList() {
  HideAllLists();
  if (RoomListManager_Online* l = versusList.get()) l->Show(true);
}

void LobbyManager_Online::ShowBothList() {
  HideAllLists();
  if (RoomListManager_Online* l = bothList.get()) l->Show(true);
}

// A call during a running wait starts it again from zero.
void LobbyManager_Online::WaitingForRooms() {
  waitTimer = 0.0f;
  isWaiting = true;
}

// The references are tested because an entry may already be gone, for instance with a cleared
// list.
void LobbyManager_Online::RoomFound() {
  for (const kv::Ref<kv::GameObject>& entry : noRoomsInfos)
    if (kv::GameObject* o = entry.get()) world().destroy(o);
  noRoomsInfos.clear();
  isWaiting = false;
}

void LobbyManager_Online::update() {
  if (!isWaiting) return;
  // Unscaled, so the wait also runs out while the game's time is stopped.
  waitTimer += world().time().unscaled_delta_time;
  if (waitTimer <= kNoRoomsAfter) return;
  // Entries of an earlier wait go first, or each list would collect a second placeholder.
  for (const kv::Ref<kv::GameObject>& entry : noRoomsInfos)
    if (kv::GameObject* o = entry.get()) world().destroy(o);
  noRoomsInfos.clear();
  // Each list gets its own entry, hidden lists included, so switching a filter later needs no new
  // wait.
  for (const kv::Ref<RoomListManager_Online>& list : {bossFightList, versusList, bothList})
    if (RoomListManager_Online* l = list.get())
      if (kv::GameObject* entry = l->AddPlaceholder(noRoomsTemplate)) noRoomsInfos.emplace_back(entry);
  isWaiting = false;
}
