#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "backend/BackendAnswers.h"
#include "core/Adverts.h"
#include "engine/game_object.h"
#include "engine/ref.h"
#include "engine/scene_singleton.h"
#include "services/AdvertService.h"

class WatchAD;

// Loads, reloads and shows the adverts: interstitials between matches and
// the rewarded videos. Every kind has a default unit; interstitial, revive
// and VIP also have a high and a medium unit (higher price floors), tried
// first when enabled. A kind is reloaded only while it is wanted.
class AdvertisementManager : public kv::SceneSingleton<AdvertisementManager>, public Adverts {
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

  // The VIP panel, which takes the VIP videos' rewards. The daily videos'
  // rewards go to DailyTicketReward and DailyBossReward.
  kv::Ref<WatchAD> watchAD;

  // Real seconds after the app started before the first loading.
  static constexpr double kFirstLoadingDelay = 3.0;
  static constexpr float kIndicatorPeriod = 3.0f;

  void StartLoading_Interstitial(bool forced);
  void StartLoading_Revive(bool forced);
  void ShowInterstitialAD();
  void ShowVideoAD_Revive();
  void StopLoading_Revive();
  void StopLoading_VIP();
  void ShowVideoAD_VIP();
  void ShowVideoAD_Daily();
  void StartLoading_Ticket();
  void StopLoading_Ticket();
  void StartLoading_DailyBoss();
  void StopLoading_DailyBoss();
  void ShowVideoAD_DailyBoss();

  // Asks the backend for the advertising options ("g_ad.php").
  void DownloadOptions();
  void ApplyOptions(const AdOptionsAnswer& answer);
  // The options could not be had: carry on with the defaults.
  void UseDefaultOptions();

  // Whether an advert of the kind can be shown now (a loaded unit).
  // Adverts
  void LoadMatchAdverts() override;
  void ShowInterstitial() override { ShowInterstitialAD(); }

  bool IsReady_Revive();
  bool IsReady_Interstitial();
  bool IsReady_VIP();

  float failureTimer = 5.0f;
  float nextfailureTimer = 5.0f;
  // The options request has failed at least once; how many times.
  bool downloadFailed = false;
  int offlineCounter = 0;
  // The options script's address: the ads-options base address + "g_ad.php".
  std::string url_g_ad;

 protected:
  void awake() override;
  void on_enable() override;
  void update() override;
  void on_destroy() override;

 private:
  // One unit of a kind: its advert slot, its identifier and whether the
  // options enable it.
  struct UnitSlot {
    std::shared_ptr<kv::Advert>* advert;
    const std::string* id;
    bool enabled;
  };
  // High, medium, default: the order units are tried in.
  std::vector<UnitSlot> InterstitialUnits();
  std::vector<UnitSlot> ReviveUnits();
  std::vector<UnitSlot> VipUnits();
  std::vector<UnitSlot> TicketUnits();
  std::vector<UnitSlot> DailyBossUnits();
  static UnitSlot* FindUnit(std::vector<UnitSlot>& units, const std::string& unitId);
  static kv::Advert* FirstLoaded(const std::vector<UnitSlot>& units);

  void OptionsFailed();
  void FirstLoading();
  void ReloadPass();
  void UpdateIndicators();
  void StopWantingMenuVideos();
  void RequestUnits(const std::vector<UnitSlot>& units, kv::AdvertFormat format);
  void Request(std::shared_ptr<kv::Advert>& slot, const std::string& id, kv::AdvertFormat format);
  void Attach(kv::Advert& advert);
  kv::AdvertRequest MakeRequest() const;
  void Closed(const std::string& unitId);
  void RewardEarned(const std::string& unitId);
  static void SetIndicator(const kv::Ref<kv::GameObject>& ready, const kv::Ref<kv::GameObject>& notReady,
                           bool isReady);

  bool startedUp_ = false;
  std::uint64_t optionsRequest_ = 0;
  bool retryPending_ = false;
  float indicatorTimer_ = kIndicatorPeriod;
};
