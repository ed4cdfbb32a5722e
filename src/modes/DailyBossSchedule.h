#pragma once

#include "engine/ref.h"
#include "engine/scene_singleton.h"
#include "services/VideoRewards.h"

namespace kv {
class GameObject;
}
class Window;

// The daily boss in the menu: which of the button's three views shows, the
// window with today's boss standing behind it, and the bookkeeping of the
// free attempt and the one bought with an advert. The flags live in the
// store, so they last across restarts; only a backend daily reset brings
// the free attempt back.
class DailyBossSchedule : public kv::SceneSingleton<DailyBossSchedule>, public DailyBossReward {
 public:
  kv::Ref<kv::GameObject> available;
  kv::Ref<kv::GameObject> unavailable;
  kv::Ref<kv::GameObject> adAvailable;
  bool started = false;
  bool fromAD = false;
  kv::Ref<Window> dailyBossWindow;
  kv::Ref<kv::GameObject> menu;
  kv::Ref<kv::GameObject> onScreen;

  // Real seconds after the menu starts before the stored flags are read.
  static constexpr float kCheckDelay = 1.5f;

  void DailyAvailable();
  void DailyADAvailable();
  void OpenAD();
  // DailyBossReward: the daily boss's rewarded advert was watched.
  void WatchedAD() override;
  void OpenDaily(bool forced);
  void CloseDaily();
  void PressedStart();
  void CheckAvailability();
  // The availability check has run.
  bool checked() const { return checked_; }

 protected:
  void awake() override;
  void start() override;
  void on_destroy() override;

 private:
  void ShowView(kv::GameObject* shown);
  kv::Routine DelayedCheck();
  bool checked_ = false;
};
