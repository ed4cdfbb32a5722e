#include "netplay/PlayerManager_Online.h"

#include "engine/log.h"
#include "netplay/NetSession.h"
#include "netplay/RoomView.h"

// NOTE: at start rather than when woken, because the host marks the object
// as its own right after creating it.
void PlayerManager_Online::start() {
  PV = get_component<RoomView>();
  RoomView* view = PV.get();
  if (view == nullptr || !view->IsMine()) return;
  kv::log_info("Create Player");
  if (NetSession* session = NetSession::Instance())
    session->Instantiate(isHost ? "Player Red Online" : "Player Blue Online", glm::vec3(0.0f),
                         glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}
