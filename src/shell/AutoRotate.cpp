/*
 * Advances the local z angle by speed times frame time; with `unscaled` set it keeps turning while
 * the time scale is 0.
 */
#include "shell/AutoRotate.h"

#include "engine/game_object.h"
#include "engine/world.h"

void AutoRotate::update() {
  const kv::Time& time = world().time();
  glm::vec3 euler = transform().local_euler();
  euler.z += rotationSpeed * (unscaled ? time.unscaled_delta_time : time.delta_time);
  transform().set_local_euler(euler);
}
