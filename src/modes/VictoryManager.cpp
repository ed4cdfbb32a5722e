/*
 * Shows the solo or the two-player picture at once and, after four real seconds, the window that
 * leads back to the menu. Going back disconnects from the room, where there is a connection,
 * before the main scene loads.
 */
#include "modes/VictoryManager.h"

#include "core/Window.h"
#include "engine/game_object.h"
#include "engine/world.h"
#include "online/RoomConnection.h"
#include "shell/Manager.h"

void VictoryManager::Open(bool isSolo) {
  open_ = true;
  if (kv::GameObject* solo = soloObject.get()) solo->set_active(isSolo);
  if (kv::GameObject* duo = duoObject.get()) duo->set_active(!isSolo);
  start_routine(ShowBackToMenu());
}

kv::Routine VictoryManager::ShowBackToMenu() {
  // Real time: the slow motion of the last explosion must not delay it.
  co_await kv::wait_realtime(kBackToMenuDelay);
  if (Window* window = backToMenuWindow.get()) window->Appear();
}

void VictoryManager::BackToMenu() {
  if (RoomConnection* rooms = RoomConnection::In(world())) rooms->Disconnect();
  world().load_scene(Manager::kMainScene);
}
