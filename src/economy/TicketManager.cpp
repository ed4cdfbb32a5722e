/*
 * Keeps the stored balances and their labels in step: a grant increments the store, and the
 * balance that comes back goes to the matching refresh. A ticket grant passes on from there to the
 * upload and to the coupon progress, which can pay coupons within the same call. On enable the
 * labels and the bar are filled from the store. The object offers itself as the TicketSink on
 * awake and withdraws on destroy.
 */
#include "economy/TicketManager.h"

#include <string>

#include "core/CouponHint.h"
#include "core/Prefs.h"
#include "core/SeasonalEvents.h"
#include "core/TicketUploads.h"
#include "economy/ProgressionBar.h"

// The bosses pay their tickets through here.
void TicketManager::awake() { Services::Provide<TicketSink>(*this, *this); }

void TicketManager::on_destroy() { Services::Withdraw<TicketSink>(*this, *this); }

void TicketManager::on_enable() {
  // The defaults the key table gives to this manager.
  if (!Prefs::HasKey("coupon_progress")) Prefs::SetInt("coupon_progress", 0);
  if (!Prefs::HasKey(TicketManager::kTicketsWeekly)) Prefs::SetInt(TicketManager::kTicketsWeekly, 0);
  RefreshUI_Tickets(Prefs::GetInt(TicketManager::kTickets));
  RefreshUI_Coupons(Prefs::GetInt("coupons"));
  RefreshUI_Tokens(Prefs::GetInt("tokens"));
  RefreshUI_CouponProgress();
}

void TicketManager::AddTicket(int ticketAmount, bool addToWeekly) {
  const int tickets = Prefs::Increment(TicketManager::kTickets, ticketAmount);
  // Creates the weekly key even when this grant does not count towards the week, so it exists
  // after any call.
  if (!Prefs::HasKey(TicketManager::kTicketsWeekly)) Prefs::SetInt(TicketManager::kTicketsWeekly, 0);
  if (addToWeekly) {
    Prefs::Increment(TicketManager::kTicketsWeekly, ticketAmount);
    if (SeasonalEvents* events = SeasonalEvents::In(world())) events->ReceivedTickets(ticketAmount);
  }
  RefreshUI_Tickets(tickets);
  UploadTickets(ticketAmount, addToWeekly);
  if (CouponHint* hint = CouponHint::In(world())) hint->RefreshFewTickets();
  SetCouponProgress(ticketAmount);
}

void TicketManager::AddTicketDev(int ticketAmount) {
  RefreshUI_Tickets(Prefs::Increment(TicketManager::kTickets, ticketAmount));
  UploadTickets(ticketAmount, false);
  SetCouponProgress(ticketAmount);
}

void TicketManager::AddTicketDevDaily(int ticketAmount) { AddTicket(ticketAmount, true); }

void TicketManager::AddCoupons(int couponAmount) { RefreshUI_Coupons(Prefs::Increment("coupons", couponAmount)); }

void TicketManager::AddTokens(int tokenAmount) { RefreshUI_Tokens(Prefs::Increment("tokens", tokenAmount)); }

// Splits the grant into whole coupons and a rest. With 15 stored, 47 new tickets give a rest of 7
// and 2 coupons; 15 + 7 = 22 passes 20, so 2 is stored and 3 coupons are paid. One subtraction is
// enough, since a stored 0 to 19 plus a rest of at most 19 stays below 40.
void TicketManager::SetCouponProgress(int newTickets) {
  // NOTE: C++ division and remainder truncate towards zero, so a negative
  // grant lowers the progress by its remainder and the coupons by its quotient.
  int progress = Prefs::GetInt("coupon_progress") + newTickets % kTicketsPerCoupon;
  int gained = newTickets / kTicketsPerCoupon;
  if (progress >= kTicketsPerCoupon) {
    progress -= kTicketsPerCoupon;
    ++gained;
  }
  // Stored before the bar is refreshed, because RefreshUI_CouponProgress reads the store instead
  // of taking the amount.
  Prefs::SetInt("coupon_progress", progress);
  AddCoupons(gained);
  RefreshUI_CouponProgress();
}

void TicketManager::RefreshUI_Tickets(int newAmount) {
  if (kv::Text* label = ticketAmount_Text.get()) label->set_text(std::to_string(newAmount));
}

void TicketManager::RefreshUI_Coupons(int newAmount) {
  if (kv::Text* label = couponAmount_Text.get()) label->set_text(std::to_string(newAmount));
}

void TicketManager::RefreshUI_Tokens(int newAmount) {
  if (kv::Text* label = tokenAmount_Text.get()) label->set_text(std::to_string(newAmount));
}

void TicketManager::RefreshUI_CouponProgress() {
  if (ProgressionBar* bar = couponProgress.get()) bar->SetProgression(Prefs::GetInt("coupon_progress"));
}

void TicketManager::UploadTickets(int ticketAmount, bool addToWeekly) {
  if (TicketUploads* uploads = TicketUploads::In(world())) uploads->Update_Tickets_DB(ticketAmount, addToWeekly);
}
