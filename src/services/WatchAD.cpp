/*
 * Tracks progress towards VIP in the stored count Stats::kVIP and keeps the panel in step with it.
 * Pressed only asks for a video; the count moves in WatchedAD, which also pays the tickets.
 * Refresh redraws from the stored count, so the component keeps no copy of its own.
 */
#include "services/WatchAD.h"

#include <string>

#include "bosses/BossManager.h"
#include "core/Prefs.h"
#include "core/Warning.h"
#include "economy/TicketManager.h"
#include "services/AdvertisementManager.h"
#include "shell/Manager.h"
#include "shell/Stats.h"

void WatchAD::on_enable() {
  if (!Prefs::HasKey(Stats::kVIP)) Prefs::SetInt(Stats::kVIP, 0);
  Refresh();
}

void WatchAD::Refresh() {
  const int watched = Prefs::GetInt(Stats::kVIP);
  // With 3 videos watched the label reads 5 - 3 = 2; at 5 the code goes on to swap the panels.
  if (kv::Text* label = remainingVideos.get()) label->set_text(std::to_string(kVideosForVip - watched));
  if (watched < kVideosForVip) return;
  if (showAD)
    if (kv::GameObject* other = pellmoraAD.get()) other->set_active(true);
  if (kv::GameObject* main = mainAD.get()) main->set_active(false);
  if (kv::GameObject* whole = wholeAD.get()) whole->set_active(false);
}

void WatchAD::Pressed() {
  const kv::GameObject* notReady = unavailable.get();
  if (notReady != nullptr && notReady->active_in_hierarchy()) {
    if (Warning* warning = Warning::Instance()) warning->ShowWarning("Try again later", true);
    return;
  }
  if (AdvertisementManager* adverts = AdvertisementManager::Instance()) adverts->ShowVideoAD_VIP();
}

void WatchAD::WatchedAD() {
  Prefs::Increment(Stats::kVIP);
  if (TicketManager* tickets = TicketManager::Instance()) tickets->AddTicket(kTicketsPerVideo, false);
  if (BossManager* roster = BossManager::Instance()) roster->ReceiveTickets_EffectOnly(kTicketsPerVideo);
  // The hint is worked out from the stored ticket total, so this has to follow AddTicket.
  if (Manager* manager = Manager::Instance()) manager->RefreshFewTickets();
  Refresh();
}
