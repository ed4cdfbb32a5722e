#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/game_object.h"
#include "engine/ref.h"
#include "engine/scene_singleton.h"
#include "services/AdvertService.h"

// Loads, reloads and shows the adverts: interstitials between matches and
// the rewarded videos. Every kind has a default unit; interstitial, revive
// and VIP also have a high and a medium unit (higher price floors), tried
// first when enabled. A kind is reloaded only while it is wanted.
class AdvertisementManager : public kv::SceneSingleton<AdvertisementManager> {
 public:
  enum class myRewarded : std::int32_t { vip = 0, ticket = 1, dailyboss = 2, revive = 3 };

  // Unit identifiers, from the settings at creation.
  std::string interstitialID, interstitialID_High, interstitialID_Medium;
  std::string reviveID, reviveID_High, reviveID_Medium;
  std::string vipID, vipID_High, vipID_Medium;
  std::string dailyticketID, dailybossID, appID;

  // The advert object of each unit (null until first requested).
  std::shared_ptr<kv::Advert> interstitialAD, interstitialAD_High, interstitialAD_Medium;
  std::shared_ptr<kv::Advert> reviveAD, reviveAD_High, reviveAD_Medium;
  std::shared_ptr<kv::Advert> vipAD, vipAD_High, vipAD_Medium;
  std::shared_ptr<kv::Advert> dailyticketAD, dailybossAD;

  bool canReloadInterstitial = false;
  bool canReloadRevive = false;
  bool canReloadVIP = false;
  bool canReloadTicket = false;
  bool canReloadDailyBoss = false;
  bool useH = false;
  bool useM = false;
  bool preloadMatchAD = false;
  bool useDefaultOnBP = true;
  float timer = 3.0f;
  float reloadTimer = 15.0f;
  float reloadTimerBase = 15.0f;
  bool initialized = false;
  bool ADOptionsDownloaded = false;

  // Readiness indicators of the video buttons; any may be absent.
  kv::Ref<kv::GameObject> videoReady_VIP, videoNotReady_VIP;
  kv::Ref<kv::GameObject> videoReady_Daily, videoNotReady_Daily;
  kv::Ref<kv::GameObject> videoReady_Revive, videoNotReady_Revive;
  kv::Ref<kv::GameObject> videoReady_DailyBoss;

  // Seconds of game time after the app started before the first loading.
  static constexpr double kFirstLoadingDelay = 3.0;
  static constexpr float kIndicatorPeriod = 3.0f;

  void StartLoading_Interstitial(bool forced);
  void StartLoading_Revive(bool forced);
  void ShowInterstitialAD();
  void ShowVideoAD_Revive();
  void StopLoading_Revive();
  void StopLoading_VIP();

  // The options answer of the backend, "a|b|c|d|f"; false when malformed
  // (the defaults then stay).
  bool ApplyOptions(std::string_view answer);
  // The options could not be had: carry on with the defaults.
  void UseDefaultOptions();

  // Whether a revive video can be shown now (a loaded unit of the kind).
  bool IsReady_Revive() const;
  bool IsReady_Interstitial() const;

 protected:
  void awake() override;
  void on_enable() override;
  void update() override;

 private:
  // The units of one kind, best first as the options allow.
  struct UnitSlot {
    std::shared_ptr<kv::Advert>* advert;
    const std::string* id;
    bool enabled;
  };
  std::vector<UnitSlot> InterstitialUnits();
  std::vector<UnitSlot> ReviveUnits();
  std::vector<UnitSlot> VipUnits();

  void FirstLoading();
  void ReloadPass();
  void UpdateIndicators();
  void StopWantingMenuVideos();
  void RequestUnits(const std::vector<UnitSlot>& units, kv::AdvertFormat format);
  void Request(std::shared_ptr<kv::Advert>& slot, const std::string& id, kv::AdvertFormat format);
  void Attach(kv::Advert& advert, kv::AdvertFormat format);
  kv::AdvertRequest MakeRequest() const;
  static kv::Advert* FirstLoaded(const std::vector<UnitSlot>& units);
  static void Reload(const std::vector<UnitSlot>& units, kv::AdvertFormat format, AdvertisementManager& self);
  static void SetIndicator(const kv::Ref<kv::GameObject>& ready, const kv::Ref<kv::GameObject>& notReady,
                           bool isReady);
  bool IsRevive(const std::string& unitId) const;
  bool IsInterstitial(const std::string& unitId) const;
  bool IsVip(const std::string& unitId) const;

  void RevivedEarned();

  float indicatorTimer_ = kIndicatorPeriod;
};
