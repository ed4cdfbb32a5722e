/*
 * Runs the daily ticket from offer to collection, with the stored "DailyTicket" number (1 waiting,
 * 0 collected) carrying the state between runs. DailyAvailable opens the offer, GetFree or
 * WatchedAD pays it out, and both end in Claimed, which closes it. The `claimed` member blocks a
 * second payout.
 */
#include "shop/DailyTicket.h"

#include "core/CouponHint.h"
#include "core/Prefs.h"
#include "core/SoundPlayer.h"
#include "core/Warning.h"
#include "economy/TicketManager.h"
#include "services/AdvertisementManager.h"

namespace {

// An unset or vanished object counts as not shown.
bool Shown(const kv::Ref<kv::GameObject>& object) {
  const kv::GameObject* o = object.get();
  return o != nullptr && o->active_self();
}

void Warn(const char* message) {
  if (Warning* warning = Warning::Instance()) warning->ShowWarning(message, true);
}

}  // namespace

void DailyTicket::awake() { Services::Provide<DailyTicketReward>(*this, *this); }

void DailyTicket::on_destroy() { Services::Withdraw<DailyTicketReward>(*this, *this); }

void DailyTicket::start() {
  if (!Prefs::HasKey("DailyTicket")) Prefs::SetInt("DailyTicket", 0);
  // An offer left uncollected in an earlier run is opened again, without waiting for another
  // reset.
  if (Prefs::GetInt("DailyTicket") > 0) DailyAvailable();
}

void DailyTicket::DailyAvailable() {
  kv::set_active(storeNotification, true);
  kv::set_active(buttonNotification, true);
  Prefs::SetInt("DailyTicket", 1);
  kv::set_active(unavailable, false);
  if (kv::Component* shine = shineAnimator.get()) shine->set_enabled(true);
  if (AdvertisementManager* adverts = AdvertisementManager::Instance()) adverts->StartLoading_Ticket();
}

void DailyTicket::Open() {
  if (Shown(unavailable)) {
    // With nothing to collect, the connection indicator picks the reason: online means today's
    // ticket is gone, offline means a connection is needed first.
    Warn(Shown(connection) ? kComeBackTomorrow : kConnect);
    return;
  }
  kv::set_active(storeNotification, false);
  kv::set_active(buttonNotification, false);
  if (Window* window = dailyTicketWindow.get()) window->Appear();
}

void DailyTicket::GetFree() {
  if (claimed) return;
  if (CouponHint* hint = CouponHint::In(world())) hint->RefreshFewTickets();
  if (TicketManager* manager = TicketManager::Instance()) manager->AddTicket(kFreeTickets, false);
  // One burst for the 10 free tickets, two for the 20 of the video; set before the effect plays.
  if (kv::ParticleEmitter* effect = tickets.get()) effect->burst_count = 1;
  Prefs::Increment("received_dailyticket");
  PlayTickets();
  Claimed();
}

void DailyTicket::PressedWatchAD() {
  if (Shown(ADUnavailable)) {
    Warn(kTryAgainLater);
    return;
  }
  // Pays nothing yet; the tickets come in WatchedAD.
  if (AdvertisementManager* adverts = AdvertisementManager::Instance()) adverts->ShowVideoAD_Daily();
}

void DailyTicket::WatchedAD() {
  if (claimed) return;
  claimed = true;
  kv::set_active(ADAvailable, false);
  kv::set_active(ADUnavailable, true);
  Prefs::Increment("Daily_AD");
  if (TicketManager* manager = TicketManager::Instance()) manager->AddTicket(kVideoTickets, false);
  if (kv::ParticleEmitter* effect = tickets.get()) effect->burst_count = 2;
  // Videos raise both counters, the free ticket only "received_dailyticket", so free collections
  // are the difference.
  Prefs::Increment("watched_dailyticket");
  Prefs::Increment("received_dailyticket");
  start_routine(PlayTicketsLater());
  if (SoundPlayer* sound = SoundPlayer::In(world()); sound != nullptr && !buySound.empty())
    sound->PlaySound(buySound);
  Claimed();
}

// Undoes what DailyAvailable set up: the stored number, the cover, the shine and the loading of
// the video.
void DailyTicket::Claimed() {
  claimed = true;
  Prefs::SetInt("DailyTicket", 0);
  kv::set_active(unavailable, true);
  if (kv::Component* shine = shineAnimator.get()) shine->set_enabled(false);
  if (Window* window = dailyTicketWindow.get()) window->Disappear();
  if (AdvertisementManager* adverts = AdvertisementManager::Instance()) adverts->StopLoading_Ticket();
}

kv::Routine DailyTicket::PlayTicketsLater() {
  // Real time, so the wait also passes while the game is paused.
  co_await kv::wait_realtime(0.5f);
  PlayTickets();
}

void DailyTicket::PlayTickets() {
  if (kv::ParticleEmitter* effect = tickets.get()) effect->play();
}
