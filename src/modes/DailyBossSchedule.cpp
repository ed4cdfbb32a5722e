/*
 * Keeps two stored flags, one for the free attempt and one for the advert attempt, and picks the
 * button's view from them. After start() and a short delay CheckAvailability() reads them, with
 * the free attempt taking precedence. OpenDaily() notes which kind is being used, but the attempt
 * is spent only in PressedStart(), so opening and closing the window costs nothing. Using the free
 * attempt unlocks the advert one; using that leaves neither.
 */
#include "modes/DailyBossSchedule.h"

#include "bosses/BossManager.h"
#include "core/Prefs.h"
#include "core/Window.h"
#include "economy/BackgroundManager.h"
#include "engine/game_object.h"
#include "engine/world.h"
#include "services/AdvertisementManager.h"
#include "shell/Stats.h"

// The daily boss's rewarded advert reopens the window.
void DailyBossSchedule::awake() { Services::Provide<DailyBossReward>(*this, *this); }

// Undoes the registration from awake(), so the reward service doesn't keep pointing at a destroyed
// object.
void DailyBossSchedule::on_destroy() { Services::Withdraw<DailyBossReward>(*this, *this); }

void DailyBossSchedule::start() {
  // Shown until the delayed check has read the flags, so the button offers nothing too early.
  ShowView(unavailable.get());
  start_routine(DelayedCheck());
}

kv::Routine DailyBossSchedule::DelayedCheck() {
  co_await kv::wait_realtime(kCheckDelay);
  CheckAvailability();
}

void DailyBossSchedule::CheckAvailability() {
  checked_ = true;
  if (!Prefs::HasKey(Stats::kDailyBoss)) Prefs::SetInt(Stats::kDailyBoss, 0);
  if (!Prefs::HasKey(Stats::kDailyBossAd)) Prefs::SetInt(Stats::kDailyBossAd, 0);
  if (Prefs::GetInt(Stats::kDailyBoss) > 0) DailyAvailable();
  else if (Prefs::GetInt(Stats::kDailyBossAd) > 0) DailyADAvailable();
}

// Switches on the view that matches and the others off; passing null hides all three.
void DailyBossSchedule::ShowView(kv::GameObject* shown) {
  for (const kv::Ref<kv::GameObject>* view : {&available, &unavailable, &adAvailable})
    if (kv::GameObject* o = view->get()) o->set_active(o == shown);
}

// Resets the whole daily cycle: free attempt on, win and advert attempt cleared.
void DailyBossSchedule::DailyAvailable() {
  Prefs::SetInt(Stats::kDailyBoss, 1);
  Prefs::SetInt(Stats::kDailyBossDefeatedToday, 0);
  Prefs::SetInt(Stats::kDailyBossAd, 0);
  ShowView(available.get());
}

void DailyBossSchedule::DailyADAvailable() {
  if (AdvertisementManager* adverts = AdvertisementManager::Instance()) adverts->StartLoading_DailyBoss();
  // After a win today the view is left as it was, though the advert has already begun loading.
  if (Prefs::GetInt(Stats::kDailyBossDefeatedToday) == 0) ShowView(adAvailable.get());
}

void DailyBossSchedule::OpenAD() {
  if (AdvertisementManager* adverts = AdvertisementManager::Instance()) adverts->ShowVideoAD_DailyBoss();
}

void DailyBossSchedule::WatchedAD() {
  Prefs::Increment(Stats::kWatchedDailyBoss);
  OpenDaily(true);
}

void DailyBossSchedule::OpenDaily(bool forced) {
  // A watched advert passes forced and skips both tests; otherwise a free attempt must remain and
  // none may have been started.
  if (!forced && (Prefs::GetInt(Stats::kDailyBoss) <= 0 || started)) return;
  fromAD = forced;
  if (BackgroundManager* background = BackgroundManager::Instance()) background->SetPlayerSides();
  kv::set_active(menu, false);
  kv::set_active(onScreen, false);
  if (Window* window = dailyBossWindow.get()) {
    window->game_object().set_active(true);
    window->Appear();
  }
  // A second opening keeps the boss that already stands there.
  if (BossManager* roster = BossManager::Instance(); roster != nullptr && roster->currentDaily.get() == nullptr)
    roster->SpawnBossDaily();
}

void DailyBossSchedule::CloseDaily() {
  kv::set_active(menu, true);
  kv::set_active(onScreen, true);
  if (Window* window = dailyBossWindow.get()) {
    if (kv::GameObject* content = window->content.get()) content->set_active(false);
    window->game_object().set_active(false);
  }
  // The boss goes with the window; OpenDaily() spawns one when currentDaily is null.
  if (BossManager* roster = BossManager::Instance()) roster->DestroyDaily();
}

void DailyBossSchedule::PressedStart() {
  started = true;
  if (fromAD) {
    Prefs::SetInt(Stats::kDailyBossAd, 0);
    if (AdvertisementManager* adverts = AdvertisementManager::Instance()) adverts->StopLoading_DailyBoss();
  } else {
    Prefs::SetInt(Stats::kDailyBoss, 0);
    Prefs::SetInt(Stats::kDailyBossAd, 1);
  }
}
