/*
 * Resets two stored counters and flushes the store at once; loading the main scene is a separate
 * call from outside.
 */
#include "shell/CallScene.h"

#include "engine/store_service.h"
#include "engine/world.h"
#include "shell/Manager.h"
#include "core/Prefs.h"

void CallScene::start() {
  Prefs::SetInt("untilVideo", 0);
  Prefs::SetInt("watchVideo", 0);
  kv::StoreService::Of(world()).flush();
}

void CallScene::CallFirstScene() { world().load_scene(Manager::kMainScene); }
