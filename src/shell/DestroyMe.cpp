/*
 * Hands its own object, this component included, to the world for destruction.
 */
#include "shell/DestroyMe.h"

#include "engine/world.h"

void DestroyMe::DestroyMeInstant() { world().destroy(&game_object()); }
