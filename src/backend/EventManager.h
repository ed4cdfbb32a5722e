#pragma once

#include <string>

#include "backend/BackendTransport.h"
#include "backend/GameEvent.h"
#include "backend/GameEvent_Christmas.h"
#include "backend/GameEvent_DoubleTicketsOnline.h"
#include "backend/GameEvent_Halloween.h"
#include "core/SeasonalEvents.h"
#include "engine/ref.h"
#include "engine/scene_singleton.h"

// Asks the backend which seasonal event runs and holds it until the main
// scene reloads. No event is current before the answer arrives.
class EventManager : public kv::SceneSingleton<EventManager>, public SeasonalEvents {
 public:
  kv::Ref<GameEvent> currentEvent;
  std::string url_g_events;
  bool downloadFailed = false;
  float failureTimer = 5;
  float nextfailureTimer = 5;
  int offlineCounter = 0;

  void DownloadEvents();
  void SetHalloween();
  void SetChristmas();
  void SetDoubleTicketsOnline();

  // The current event of the running world, or null.
  static GameEvent* Current();
  // True while `E` (GameEvent_Halloween, GameEvent_Christmas,
  // GameEvent_DoubleTicketsOnline) is the current event.
  template <class E>
  static bool IsCurrent() {
    GameEvent* current = Current();
    return current != nullptr && current == static_cast<GameEvent*>(E::Instance());
  }
  // The Halloween event while it is current, else null; the same for the others.
  static GameEvent_Halloween* Halloween();
  static GameEvent_Christmas* Christmas();
  static bool IsDoubleTicketsOnline();

  // SeasonalEvents: each report goes to the current event that counts it.
  bool ChristmasRuns() const override;
  void SnowballedBoss() override;
  void SelectedSpaceship(int spaceshipID) override;
  void DefeatedBoss4() override;
  void ReceivedTickets(int amount) override;
  void DefeatedBoss() override;
  void MatchBegins() override;

 protected:
  void awake() override;
  void on_destroy() override;
  void start() override;
  void update() override;

 private:
  void HandleAnswer(const std::string& answer);

  BackendTransport::RequestId request_ = 0;
};
