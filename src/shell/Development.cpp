/*
 * Edits the stored ticket total directly and redraws the label from the store after each change,
 * so the two agree; a restart loads the current scene's index again.
 */
#include "shell/Development.h"

#include <string>

#include "engine/world.h"
#include "core/Prefs.h"

void Development::on_enable() { ShowTickets(); }

void Development::ShowTickets() {
  if (kv::Text* t = ticketsText.get()) t->set_text(std::to_string(Prefs::GetInt("tickets")));
}

void Development::AddTicket(int tickets) {
  Prefs::SetInt("tickets", Prefs::GetInt("tickets") + tickets);
  ShowTickets();
}

void Development::RestartScene() { world().load_scene(world().scene_index()); }
