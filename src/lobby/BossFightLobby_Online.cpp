#include "lobby/BossFightLobby_Online.h"

#include "engine/game_object.h"

void BossFightLobby_Online::OpenOnline() {
  if (kv::GameObject* s = screens.get()) s->set_active(true);
  if (kv::GameObject* s = loadingScreen.get()) s->set_active(true);
  if (kv::GameObject* m = menuScreen.get()) m->set_active(false);
  opened_ = true;
}

// NOTE: the menu screen this lobby hid comes back, or the player would face
// an empty menu after leaving online play.
void BossFightLobby_Online::CloseOnline() {
  if (kv::GameObject* s = screens.get()) s->set_active(false);
  if (opened_)
    if (kv::GameObject* m = menuScreen.get()) m->set_active(true);
  opened_ = false;
}
