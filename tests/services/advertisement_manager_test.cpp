// The advertisement manager on the local service: the match adverts that a
// match start loads, the interstitial at the end, the revive video ending in
// RevivedByAD of the current mode, the options and the reload pass.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/BackendTransport.h"
#include "core/GameMode.h"
#include "core/GameModeManager.h"
#include "core/Prefs.h"
#include "economy/TicketManager.h"
#include "engine/device_service.h"
#include "engine/world.h"
#include "services/AdvertisementManager.h"
#include "services/VideoRewards.h"
#include "services/LocalAdvertService.h"
#include "services/WatchAD.h"

namespace {

// Answers "g_ad.php" in the next frame with the scripted text, or fails.
class OptionsTransport : public BackendTransport {
 public:
  std::optional<std::string> answer;  // none: a transport failure
  int requests = 0;

  // Only queues the request. The callback runs in a later poll, so the caller is never re-entered
  // from inside Post. Ids start at 1, and requests also counts those that will fail.
  RequestId Post(const std::string& url, const Fields&, Callback done) override {
    ++requests;
    pending_.push_back({url, std::move(done)});
    return ++next_;
  }
  // Nothing can be cancelled here: a queued request stays in pending_ and is still answered by the
  // next poll.
  bool Cancel(RequestId) override { return false; }
  void poll(kv::World&) override {
    // The queue is moved out before any callback runs. A callback that posts again then adds to
    // pending_ and not to the list being walked, and its answer waits for the next poll.
    auto pending = std::move(pending_);
    pending_.clear();
    for (auto& [url, done] : pending) {
      Answer a;
      // A scripted answer serves the options address alone; a request to any other address fails
      // even while answer is set.
      if (answer && url.ends_with("g_ad.php")) {
        a.ok = true;
        a.text = *answer;
      } else {
        a.error = "Connection refused";
      }
      done(a);
    }
  }

 private:
  std::vector<std::pair<std::string, Callback>> pending_;
  RequestId next_ = 0;
};

// Counts the revive rewards. The tests for other adverts check that it stays 0, which shows that a
// finished or closed advert did not take the revive path.
class FakeMode : public GameMode {
 public:
  int revives = 0;
  void RevivedByAD() override { ++revives; }
};

class AdvertManagerTest : public ::testing::Test {
 protected:
  // Declaration order matters: scope and units are both initialised from world, so it has to stand
  // above them.
  kv::World world;
  kv::World::Scope scope{world};
  kv::LocalAdvertService* service = nullptr;
  OptionsTransport* transport = nullptr;
  FakeMode* mode = nullptr;
  const kv::Settings::AdvertUnits& units = kv::SettingsService::Of(world).advert_units;

  void SetUp() override {
    world.add_service<kv::AdvertService>(std::make_unique<kv::LocalAdvertService>());
    service = kv::LocalAdvertService::Find(world);
    service->options().load_seconds = 1.0;
    service->options().show_seconds = 5.0;
    auto owned = std::make_unique<OptionsTransport>();
    // The raw pointer has to be taken before owned is moved into Install. After that the test can
    // still script answers and read the request count through it.
    transport = owned.get();
    // Fields are separated by bars. The last is the reload period in seconds: 30 there shows up as
    // reloadTimerBase 30. The flags before it are all off in this default script.
    transport->answer = "0|0|0|0|15";
    BackendTransport::Install(world, std::move(owned));
    auto* modes = world.create_object("GameModeManager")->add_component<GameModeManager>();
    mode = world.create_object("Mode")->add_component<FakeMode>();
    modes->currentGameMode = mode;
  }

  // The two steps use 0.2 s, which the time sums in the tests below have to include. They also
  // carry the options request through, whether it succeeds or fails.
  AdvertisementManager* Start() {
    auto* manager = world.create_object("AdvertisementManager")->add_component<AdvertisementManager>();
    world.step(0.1f);  // the options answer arrives
    world.step(0.1f);
    return manager;
  }

  // Adding 0.5 rounds to the nearest whole step, so a product that lands just under a whole number
  // in binary does not lose one. Run(1.2) makes 12 steps.
  void Run(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 10.0 + 0.5); ++i) world.step(0.1f);
  }

  // Counts the requests made for a unit, not the adverts that are ready. A load that failed or was
  // already shown still counts, so the expected numbers only grow during a test.
  int LoadsOf(const std::string& unit) const {
    int n = 0;
    for (const auto& load : service->loads()) n += load.unit_id == unit ? 1 : 0;
    return n;
  }
};

TEST_F(AdvertManagerTest, TheMenusVideosLoadAfterThreeRealSecondsWhileGameTimeStands) {
  // Game time stands still, so only a timer on real time can bring initialized to true.
  world.time().time_scale = 0.0f;  // the menu
  AdvertisementManager* manager = Start();
  // With the 0.2 s of Start this is 2.7 s, just short of the three seconds. The next Run brings it
  // to 3.7 s.
  Run(2.5);
  EXPECT_FALSE(manager->initialized);
  EXPECT_EQ(LoadsOf(units.vip_id), 0);
  Run(1.0);
  EXPECT_TRUE(manager->initialized);
  EXPECT_EQ(LoadsOf(units.vip_id), 1);
  Run(4.0);  // loaded, and the indicator check has run
  EXPECT_TRUE(manager->IsReady_VIP());
}

TEST_F(AdvertManagerTest, MatchBeginLoadsTheMatchAdverts) {
  AdvertisementManager* manager = Start();
  EXPECT_TRUE(manager->ADOptionsDownloaded);
  EXPECT_TRUE(service->loads().empty());
  // Set by hand, so that the false expected below can only come from the match start.
  manager->canReloadVIP = true;
  GameModeManager::Instance()->GameModeBegin();
  // No world step lies between the match start and these checks: the requests must go out within
  // the GameModeBegin call itself.
  EXPECT_EQ(LoadsOf(units.interstitial_id), 1);
  EXPECT_EQ(LoadsOf(units.revive_id), 1);
  EXPECT_EQ(LoadsOf(units.interstitial_id_high), 0);
  EXPECT_TRUE(manager->canReloadInterstitial);
  EXPECT_TRUE(manager->canReloadRevive);
  EXPECT_FALSE(manager->canReloadVIP);  // a match frees the menu's video slots
}

TEST_F(AdvertManagerTest, TheNextSceneManagerAloneLoadsTheMatchAdverts) {
  AdvertisementManager* first = Start();
  // The step after destroy lets the removal take effect. If the first manager still reacted to the
  // match start, the counts below would be 2 and not 1.
  world.destroy(&first->game_object());
  world.step(0.1f);
  Start();  // the next main scene
  GameModeManager::Instance()->GameModeBegin();
  EXPECT_EQ(LoadsOf(units.interstitial_id), 1);
  EXPECT_EQ(LoadsOf(units.revive_id), 1);
}

TEST_F(AdvertManagerTest, RequestsAreNonPersonalisedUnlessAllowed) {
  struct Case {
    std::optional<int> ads;
    bool npa;
  };
  // The case without a stored value has to come first, because "ads" stays set in the same world
  // once a later case writes it. A missing value and 0 both give "npa"; only 1 leaves it out.
  for (const Case& c : {Case{std::nullopt, true}, Case{0, true}, Case{1, false}}) {
    if (c.ads) Prefs::SetInt("ads", *c.ads);
    AdvertisementManager* manager = Start();
    // The service keeps its list of loads across the three managers, so each round compares with
    // the length found just before its own request.
    const std::size_t before = service->loads().size();
    manager->StartLoading_Interstitial(false);
    ASSERT_EQ(service->loads().size(), before + 1);
    const auto& extras = service->loads().back().request.extras;
    EXPECT_EQ(extras.contains("npa"), c.npa);
    if (c.npa) {
      EXPECT_EQ(extras.at("npa"), "1");
    }
    world.destroy(&manager->game_object());
    world.step(0.1f);
  }
}

TEST_F(AdvertManagerTest, ReviveVideoEndsInRevivedByAD) {
  AdvertisementManager* manager = Start();
  GameModeManager::Instance()->GameModeBegin();
  // A load takes 1.0 s here, so the video cannot be ready straight after the match start. The 12
  // steps that follow are enough.
  EXPECT_FALSE(manager->IsReady_Revive());
  Run(1.2);
  ASSERT_TRUE(manager->IsReady_Revive());
  manager->ShowVideoAD_Revive();
  // The video lasts 5.0 s. At 4.0 s there is no reward yet; at 5.5 s it has ended and the reward
  // has come exactly once.
  Run(4.0);
  EXPECT_EQ(mode->revives, 0);
  Run(1.5);
  EXPECT_EQ(mode->revives, 1);
  // A reward clears the flag, while a video closed early leaves it set, as the next test shows.
  // The unit is requested again in both cases.
  EXPECT_FALSE(manager->canReloadRevive);
  // The closed revive unit is requested again.
  EXPECT_EQ(LoadsOf(units.revive_id), 2);
  // Long enough for the newly requested video to load and for a reload pass to happen; neither may
  // revive a second time.
  Run(20.0);
  EXPECT_EQ(mode->revives, 1);
}

TEST_F(AdvertManagerTest, ReviveClosedEarlyDoesNotRevive) {
  AdvertisementManager* manager = Start();
  manager->StartLoading_Revive(false);
  Run(1.2);
  manager->ShowVideoAD_Revive();
  Run(2.0);
  // Closes the video after 2.0 of its 5.0 s, before the reward is due. The two steps after it let
  // the close reach the manager.
  service->close_showing();
  Run(0.2);
  EXPECT_EQ(mode->revives, 0);
  EXPECT_TRUE(manager->canReloadRevive);
  EXPECT_EQ(LoadsOf(units.revive_id), 2);
}

TEST_F(AdvertManagerTest, InterstitialAtTheEndOfAMatch) {
  AdvertisementManager* manager = Start();
  manager->ShowInterstitialAD();  // nothing loaded: nothing happens
  world.step(0.1f);
  EXPECT_EQ(service->showing(), nullptr);

  GameModeManager::Instance()->GameModeBegin();
  Run(1.2);
  manager->ShowInterstitialAD();
  ASSERT_NE(service->showing(), nullptr);
  EXPECT_EQ(service->showing()->unit_id(), units.interstitial_id);
  Run(5.5);
  EXPECT_EQ(service->showing(), nullptr);
  // The first request came from the match start, the second from the closing of the shown advert.
  // The further 1.2 s covers the 1.0 s load, so an interstitial is ready again.
  EXPECT_EQ(LoadsOf(units.interstitial_id), 2);
  EXPECT_EQ(mode->revives, 0);
  Run(1.2);
  EXPECT_TRUE(manager->IsReady_Interstitial());
}

TEST_F(AdvertManagerTest, HighUnitsFirstPreloadingAndTheReloadPeriod) {
  transport->answer = "0|1|1|0|30";
  world.time().time_scale = 1.0f;
  // Only the high interstitial fails. The high revive unit still loads, which the end of this test
  // depends on.
  service->set_fail_unit(units.interstitial_id_high, true);
  AdvertisementManager* manager = Start();
  EXPECT_TRUE(manager->useH);
  EXPECT_FALSE(manager->useM);
  EXPECT_TRUE(manager->preloadMatchAD);
  EXPECT_FLOAT_EQ(manager->reloadTimerBase, 30.0f);

  // The first loading, 3 s into the app run, preloads the match adverts.
  Run(3.0);
  EXPECT_TRUE(manager->initialized);
  EXPECT_EQ(LoadsOf(units.interstitial_id_high), 1);
  EXPECT_EQ(LoadsOf(units.interstitial_id), 1);
  EXPECT_EQ(LoadsOf(units.revive_id_high), 1);
  EXPECT_EQ(LoadsOf(units.interstitial_id_medium), 0);
  // A match start with preloading on loads nothing more.
  GameModeManager::Instance()->GameModeBegin();
  EXPECT_EQ(LoadsOf(units.interstitial_id), 1);

  // The high unit keeps failing: the reload pass asks again after 30 s,
  // then every 35 s; the loaded default unit behind it is left alone.
  Run(29.0);
  EXPECT_EQ(LoadsOf(units.interstitial_id_high), 1);
  Run(2.0);
  EXPECT_EQ(LoadsOf(units.interstitial_id_high), 2);
  EXPECT_EQ(LoadsOf(units.interstitial_id), 1);
  Run(33.0);
  EXPECT_EQ(LoadsOf(units.interstitial_id_high), 2);
  Run(2.0);
  EXPECT_EQ(LoadsOf(units.interstitial_id_high), 3);
  // The loaded revive high unit is shown first.
  manager->ShowVideoAD_Revive();
  ASSERT_NE(service->showing(), nullptr);
  EXPECT_EQ(service->showing()->unit_id(), units.revive_id_high);
}

TEST_F(AdvertManagerTest, OptionsIgnoredOnBestPerformance) {
  transport->answer = "1|1|1|1|30";
  // Has to be stored before Start, because the options are answered and applied within its two
  // steps. All the flags in the answer are on and the period is 30, yet only useDefaultOnBP is
  // taken over; the rest keep their defaults.
  Prefs::SetInt("Modifier_BestPerformance", 1);
  AdvertisementManager* manager = Start();
  EXPECT_TRUE(manager->ADOptionsDownloaded);
  EXPECT_TRUE(manager->useDefaultOnBP);
  EXPECT_FALSE(manager->preloadMatchAD);
  EXPECT_FALSE(manager->useH);
  EXPECT_FALSE(manager->useM);
  EXPECT_FLOAT_EQ(manager->reloadTimerBase, 15.0f);
}

TEST_F(AdvertManagerTest, OptionsFailTwiceThenDefaults) {
  transport->answer.reset();
  AdvertisementManager* manager = Start();
  EXPECT_FALSE(manager->ADOptionsDownloaded);
  EXPECT_EQ(transport->requests, 1);
  // The first failure comes within the 0.2 s of Start. At 4.7 s there is still one request and at
  // 5.7 s there are two, so the retry waits about five seconds.
  Run(4.5);
  EXPECT_EQ(transport->requests, 1);
  Run(1.0);
  EXPECT_EQ(transport->requests, 2);
  Run(0.3);
  // The flag also turns true after the second failure, so it means that the options are settled,
  // not that an answer came. No third request follows in the next 20 s.
  EXPECT_TRUE(manager->ADOptionsDownloaded);
  EXPECT_FALSE(manager->useH);
  EXPECT_FLOAT_EQ(manager->reloadTimerBase, 15.0f);
  Run(20.0);
  EXPECT_EQ(transport->requests, 2);
}

TEST_F(AdvertManagerTest, ReviveIndicatorFollowsTheLoadedVideo) {
  kv::GameObject* ready = world.create_object("Ready");
  kv::GameObject* notReady = world.create_object("Not Ready");
  AdvertisementManager* manager = nullptr;
  {
    // The two indicator objects are assigned while the scope is open. The checks right after it
    // closes, without a world step, expect the manager to have set both already.
    kv::World::BuildScope build(world);
    manager = world.create_object("AdvertisementManager")->add_component<AdvertisementManager>();
    manager->videoReady_Revive = ready;
    manager->videoNotReady_Revive = notReady;
  }
  EXPECT_FALSE(ready->active_self());
  EXPECT_TRUE(notReady->active_self());
  Run(0.2);
  manager->StartLoading_Revive(false);
  // Loading takes 1.0 s; the remaining time leaves room for the manager's periodic check that
  // switches the indicators.
  Run(3.5);
  EXPECT_TRUE(ready->active_self());
  EXPECT_FALSE(notReady->active_self());
  manager->ShowVideoAD_Revive();
  // The indicators must flip within the show call, since no step is made before this check.
  EXPECT_FALSE(ready->active_self());
  EXPECT_TRUE(notReady->active_self());
}

TEST_F(AdvertManagerTest, TheFifthVipVideoMakesAVip) {
  world.time().time_scale = 1.0f;
  // Three videos already count towards the five, so the panel shows 5 - 3 = 2. Each finished video
  // adds 1 to "VIP" and 5 to "tickets": 15, 20, 25.
  Prefs::SetInt("VIP", 3);
  Prefs::SetInt("tickets", 15);
  world.create_object("TicketManager")->add_component<TicketManager>();
  WatchAD* panel = nullptr;
  AdvertisementManager* manager = nullptr;
  {
    kv::World::BuildScope build(world);
    kv::GameObject* object = world.create_object("Watch AD");
    panel = object->add_component<WatchAD>();
    panel->remainingVideos = world.create_object("Remaining", object)->add_component<kv::Text>();
    panel->mainAD = world.create_object("Main", object);
    panel->wholeAD = world.create_object("Whole", object);
    panel->pellmoraAD = world.create_object("Pellmora", object);
    panel->pellmoraAD->set_active(false);
    manager = world.create_object("AdvertisementManager")->add_component<AdvertisementManager>();
    manager->watchAD = panel;
  }
  EXPECT_EQ(panel->remainingVideos->text, "2");
  Run(3.2);  // the first loading wants VIP videos
  EXPECT_TRUE(manager->canReloadVIP);
  Run(1.2);
  ASSERT_TRUE(manager->IsReady_VIP());

  panel->Pressed();
  Run(5.5);
  EXPECT_EQ(Prefs::GetInt("VIP"), 4);
  EXPECT_EQ(Prefs::GetInt("tickets"), 20);
  EXPECT_EQ(panel->remainingVideos->text, "1");
  EXPECT_TRUE(panel->mainAD->active_self());
  EXPECT_EQ(LoadsOf(units.vip_id), 2);  // the next video is on its way
  Run(1.2);

  ASSERT_TRUE(manager->IsReady_VIP());
  // The reload pass at 15 s falls inside this video and leaves it alone.
  panel->Pressed();
  // The steps so far add up to 3.2 + 1.2 + 5.5 + 1.2 = 11.1 s, so this video runs from 11.1 s to
  // 16.1 s, across the pass at 15 s.
  Run(5.5);
  EXPECT_EQ(Prefs::GetInt("VIP"), 5);
  EXPECT_EQ(Prefs::GetInt("tickets"), 25);
  EXPECT_EQ(panel->remainingVideos->text, "0");
  EXPECT_TRUE(panel->pellmoraAD->active_self());
  EXPECT_FALSE(panel->mainAD->active_self());
  EXPECT_FALSE(panel->wholeAD->active_self());
  EXPECT_FALSE(manager->canReloadVIP);
  Run(45.0);  // reload passes come and go
  // Still the two requests from before: once "VIP" has reached 5, neither the closed video nor a
  // later reload pass asks for another.
  EXPECT_EQ(LoadsOf(units.vip_id), 2);
  EXPECT_EQ(mode->revives, 0);
}

// Stands for the daily ticket or the daily boss schedule: counts rewards.
template <class Receiver>
class RewardCounter : public kv::Component, public Receiver {
 public:
  // Must point to a counter before a video ends, since WatchedAD writes through it unchecked. The
  // test sets it right after adding the component.
  int* rewards = nullptr;
  void WatchedAD() override { ++*rewards; }

 protected:
  // Registers under the interface type, so one template can stand in for both receivers and the
  // manager needs no knowledge of this class.
  void awake() override { Services::Provide<Receiver>(*this, *this); }
};

TEST_F(AdvertManagerTest, DailyVideosReachTheirReceivers) {
  AdvertisementManager* manager = Start();
  int tickets = 0;
  int dailyBoss = 0;
  world.create_object("Daily Ticket")->add_component<RewardCounter<DailyTicketReward>>()->rewards = &tickets;
  world.create_object("Daily Boss")->add_component<RewardCounter<DailyBossReward>>()->rewards = &dailyBoss;
  manager->StartLoading_Ticket();
  manager->StartLoading_DailyBoss();
  // Both loads run side by side, so 1.2 s is enough for the two of them.
  Run(1.2);
  manager->ShowVideoAD_Daily();
  Run(5.5);
  EXPECT_EQ(tickets, 1);
  EXPECT_FALSE(manager->canReloadTicket);
  EXPECT_EQ(LoadsOf(units.dailyticket_id), 1);  // a claimed ticket loads no more videos
  manager->ShowVideoAD_DailyBoss();
  Run(5.5);
  EXPECT_EQ(dailyBoss, 1);
  // Unlike the claimed ticket, the daily boss unit is requested again after its reward.
  EXPECT_EQ(LoadsOf(units.dailyboss_id), 2);
  EXPECT_EQ(mode->revives, 0);
}

TEST_F(AdvertManagerTest, UnitsThatFailToLoadAreRequestedAgainAtTheNextReloadPass) {
  world.time().time_scale = 1.0f;  // the first loading waits for game time
  service->set_fail_loads(true);
  AdvertisementManager* manager = Start();
  manager->StartLoading_Interstitial(false);
  manager->StartLoading_Revive(false);
  manager->StartLoading_Ticket();
  manager->StartLoading_DailyBoss();
  Run(4.0);  // the first loading asks for the VIP video too; every load fails
  // Pairs a unit with the method that shows it, so that the five kinds pass through the same
  // checks in both loops.
  struct Kind {
    const std::string& unit;
    void (AdvertisementManager::*show)();
  };
  const Kind kinds[] = {{units.interstitial_id, &AdvertisementManager::ShowInterstitialAD},
                        {units.revive_id, &AdvertisementManager::ShowVideoAD_Revive},
                        {units.vip_id, &AdvertisementManager::ShowVideoAD_VIP},
                        {units.dailyticket_id, &AdvertisementManager::ShowVideoAD_Daily},
                        {units.dailyboss_id, &AdvertisementManager::ShowVideoAD_DailyBoss}};
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.unit);
    EXPECT_EQ(LoadsOf(kind.unit), 1);
    (manager->*kind.show)();
    EXPECT_EQ(service->showing(), nullptr);  // nothing loaded, nothing shown
  }
  service->set_fail_loads(false);
  Run(13.0);  // past the reload pass, 15 s after the match adverts were wanted
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.unit);
    // Checked before the show, because closing an advert requests its unit again. A count of 2
    // also proves that the show calls on empty slots above requested nothing.
    EXPECT_EQ(LoadsOf(kind.unit), 2);
    (manager->*kind.show)();
    ASSERT_NE(service->showing(), nullptr);
    EXPECT_EQ(service->showing()->unit_id(), kind.unit);
    // Closes the advert at once, so that the next kind finds the screen free and no reward is
    // earned.
    service->close_showing();
    Run(0.2);
  }
  EXPECT_EQ(mode->revives, 0);  // closed early: no reward
}

}  // namespace
