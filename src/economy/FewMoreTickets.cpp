/*
 * Reads the stored ticket count and either switches its own object off or writes the missing
 * number; nothing here switches the object on again.
 */
#include "economy/FewMoreTickets.h"

#include <string>

#include "core/Prefs.h"
#include "economy/TicketManager.h"
#include "engine/game_object.h"

bool FewMoreTickets::IsCloseToCoupon(int tickets) {
  return tickets % TicketManager::kTicketsPerCoupon >= 12;
}

void FewMoreTickets::SetTickets() {
  const int tickets = Prefs::GetInt(TicketManager::kTickets);
  if (!IsCloseToCoupon(tickets)) {
    game_object().set_active(false);
    return;
  }
  // At 20 tickets per coupon, 35 tickets leave 15, so the label shows 5.
  if (kv::Text* label = ticketsText.get())
    label->set_text(std::to_string(TicketManager::kTicketsPerCoupon - tickets % TicketManager::kTicketsPerCoupon));
}
