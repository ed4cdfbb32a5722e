// The start scene: the consent step at the first start with a player, the
// stored answer and what advert requests make of it, and later starts that
// go straight to the main scene.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "backend/BackendTransport.h"
#include "engine/device_service.h"
#include "engine/input.h"
#include "engine/store_service.h"
#include "engine/world.h"
#include "scenes/start_scene.h"
#include "services/AdvertisementManager.h"
#include "services/ConsentService.h"
#include "services/LocalAdvertService.h"

namespace {

// The advert options never answer: the test asks for adverts by hand.
class SilentTransport : public BackendTransport {
 public:
  // Drops the callback and hands out 1, 2, 3 and so on, so 0 is never given as an id.
  RequestId Post(const std::string&, const Fields&, Callback) override { return ++next_; }
  bool Cancel(RequestId) override { return true; }

 private:
  RequestId next_ = 0;
};

// One start of the game in its own world. The scope is declared after the world, so it is made
// after it and released before it.
struct StartGame {
  kv::World world;
  kv::World::Scope scope{world};
  // Scene 1 is replaced by this counter, so the tests see that the main scene was reached, and how
  // often, without building it.
  int mainSceneBuilds = 0;

  kv::Store& store() { return kv::StoreService::Of(world); }

  // The consent service and both scenes are registered before scene 0 loads, and the store must be
  // prepared before this call. The scene 1 builder keeps a pointer to this object, so it must stay
  // where it is.
  void Start(bool consentRegion = true, bool askConsent = true) {
    world.add_service<kv::ConsentService>(std::make_unique<kv::LocalConsentService>(consentRegion));
    world.register_scene(0, [askConsent](kv::World& w) { korvane::BuildStartScene(w, askConsent); });
    world.register_scene(1, [this](kv::World&) { ++mainSceneBuilds; });
    world.load_scene_now(0);
    RunFor(1.0);
  }
  void RunFor(double seconds) {
    // The frame count is cut to a whole number: 0.5 seconds gives 30 frames.
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) world.step(1.0f / 60.0f);
  }
  // Half a second runs even if no button was found, and the result tells which it was.
  bool Press(const char* button) {
    const bool pressed = kv::Input::ensure(world).press_button(button);
    RunFor(0.5);
    return pressed;
  }
};

// Joins the game to the gtest fixture, so its tests call Start, Press and store directly; a test
// that needs several starts makes its own StartGame objects.
struct StartSceneTest : StartGame, ::testing::Test {};

TEST(StartSceneFirst, AsksAndStoresTheAnswer) {
  struct Case {
    bool toggleOff;
    int ads;
  };
  for (const Case c : {Case{false, 1}, Case{true, 0}}) {
    SCOPED_TRACE(c.toggleOff);
    StartGame t;
    t.Start();
    EXPECT_EQ(t.world.scene_index(), 0);
    // Already stored while the dialog is still waiting, so this key alone does not mean that the
    // player has answered.
    EXPECT_EQ(t.store().get_int("PrivacyPolicy"), 1);
    EXPECT_TRUE(kv::ConsentService::Of(t.world).dialog_showing());
    EXPECT_EQ(t.mainSceneBuilds, 0);  // the dialog waits for the player
    if (c.toggleOff) {
      EXPECT_TRUE(t.Press("Consent Toggle"));
    }
    EXPECT_TRUE(t.Press("Consent Accept"));
    // The default of -1 keeps an answer that was not stored apart from a stored refusal, which is
    // 0.
    EXPECT_EQ(t.store().get_int("ads", -1), c.ads);
    EXPECT_EQ(t.world.scene_index(), 1);
    EXPECT_EQ(t.mainSceneBuilds, 1);
    EXPECT_FALSE(kv::ConsentService::Of(t.world).dialog_showing());
  }
}

TEST_F(StartSceneTest, RefusedConsentMakesEveryAdvertRequestNonPersonalised) {
  Start();
  Press("Consent Toggle");
  Press("Consent Accept");
  ASSERT_EQ(store().get_int("ads", -1), 0);
  world.add_service<kv::AdvertService>(std::make_unique<kv::LocalAdvertService>());
  BackendTransport::Install(world, std::make_unique<SilentTransport>());
  // Created after the answer is stored and both services are in place, so its requests can use
  // them.
  auto* adverts = world.create_object("Adverts")->add_component<AdvertisementManager>();
  adverts->StartLoading_Interstitial(true);
  adverts->StartLoading_Ticket();
  const auto& loads = kv::LocalAdvertService::Find(world)->loads();
  // Without a recorded load, the loop below would pass with nothing checked.
  ASSERT_FALSE(loads.empty());
  // A request without the key fails too, because at() throws when it is missing.
  for (const auto& load : loads) EXPECT_EQ(load.request.extras.at("npa"), "1") << load.unit_id;
}

TEST_F(StartSceneTest, OutsideAConsentRegionTheStartButtonContinues) {
  Start(/*consentRegion=*/false);
  EXPECT_EQ(store().get_int("ads"), 1);
  EXPECT_EQ(store().get_int("PrivacyPolicy"), 1);
  EXPECT_FALSE(kv::ConsentService::Of(world).dialog_showing());
  // Two more seconds show that the screen waits for the button and does not move on by itself.
  RunFor(2.0);
  EXPECT_EQ(world.scene_index(), 0);
  EXPECT_TRUE(Press("Start"));
  EXPECT_EQ(world.scene_index(), 1);
}

TEST_F(StartSceneTest, APadsAOrEnterAnswersTheDialogAndPassesTheStartScreen) {
  Start();
  kv::Input& input = kv::Input::ensure(world);
  // One tap from the second pad is enough to accept and to reach the main scene.
  input.tap_key(kv::Key::Pad2A);
  RunFor(0.5);
  EXPECT_EQ(store().get_int("ads", -1), 1) << "the toggle's default, as the accept button";
  EXPECT_EQ(world.scene_index(), 1);
  EXPECT_EQ(mainSceneBuilds, 1);

  // A second game inside the first one's lifetime; being local, it is torn down before the
  // fixture's world.
  StartGame outside;
  outside.Start(/*consentRegion=*/false);
  ASSERT_EQ(outside.world.scene_index(), 0);
  kv::Input::ensure(outside.world).tap_key(kv::Key::Enter);
  outside.RunFor(0.5);
  EXPECT_EQ(outside.world.scene_index(), 1);
}

TEST_F(StartSceneTest, LaterStartGoesStraightToTheMainScene) {
  store().set_int("PrivacyPolicy", 1);
  store().set_int("ads", 0);
  Start();
  // Reached within the second that Start runs, with no press.
  EXPECT_EQ(world.scene_index(), 1);
  EXPECT_EQ(store().get_int("ads"), 0);  // never asked again
  EXPECT_EQ(store().get_int("appOpens"), 1);
}

TEST_F(StartSceneTest, WithoutAPlayerTheStepWaitsForAStartThatHasOne) {
  Start(/*consentRegion=*/true, /*askConsent=*/false);
  EXPECT_EQ(world.scene_index(), 1);
  // Asks whether the key exists, since reading it could not tell a missing answer from a stored 0.
  // With nothing written, a later start with a player can still ask.
  EXPECT_FALSE(store().exists("PrivacyPolicy"));
  EXPECT_FALSE(store().exists("ads"));
  EXPECT_EQ(store().get_int("appOpens"), 1);
}

TEST_F(StartSceneTest, PrivacyPolicyOpensThroughTheDevice) {
  std::string opened;
  // Set before the scene runs; it records the address and reports success, so no browser is
  // opened. The string outlives the presses because it is a local of this test.
  kv::DeviceService::Of(world).set_launcher([&](const std::string& url) {
    opened = url;
    return true;
  });
  Start();
  EXPECT_TRUE(Press("Consent Privacy Policy"));
  EXPECT_EQ(opened, kv::SettingsService::Of(world).links.privacy_policy);
}

}  // namespace
