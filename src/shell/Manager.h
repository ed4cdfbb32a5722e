#pragma once

#include <string>
#include <string_view>

#include "core/CouponHint.h"
#include "core/MatchOptions.h"
#include "engine/game_object.h"
#include "engine/ref.h"
#include "engine/scene_singleton.h"
#include "engine/text.h"

class Window;

// The app-level manager of the main scene: the game speed and options a
// match reads, the pause flag, version text and notices, play-time
// accounting, the few-more-tickets hint, outside links and the quit hook.
class Manager : public kv::SceneSingleton<Manager>, public MatchOptions, public CouponHint {
 public:
  // Stored play time, in seconds: the total, and what of this app run is in it.
  static constexpr const char* kGameTime = "gametime";
  static constexpr const char* kPreviousGameTime = "previous_gametime";
  static constexpr const char* kRateUs = "RateUs";
  static constexpr int kMainScene = 1;

  float gameTimescale = 1.0f;
  bool isPaused = false;
  std::string updateWindowPref = "1.0";
  std::string update = "1.0";
  // The update notice and the rating prompt.
  kv::Ref<Window> updateWindow;
  kv::Ref<Window> rateWindow;
  kv::Ref<kv::Text> versionText;
  kv::Ref<kv::Text> versionTextUpdate;
  bool playerSwitch = false;
  bool addFireEffect = true;
  bool vibrate = false;
  kv::Ref<kv::GameObject> onlyFewTickets;

  void RefreshFewTickets() override;
  void StartTimescale();
  void SetPlayerSwitch(bool playerSwitch);
  void ReloadMenu();

  // MatchOptions: the fields above, as a match asks for them.
  float GameTimescale() const override { return gameTimescale; }
  bool IsPaused() const override { return isPaused; }
  bool FireEffect() const override { return addFireEffect; }
  bool BestPerformance() const override;
  bool Vibration() const override { return vibrate; }
  void VibrateOnce() override;
  void ClosedUpdate();
  void ClosedRate();
  void Rate();

  void OpenStore();
  void OpenSoundCloud();
  void OpenDiscord();
  void OpenPrivacyPolicy();
  void OpenDonation();
  void OpenEmail();
  void SendEmail();

  // Standard URL escaping (RFC 3986 unreserved characters kept), with spaces
  // as %20.
  static std::string MyEscapeURL(std::string_view text);
  // The mail link of the contact button.
  static std::string EmailLink(std::string_view contactAddress);

  // At app start, before any scene: registers Quit with the device.
  static void RunOnStart(kv::World& world);
  // Schedules the coupon reminder when the player is close to a coupon.
  static void Quit(kv::World& world);
  // Hours until the coupon reminder for a quit in this local hour, or -1 when
  // none is due.
  static int CouponReminderHours(int tickets, int localHour);
  // Adds the game time of this app run not yet counted to "gametime".
  static void AccountPlayTime(kv::World& world);

 protected:
  void awake() override;
  void on_enable() override;
  void on_destroy() override;

 private:
  void OpenLink(std::string_view url);

  bool startedUp_ = false;
};
