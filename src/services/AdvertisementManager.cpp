/*
 * Keeps adverts of five kinds loaded and passes their rewards to the game. Startup copies the unit
 * identifiers and asks the backend for options; once these arrive, or the defaults stand in for
 * them, update() drives the first loading, the readiness indicators and the reload pass. Loading
 * goes through Request(), which fills a unit's slot and attaches listeners that lead back, by unit
 * identifier, to RewardEarned() and then Closed(). The canReload flags are shared by all these
 * paths: they decide what the reload pass refills, but do not stop a loaded advert from being
 * shown.
 */
#include "services/AdvertisementManager.h"

#include "backend/BackendRequests.h"
#include "core/GameMode.h"
#include "core/GameModeManager.h"
#include "core/Prefs.h"
#include "engine/device_service.h"
#include "services/VideoRewards.h"
#include "services/WatchAD.h"
#include "shell/Modifiers.h"
#include "shell/Stats.h"

void AdvertisementManager::awake() {
  const kv::Settings::AdvertUnits& units = kv::SettingsService::Of(world()).advert_units;
  interstitialID = units.interstitial_id;
  interstitialID_High = units.interstitial_id_high;
  interstitialID_Medium = units.interstitial_id_medium;
  reviveID = units.revive_id;
  reviveID_High = units.revive_id_high;
  reviveID_Medium = units.revive_id_medium;
  vipID = units.vip_id;
  vipID_High = units.vip_id_high;
  vipID_Medium = units.vip_id_medium;
  dailyticketID = units.dailyticket_id;
  dailybossID = units.dailyboss_id;
  appID = units.app_id;
  url_g_ad = AdOptionsScriptUrl("g_ad.php");

  ADOptionsDownloaded = false;
  initialized = false;
  reloadTimer = reloadTimerBase;
  // Makes this object reachable through the Adverts interface; on_destroy() withdraws it again.
  Services::Provide<Adverts>(*this, *this);
}

void AdvertisementManager::LoadMatchAdverts() {
  StartLoading_Interstitial(false);
  StartLoading_Revive(false);
}

void AdvertisementManager::on_enable() {
  // Disabling and re-enabling the object must not initialise the service or download the options a
  // second time.
  if (startedUp_) return;
  startedUp_ = true;
  kv::AdvertService::Of(world()).initialize(appID, [] {});
  DownloadOptions();
  SetIndicator(videoReady_VIP, videoNotReady_VIP, false);
  SetIndicator(videoReady_Daily, videoNotReady_Daily, false);
  SetIndicator(videoReady_Revive, videoNotReady_Revive, false);
  SetIndicator(videoReady_DailyBoss, {}, false);
}

void AdvertisementManager::DownloadOptions() {
  // The answer can arrive after this component is gone, so the callbacks hold a Ref and do nothing
  // once it yields null.
  kv::Ref<AdvertisementManager> self(this);
  optionsRequest_ = RequestAdOptions(
      [self](const AdOptionsAnswer& answer) {
        if (AdvertisementManager* adverts = self.get()) adverts->ApplyOptions(answer);
      },
      [self] {
        if (AdvertisementManager* adverts = self.get()) adverts->OptionsFailed();
      });
}

// With useDefaultOnBP set in the answer and the best-performance preference at 1, the other
// options are ignored and the values already held stay: no high or medium units, no preloading, a
// 15-second reload base. Either way the options count as settled, which lets update() start
// loading.
void AdvertisementManager::ApplyOptions(const AdOptionsAnswer& answer) {
  optionsRequest_ = 0;
  useDefaultOnBP = answer.useDefaultOnBP;
  if (!(useDefaultOnBP && Prefs::GetInt(Modifiers::kBestPerformance) == 1)) {
    preloadMatchAD = answer.preloadMatchAD;
    useH = answer.useH;
    useM = answer.useM;
    reloadTimer = reloadTimerBase = static_cast<float>(answer.reloadTimer);
  }
  ADOptionsDownloaded = true;
}

// The first failure (offlineCounter 1) schedules one retry, counted down in update(); the second
// (offlineCounter 2) gives up on the backend and settles for the defaults.
void AdvertisementManager::OptionsFailed() {
  // The request has logged the failure with the transport's reason.
  optionsRequest_ = 0;
  downloadFailed = true;
  ++offlineCounter;
  if (offlineCounter >= 2) {
    UseDefaultOptions();
    return;
  }
  failureTimer = NextFailureDelay(nextfailureTimer);
  retryPending_ = true;
}

// Changes no option value: the fields already hold the defaults, so it is enough to mark the
// options as settled and drop a waiting retry.
void AdvertisementManager::UseDefaultOptions() {
  retryPending_ = false;
  ADOptionsDownloaded = true;
}

void AdvertisementManager::on_destroy() {
  Services::Withdraw<Adverts>(*this, *this);
  // A non-zero identifier means a request is still under way. Both callbacks reset it to 0, so a
  // finished request is not cancelled here.
  if (optionsRequest_ != 0) BackendTransport::Of(world()).Cancel(optionsRequest_);
  optionsRequest_ = 0;
}

void AdvertisementManager::update() {
  const float dt = world().time().unscaled_delta_time;
  if (retryPending_) {
    failureTimer -= dt;
    if (failureTimer <= 0.0f) {
      retryPending_ = false;
      DownloadOptions();
    }
  }
  // Until the options are settled the timed work below waits, since useH, useM and preloadMatchAD
  // decide what it requests.
  if (!ADOptionsDownloaded) return;

  // NOTE: real time, not game time: the menu runs with game time stopped,
  // and a player who never starts a match still gets the menu's videos.
  if (!initialized && world().time().unscaled_time >= kFirstLoadingDelay) FirstLoading();

  indicatorTimer_ -= dt;
  if (indicatorTimer_ <= 0.0f) {
    indicatorTimer_ = timer;
    UpdateIndicators();
  }

  reloadTimer -= dt;
  if (reloadTimer <= 0.0f) {
    // Later passes come 5 seconds further apart than the first: with a base of 15, the first runs
    // after 15 seconds and the next ones every 20, unless a StartLoading call sets the timer back
    // to 15.
    reloadTimer = reloadTimerBase + 5.0f;
    ReloadPass();
  }
}

// The slots point at the member adverts and identifiers, so assigning through a slot changes the
// manager itself. The list is built anew on each call and so carries the current useH and useM.
// Its order matters: FirstLoaded() and ReloadPass() both stop at the first loaded unit.
std::vector<AdvertisementManager::UnitSlot> AdvertisementManager::InterstitialUnits() {
  return {{&interstitialAD_High, &interstitialID_High, useH},
          {&interstitialAD_Medium, &interstitialID_Medium, useM},
          {&interstitialAD, &interstitialID, true}};
}

std::vector<AdvertisementManager::UnitSlot> AdvertisementManager::ReviveUnits() {
  return {{&reviveAD_High, &reviveID_High, useH}, {&reviveAD_Medium, &reviveID_Medium, useM}, {&reviveAD, &reviveID, true}};
}

std::vector<AdvertisementManager::UnitSlot> AdvertisementManager::VipUnits() {
  return {{&vipAD_High, &vipID_High, useH}, {&vipAD_Medium, &vipID_Medium, useM}, {&vipAD, &vipID, true}};
}

std::vector<AdvertisementManager::UnitSlot> AdvertisementManager::TicketUnits() {
  return {{&dailyticketAD, &dailyticketID, true}};
}

std::vector<AdvertisementManager::UnitSlot> AdvertisementManager::DailyBossUnits() {
  return {{&dailybossAD, &dailybossID, true}};
}

// Runs once, guarded by initialized. A VIP count of 4 still loads VIP videos, a count of 5 does
// not. Match adverts are forced here because an unforced call with preloading on would only drop
// the menu videos.
void AdvertisementManager::FirstLoading() {
  initialized = true;
  if (Prefs::GetInt(Stats::kVIP) > 4) {
    canReloadVIP = false;
  } else {
    canReloadVIP = true;
    RequestUnits(VipUnits(), kv::AdvertFormat::Rewarded);
  }
  if (Prefs::GetInt("DailyTicket") > 0 && !canReloadTicket) StartLoading_Ticket();
  if (preloadMatchAD) {
    StartLoading_Interstitial(true);
    StartLoading_Revive(true);
  }
}

void AdvertisementManager::StopWantingMenuVideos() {
  canReloadVIP = false;
  canReloadTicket = false;
  canReloadDailyBoss = false;
}

// With preloading off, any call loads interstitials and stops wanting the menu videos. With
// preloading on, a forced call (from the menu) loads and leaves the menu videos wanted, while an
// unforced one (from LoadMatchAdverts()) loads nothing.
void AdvertisementManager::StartLoading_Interstitial(bool forced) {
  if (!preloadMatchAD || forced) {
    canReloadInterstitial = true;
    reloadTimer = reloadTimerBase;
    if (!preloadMatchAD) StopWantingMenuVideos();
    RequestUnits(InterstitialUnits(), kv::AdvertFormat::Interstitial);
  } else {
    // The match adverts were preloaded in the menu; the match only frees
    // the menu's video slots.
    StopWantingMenuVideos();
  }
}

void AdvertisementManager::StartLoading_Revive(bool forced) {
  if (!preloadMatchAD || forced) {
    canReloadRevive = true;
    reloadTimer = reloadTimerBase;
    if (!preloadMatchAD) StopWantingMenuVideos();
    RequestUnits(ReviveUnits(), kv::AdvertFormat::Rewarded);
  } else {
    StopWantingMenuVideos();
  }
}

// Clears only the reload flag: an advert in its slot stays and can still be shown, and Closed()
// requests a revive unit again whatever the flag says.
void AdvertisementManager::StopLoading_Revive() { canReloadRevive = false; }

void AdvertisementManager::StopLoading_VIP() { canReloadVIP = false; }

void AdvertisementManager::StartLoading_Ticket() {
  canReloadTicket = true;
  RequestUnits(TicketUnits(), kv::AdvertFormat::Rewarded);
}

void AdvertisementManager::StopLoading_Ticket() { canReloadTicket = false; }

void AdvertisementManager::StartLoading_DailyBoss() {
  canReloadDailyBoss = true;
  RequestUnits(DailyBossUnits(), kv::AdvertFormat::Rewarded);
}

void AdvertisementManager::StopLoading_DailyBoss() { canReloadDailyBoss = false; }

void AdvertisementManager::RequestUnits(const std::vector<UnitSlot>& units, kv::AdvertFormat format) {
  for (const UnitSlot& unit : units)
    if (unit.enabled) Request(*unit.advert, *unit.id, format);
}

void AdvertisementManager::Request(std::shared_ptr<kv::Advert>& slot, const std::string& id,
                                   kv::AdvertFormat format) {
  // A new advert object replaces the old one; dropping the old one cancels
  // its reports.
  // NOTE: an advert on screen is not loaded, yet it must live to report its
  // reward and close; its close requests the unit again.
  if (slot && slot->is_showing()) return;
  slot = kv::AdvertService::Of(world()).create(format, id);
  // The failure report has no listener: a failed unit simply reads as not loaded, and the next
  // ReloadPass() requests it again if its kind is still wanted.
  Attach(*slot);
  slot->load(MakeRequest());
}

// Any value of the "ads" preference other than 1 asks for non-personalised adverts. The preference
// is read for each request, so a changed choice applies from the next load on.
kv::AdvertRequest AdvertisementManager::MakeRequest() const {
  kv::AdvertRequest request;
  // NOTE: emplace rather than operator[] with a literal, which trips a false
  // -Wrestrict of GCC 12 in the string assignment.
  if (Prefs::GetInt("ads") != 1) request.extras.emplace(std::string("npa"), std::string("1"));
  return request;
}

void AdvertisementManager::Attach(kv::Advert& advert) {
  kv::Ref<AdvertisementManager> self(this);
  // The listeners carry their own copy of the identifier, so they need no pointer to the advert,
  // whose slot may be refilled by the time they are used.
  const std::string unitId = advert.unit_id();
  advert.on_closed.add_listener([self, unitId] {
    if (AdvertisementManager* adverts = self.get()) adverts->Closed(unitId);
  });
  advert.on_reward_earned.add_listener([self, unitId] {
    if (AdvertisementManager* adverts = self.get()) adverts->RewardEarned(unitId);
  });
}

// Ignores the enabled flag, so a report from a unit that the options have since turned off still
// finds its kind. The returned pointer points into the caller's vector and lives no longer than
// it.
AdvertisementManager::UnitSlot* AdvertisementManager::FindUnit(std::vector<UnitSlot>& units,
                                                              const std::string& unitId) {
  for (UnitSlot& unit : units)
    if (*unit.id == unitId) return &unit;
  return nullptr;
}

void AdvertisementManager::Closed(const std::string& unitId) {
  // Every closed advert is followed by a fresh one of the same unit.
  std::vector<UnitSlot> interstitials = InterstitialUnits();
  if (UnitSlot* unit = FindUnit(interstitials, unitId)) {
    Request(*unit->advert, unitId, kv::AdvertFormat::Interstitial);
    return;
  }
  // NOTE: VIP and daily-ticket videos come back only while still wanted, so
  // the fifth VIP video and a claimed daily ticket load nothing more.
  const bool wanted[] = {true, canReloadVIP, canReloadTicket, true};
  // kind indexes wanted, so the list below must keep the same order: revive, VIP, ticket, daily
  // boss. A closed ticket video, for example, is found at kind 2 and is requested again only if
  // canReloadTicket is set.
  int kind = 0;
  for (std::vector<UnitSlot> units : {ReviveUnits(), VipUnits(), TicketUnits(), DailyBossUnits()}) {
    if (UnitSlot* unit = FindUnit(units, unitId)) {
      if (wanted[kind]) Request(*unit->advert, unitId, kv::AdvertFormat::Rewarded);
      return;
    }
    ++kind;
  }
}

// Runs before Closed() for the same advert, so a flag cleared here already counts when the close
// decides whether to load again. That works for VIP and ticket videos; for revive it only stops
// the reload pass, as the close still requests one fresh advert.
void AdvertisementManager::RewardEarned(const std::string& unitId) {
  std::vector<UnitSlot> revives = ReviveUnits();
  if (FindUnit(revives, unitId) != nullptr) {
    canReloadRevive = false;
    if (GameMode* mode = GameModeManager::Current()) mode->RevivedByAD();
    return;
  }
  std::vector<UnitSlot> vips = VipUnits();
  if (FindUnit(vips, unitId) != nullptr) {
    if (WatchAD* panel = watchAD.get()) panel->WatchedAD();
    // The close that follows requests the unit again while VIP videos are
    // still wanted.
    if (Prefs::GetInt(Stats::kVIP) > 4) canReloadVIP = false;
    return;
  }
  std::vector<UnitSlot> tickets = TicketUnits();
  if (FindUnit(tickets, unitId) != nullptr) {
    if (DailyTicketReward* receiver = DailyTicketReward::In(world())) receiver->WatchedAD();
    canReloadTicket = false;
    return;
  }
  std::vector<UnitSlot> dailyBoss = DailyBossUnits();
  // An identifier of no known kind is ignored. The daily-boss flag is left as it is, so this kind
  // goes on being refilled until StopLoading_DailyBoss() or StopWantingMenuVideos() clears it.
  if (FindUnit(dailyBoss, unitId) == nullptr) return;
  if (DailyBossReward* receiver = DailyBossReward::In(world())) receiver->WatchedAD();
}

// Gives the first enabled, loaded unit in list order: with high still loading and medium loaded,
// medium is returned even if default is loaded too. The slot keeps ownership, so the pointer must
// not be kept across a Request() for that unit.
kv::Advert* AdvertisementManager::FirstLoaded(const std::vector<UnitSlot>& units) {
  for (const UnitSlot& unit : units)
    if (unit.enabled && *unit.advert && (*unit.advert)->is_loaded()) return unit.advert->get();
  return nullptr;
}

void AdvertisementManager::ReloadPass() {
  auto reload = [this](const std::vector<UnitSlot>& units, kv::AdvertFormat format) {
    for (const UnitSlot& unit : units) {
      if (!unit.enabled) continue;
      // A loaded unit makes the ones after it unnecessary. If high is not loaded but medium is,
      // only high is requested again and default is left alone.
      if (*unit.advert && (*unit.advert)->is_loaded()) break;
      Request(*unit.advert, *unit.id, format);
    }
  };
  if (canReloadInterstitial) reload(InterstitialUnits(), kv::AdvertFormat::Interstitial);
  if (canReloadRevive) reload(ReviveUnits(), kv::AdvertFormat::Rewarded);
  if (canReloadVIP) reload(VipUnits(), kv::AdvertFormat::Rewarded);
  if (canReloadTicket) reload(TicketUnits(), kv::AdvertFormat::Rewarded);
  if (canReloadDailyBoss) reload(DailyBossUnits(), kv::AdvertFormat::Rewarded);
}

void AdvertisementManager::SetIndicator(const kv::Ref<kv::GameObject>& ready, const kv::Ref<kv::GameObject>& notReady,
                                        bool isReady) {
  if (kv::GameObject* object = ready.get()) object->set_active(isReady);
  if (kv::GameObject* object = notReady.get()) object->set_active(!isReady);
}

// An indicator needs both a wanted kind and a loaded unit, whereas the IsReady methods look only
// at the loaded unit. The two can therefore differ after a StopLoading call.
void AdvertisementManager::UpdateIndicators() {
  SetIndicator(videoReady_Revive, videoNotReady_Revive, canReloadRevive && FirstLoaded(ReviveUnits()) != nullptr);
  SetIndicator(videoReady_VIP, videoNotReady_VIP, canReloadVIP && FirstLoaded(VipUnits()) != nullptr);
  SetIndicator(videoReady_Daily, videoNotReady_Daily, canReloadTicket && FirstLoaded(TicketUnits()) != nullptr);
  SetIndicator(videoReady_DailyBoss, {}, canReloadDailyBoss && FirstLoaded(DailyBossUnits()) != nullptr);
}

bool AdvertisementManager::IsReady_Revive() { return FirstLoaded(ReviveUnits()) != nullptr; }

bool AdvertisementManager::IsReady_Interstitial() { return FirstLoaded(InterstitialUnits()) != nullptr; }

bool AdvertisementManager::IsReady_VIP() { return FirstLoaded(VipUnits()) != nullptr; }

void AdvertisementManager::ShowVideoAD_VIP() {
  kv::Advert* advert = FirstLoaded(VipUnits());
  if (advert == nullptr) return;
  // Switched off at once, because the periodic refresh may be up to 3 seconds away and the button
  // would go on promising a video.
  SetIndicator(videoReady_VIP, videoNotReady_VIP, false);
  advert->show();
}

void AdvertisementManager::ShowVideoAD_Daily() {
  kv::Advert* advert = FirstLoaded(TicketUnits());
  if (advert == nullptr) return;
  SetIndicator(videoReady_Daily, videoNotReady_Daily, false);
  advert->show();
}

void AdvertisementManager::ShowVideoAD_DailyBoss() {
  kv::Advert* advert = FirstLoaded(DailyBossUnits());
  if (advert == nullptr) return;
  SetIndicator(videoReady_DailyBoss, {}, false);
  advert->show();
}

// Does nothing when no interstitial is loaded, so callers need not ask IsReady_Interstitial()
// first.
void AdvertisementManager::ShowInterstitialAD() {
  if (kv::Advert* advert = FirstLoaded(InterstitialUnits())) advert->show();
}

void AdvertisementManager::ShowVideoAD_Revive() {
  kv::Advert* advert = FirstLoaded(ReviveUnits());
  if (advert == nullptr) return;
  SetIndicator(videoReady_Revive, videoNotReady_Revive, false);
  advert->show();
}
