/*
 * Hands the component's start on to the editor's Init, and does nothing when the reference
 * resolves to null.
 */
#include "editor/SpaceshipCreation_Assist.h"

#include "editor/SpaceshipCreation.h"

void SpaceshipCreation_Assist::start() {
  if (SpaceshipCreation* editor = spaceshipCreation.get()) editor->Init();
}
