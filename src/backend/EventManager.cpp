/*
 * Asks the backend at start which seasonal event runs, retries a failed request on a timer, and
 * makes at most one event current. Progress reports arrive through the SeasonalEvents interface,
 * provided from awake until on_destroy, and are passed on to the event that is current; with no
 * event to count them they are dropped. DownloadEvents, HandleAnswer and the Set methods form one
 * path that ends in currentEvent, which the static lookups read.
 */
#include "backend/EventManager.h"

#include "backend/BackendAnswers.h"
#include "backend/BackendRequests.h"
#include "engine/device_service.h"
#include "engine/log.h"

GameEvent* EventManager::Current() {
  EventManager* manager = Instance();
  return manager == nullptr ? nullptr : manager->currentEvent.get();
}

GameEvent_Halloween* EventManager::Halloween() {
  return IsCurrent<GameEvent_Halloween>() ? GameEvent_Halloween::Instance() : nullptr;
}

GameEvent_Christmas* EventManager::Christmas() {
  return IsCurrent<GameEvent_Christmas>() ? GameEvent_Christmas::Instance() : nullptr;
}

bool EventManager::ChristmasRuns() const { return Christmas() != nullptr; }

bool EventManager::IsDoubleTicketsOnline() { return IsCurrent<GameEvent_DoubleTicketsOnline>(); }

void EventManager::awake() { Services::Provide<SeasonalEvents>(*this, *this); }

void EventManager::on_destroy() { Services::Withdraw<SeasonalEvents>(*this, *this); }

void EventManager::SnowballedBoss() {
  if (GameEvent_Christmas* christmas = Christmas()) christmas->SnowballedBoss();
}

void EventManager::SelectedSpaceship(int spaceshipID) {
  if (GameEvent_Halloween* halloween = Halloween()) halloween->SelectedSpaceship(spaceshipID);
  else if (GameEvent_Christmas* christmas = Christmas()) christmas->SelectedSpaceship(spaceshipID);
}

void EventManager::DefeatedBoss() {
  if (GameEvent_Christmas* christmas = Christmas()) christmas->DefeatedBoss();
}

void EventManager::DefeatedBoss4() {
  if (GameEvent_Halloween* halloween = Halloween()) halloween->DefeatedBoss4();
}

void EventManager::ReceivedTickets(int amount) {
  if (GameEvent_Halloween* halloween = Halloween()) halloween->ReceivedTickets(amount);
  else if (GameEvent_Christmas* christmas = Christmas()) christmas->ReceivedTickets(amount);
}

// Looks the Christmas object up in this world instead of through Christmas(), so the snow goes off
// whether or not that event is current.
void EventManager::MatchBegins() {
  // The snowfall would fall over the match; it is the menu's decoration.
  if (GameEvent_Christmas* christmas = GameEvent_Christmas::InstanceIn(world()))
    if (kv::GameObject* snow = christmas->snowfall.get()) snow->set_active(false);
}

void EventManager::start() {
  if (url_g_events.empty()) url_g_events = kv::SettingsService::Of(world()).backend_base_address + "g_events.php";
  downloadFailed = false;
  DownloadEvents();
}

// Retries after a failure. The delay runs on unscaled time, so a game with its time scale at 0
// still counts it down. offlineCounter goes 1, 2, 3, and the third value sends nothing, so one
// start makes at most three requests: the first and two retries.
void EventManager::update() {
  if (!downloadFailed) return;
  failureTimer -= world().time().unscaled_delta_time;
  if (failureTimer > 0) return;
  downloadFailed = false;
  offlineCounter += 1;
  if (offlineCounter <= 2) DownloadEvents();
}

void EventManager::DownloadEvents() {
  CancelBackendRequest(request_);
  // The callback holds a Ref instead of the bare pointer and checks it, because the manager may be
  // gone when the answer arrives.
  kv::Ref<EventManager> self(this);
  request_ = BackendTransport::Of(world()).Post(url_g_events, {}, [self](const BackendTransport::Answer& a) {
    EventManager* manager = self.get();
    if (manager == nullptr) return;
    manager->request_ = 0;
    if (!a.ok) {
      kv::log_info("---- Events - Failed: {}", a.error);
      manager->failureTimer = NextFailureDelay(manager->nextfailureTimer);
      manager->downloadFailed = true;
      return;
    }
    kv::log_info("---- Events - Completed");
    manager->HandleAnswer(a.text);
  });
}

void EventManager::HandleAnswer(const std::string& answer) {
  const std::optional<EventsAnswer> events = ParseEvents(answer);
  // An unreadable answer leaves downloadFailed false, so it is not retried and no event becomes
  // current.
  if (!events) {
    kv::log_info("---- Events - unreadable answer: {}", answer);
    return;
  }
  // One event at most: if the answer names both Halloween and Christmas, Halloween is set.
  if (events->halloween)
    SetHalloween();
  else if (events->christmas)
    SetChristmas();
  else if (events->doubleTickets)
    SetDoubleTicketsOnline();
}

namespace {

template <class E>
void SetEvent(EventManager& manager, const char* line) {
  kv::log_info("{}", line);
  E* event = E::Instance();
  // NOTE: a scene without the event's objects cannot show it; no event is
  // made current then, so no caller counts progress for an invisible chain.
  if (event == nullptr) return;
  // Set before ShowEvent, so that IsCurrent already holds for E while the event shows itself.
  manager.currentEvent = event;
  event->ShowEvent();
}

}  // namespace

void EventManager::SetHalloween() { SetEvent<GameEvent_Halloween>(*this, "Setting Halloween.."); }
void EventManager::SetChristmas() { SetEvent<GameEvent_Christmas>(*this, "Setting Christmas.."); }
void EventManager::SetDoubleTicketsOnline() {
  SetEvent<GameEvent_DoubleTicketsOnline>(*this, "Setting DTO..");
}
