// The local advertising service: load delay, failures, the full-screen
// panel with its close control, and the order of its reports.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/button.h"
#include "engine/world.h"
#include "services/LocalAdvertService.h"

namespace {

// Drives the local service frame by frame and checks what its adverts report. Make creates an
// advert and hooks its events to one shared log, so a test reads both what happened and in which
// order. An advert is loaded, becomes ready or fails once the delay has passed, and can then be
// shown; it ends with a close, preceded by a reward if a rewarded one ran its full time. The test
// holds the advert through a shared pointer, and letting go of it silences the reports. Time scale
// is 0, so only real time moves anything.
class LocalAdvertTest : public ::testing::Test {
 protected:
  kv::World world;
  kv::World::Scope scope{world};
  kv::LocalAdvertService* service = nullptr;
  std::vector<std::string> reports;

  void SetUp() override {
    world.add_service<kv::AdvertService>(std::make_unique<kv::LocalAdvertService>());
    service = kv::LocalAdvertService::Find(world);
    // A fatal failure here keeps the test body from running, so the lines and tests that use
    // `service` never see a null pointer.
    ASSERT_NE(service, nullptr);
    service->options().load_seconds = 1.0;
    service->options().show_seconds = 5.0;
    world.time().time_scale = 0.0f;  // adverts run on real time, paused game or not
  }

  // The listeners outlive this call, so they capture `unit` by value. Entries read like "a failed:
  // No fill". They also capture the fixture, whose log they append to.
  std::shared_ptr<kv::Advert> Make(kv::AdvertFormat format, const std::string& unit) {
    std::shared_ptr<kv::Advert> advert = service->create(format, unit);
    advert->on_loaded.add_listener([this, unit] { reports.push_back(unit + " loaded"); });
    advert->on_failed_to_load.add_listener([this, unit](std::string why) { reports.push_back(unit + " failed: " + why); });
    advert->on_reward_earned.add_listener([this, unit] { reports.push_back(unit + " reward"); });
    advert->on_closed.add_listener([this, unit] { reports.push_back(unit + " closed"); });
    return advert;
  }

  void Run(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 10.0 + 0.5); ++i) world.step(0.1f);
  }
};

// With a 1 s delay, 0.5 s is too early and 1.2 s is enough. The extra 2 s show that loading is
// reported once.
TEST_F(LocalAdvertTest, LoadsAfterItsDelay) {
  auto advert = Make(kv::AdvertFormat::Rewarded, "revive");
  advert->load({});
  Run(0.5);
  EXPECT_FALSE(advert->is_loaded());
  EXPECT_TRUE(reports.empty());
  Run(0.7);
  EXPECT_TRUE(advert->is_loaded());
  EXPECT_EQ(reports, (std::vector<std::string>{"revive loaded"}));
  Run(2.0);
  EXPECT_EQ(reports.size(), 1u);
  ASSERT_EQ(service->loads().size(), 1u);
  EXPECT_EQ(service->loads()[0].unit_id, "revive");
}

// Two units load together to show that set_fail_unit touches only the named one. A failed advert
// can be loaded again through the same object.
TEST_F(LocalAdvertTest, FailuresAreReportedAndCanBeLifted) {
  auto first = Make(kv::AdvertFormat::Interstitial, "a");
  auto second = Make(kv::AdvertFormat::Interstitial, "b");
  service->set_fail_unit("a", true);
  first->load({});
  second->load({});
  Run(1.2);
  EXPECT_FALSE(first->is_loaded());
  EXPECT_TRUE(second->is_loaded());
  EXPECT_EQ(reports, (std::vector<std::string>{"a failed: No fill", "b loaded"}));

  reports.clear();
  // The unit's own failure is lifted before the general one is set, so the next "No fill" can come
  // only from set_fail_loads.
  service->set_fail_unit("a", false);
  service->set_fail_loads(true);
  first->load({});
  Run(1.2);
  EXPECT_EQ(reports, (std::vector<std::string>{"a failed: No fill"}));
  service->set_fail_loads(false);
  first->load({});
  Run(1.2);
  EXPECT_TRUE(first->is_loaded());
}

TEST_F(LocalAdvertTest, RewardedRunToItsEndRewardsThenCloses) {
  auto advert = Make(kv::AdvertFormat::Rewarded, "revive");
  advert->load({});
  Run(1.2);
  reports.clear();
  advert->show();
  world.step(0.1f);
  EXPECT_NE(world.find(kv::LocalAdvertService::kPanelName), nullptr);
  EXPECT_EQ(service->showing(), advert.get());
  // 4.6 s after the show nothing is reported yet; the next run ends at 5.3 s, past the 5 s length.
  Run(4.5);
  EXPECT_TRUE(reports.empty());
  Run(0.7);
  EXPECT_EQ(reports, (std::vector<std::string>{"revive reward", "revive closed"}));
  // One more frame passes before the panel is looked up, so its removal may come a frame after the
  // close report.
  world.step(0.1f);
  EXPECT_EQ(world.find(kv::LocalAdvertService::kPanelName), nullptr);
  EXPECT_EQ(service->showing(), nullptr);
  // A shown advert is used up.
  EXPECT_FALSE(advert->is_loaded());
}

TEST_F(LocalAdvertTest, ClosingEarlyForfeitsTheReward) {
  auto advert = Make(kv::AdvertFormat::Rewarded, "revive");
  advert->load({});
  Run(1.2);
  reports.clear();
  advert->show();
  Run(1.0);
  kv::GameObject* close = world.find("Advert Close");
  ASSERT_NE(close, nullptr);
  close->get_component<kv::Button>()->click();
  world.step(0.1f);
  EXPECT_EQ(reports, (std::vector<std::string>{"revive closed"}));
  // Runs past the moment when the full 5 s would have ended, so a late reward or a second close
  // would show up in the log.
  Run(6.0);
  EXPECT_EQ(reports.size(), 1u);
}

TEST_F(LocalAdvertTest, InterstitialOnlyCloses) {
  auto advert = Make(kv::AdvertFormat::Interstitial, "inter");
  advert->load({});
  Run(1.2);
  reports.clear();
  advert->show();
  Run(5.5);
  EXPECT_EQ(reports, (std::vector<std::string>{"inter closed"}));
}

// A show that cannot happen is dropped, not queued: the second advert does not appear when the
// first one closes, and it stays loaded for a later show.
TEST_F(LocalAdvertTest, NothingHappensForAnUnloadedOrSecondAdvert) {
  auto early = Make(kv::AdvertFormat::Interstitial, "early");
  early->show();
  world.step(0.1f);
  EXPECT_EQ(world.find(kv::LocalAdvertService::kPanelName), nullptr);

  auto first = Make(kv::AdvertFormat::Interstitial, "first");
  auto second = Make(kv::AdvertFormat::Interstitial, "second");
  first->load({});
  second->load({});
  Run(1.2);
  reports.clear();
  first->show();
  second->show();  // one advert on screen at a time
  EXPECT_EQ(service->showing(), first.get());
  Run(5.5);
  EXPECT_EQ(reports, (std::vector<std::string>{"first closed"}));
  EXPECT_TRUE(second->is_loaded());
}

// Releasing the last pointer ends an advert in either state. While loading, its due time passes
// without a report; while on screen, its panel goes away and neither a reward nor a close is
// logged.
TEST_F(LocalAdvertTest, DroppedAdvertsReportNothing) {
  auto loading = Make(kv::AdvertFormat::Rewarded, "loading");
  loading->load({});
  loading.reset();
  Run(1.2);
  EXPECT_TRUE(reports.empty());

  auto shown = Make(kv::AdvertFormat::Rewarded, "shown");
  shown->load({});
  Run(1.2);
  shown->show();
  world.step(0.1f);
  ASSERT_NE(world.find(kv::LocalAdvertService::kPanelName), nullptr);
  shown.reset();  // the scene that held it went away
  world.step(0.1f);
  world.step(0.1f);
  EXPECT_EQ(world.find(kv::LocalAdvertService::kPanelName), nullptr);
  EXPECT_EQ(reports, (std::vector<std::string>{"shown loaded"}));
}

TEST_F(LocalAdvertTest, PanelDestroyedWithTheSceneClosesTheAdvert) {
  auto advert = Make(kv::AdvertFormat::Rewarded, "revive");
  advert->load({});
  Run(1.2);
  reports.clear();
  advert->show();
  world.step(0.1f);
  world.destroy(world.find(kv::LocalAdvertService::kPanelName));
  // The service notices within these frames that its panel is gone. It reports a close without a
  // reward and frees the screen for another advert.
  Run(0.3);
  EXPECT_EQ(reports, (std::vector<std::string>{"revive closed"}));
  EXPECT_EQ(service->showing(), nullptr);
}

TEST_F(LocalAdvertTest, InitializeCompletesOnTheNextPoll) {
  int done = 0;
  service->initialize("app", [&] { ++done; });
  EXPECT_EQ(done, 0);
  world.step(0.1f);
  // The second frame would expose a callback that runs on every poll.
  world.step(0.1f);
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(service->initialized());
}

}  // namespace
