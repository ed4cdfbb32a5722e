/*
 * Passes the owner's shooting orders to the Boss on the same object; a known order counts as
 * handled even without a boss or index.
 */
#include "netplay/Boss_Online.h"

#include "bosses/Boss.h"
#include "engine/game_object.h"

bool Boss_Online::ReceiveCall(const kv::RemoteCall& call) {
  Boss* boss = get_component<Boss>();
  if (call.method == "Shoot_Other") {
    if (const auto index = Arg<std::int32_t>(call, 0); index && boss != nullptr) boss->Shoot_Other(*index);
  } else if (call.method == "StopShoot_Other") {
    if (boss != nullptr) boss->StopShoot_Other();
  } else {
    return false;
  }
  return true;
}
