// The other game's promotion window and the per-store configuration.
#include <gtest/gtest.h>

#include "core/Prefs.h"
#include "core/Window.h"
#include "engine/world.h"
#include "services/OtherGameAD.h"
#include "services/OtherStoresManager.h"
#include "services/WatchAD.h"

namespace {

class PromotionTest : public ::testing::Test {
 protected:
  kv::World world;
  kv::World::Scope scope{world};
  kv::GameObject* content = nullptr;
  kv::GameObject* pellmora = nullptr;

  // Has to run before Until, which reads the content object created here.
  OtherGameAD* MakePromotion() {
    kv::World::BuildScope build(world);
    kv::GameObject* windowObject = world.create_object("Other Game Window");
    content = world.create_object("Content", windowObject);
    // Starts hidden, so that the first Until(true) times a real appearance.
    content->set_active(false);
    auto* window = windowObject->add_component<Window>();
    window->content = content;
    pellmora = world.create_object("Pellmora AD");
    pellmora->set_active(false);
    auto* promotion = world.create_object("Other Game AD")->add_component<OtherGameAD>();
    promotion->otherGameADWindow = window;
    promotion->pellmoraAD = pellmora;
    return promotion;
  }

  // Real seconds until the content's shown state becomes `shown`, or -1.
  double Until(bool shown, double limit) {
    // The step just made counts too, so a change in the first step gives 0.1. The result is
    // therefore up to one step late, which the upper limits in the tests allow for.
    for (double t = 0; t < limit; t += 0.1) {
      world.step(0.1f);
      if (content->active_self() == shown) return t + 0.1;
    }
    return -1;
  }
};

TEST_F(PromotionTest, WindowComesAndGoesOnRealTime) {
  world.time().time_scale = 0.0f;  // the menu
  MakePromotion();
  const double first = Until(true, 10.0);
  EXPECT_GE(first, 3.0);
  EXPECT_LE(first, 5.1);
  // Each wait starts where the last one ended, so this is the time on screen alone: 14 s, give or
  // take a step and a half.
  const double shown = Until(false, 20.0);
  EXPECT_NEAR(shown, 14.0, 0.15);
  const double next = Until(true, 30.0);
  EXPECT_GE(next, 15.0);
  EXPECT_LE(next, 25.1);
}

TEST_F(PromotionTest, AVipSeesNoPopUp) {
  MakePromotion();
  pellmora->set_active(true);
  // The window otherwise appears within 5.1 s, so 40 s without it is a clear result; -1 means the
  // limit ran out.
  EXPECT_EQ(Until(true, 40.0), -1);
}

TEST_F(PromotionTest, StoreChoices) {
  struct Case {
    OtherStoresManager::Store store;
    bool rate, ad;  // set before the configuration (Custom keeps them)
    bool wantRate, wantAd;
  };
  using S = OtherStoresManager::Store;
  // The fixed stores start with the opposite of what they should end with, so a Configure that did
  // nothing would fail. The two Custom cases mix the flags to show that each is kept on its own.
  for (const Case& c : {Case{S::GoogleStore, false, false, true, true}, Case{S::AppleStore, true, true, false, false},
                        Case{S::Other, true, true, false, false}, Case{S::Custom, false, true, false, true},
                        Case{S::Custom, true, false, true, false}}) {
    SCOPED_TRACE(static_cast<int>(c.store));
    // A new world for each case keeps a "RateUs" key written by one from reaching the next; the
    // last case expects none.
    kv::World each;
    kv::World::Scope inner(each);
    kv::World::BuildScope build(each);
    auto* watch = each.create_object("Watch AD")->add_component<WatchAD>();
    auto* promotion = each.create_object("Other Game AD")->add_component<OtherGameAD>();
    kv::GameObject* mainAD = each.create_object("Main AD");
    kv::GameObject* rateInfo = each.create_object("Rate Info");
    kv::GameObject* rateCode = each.create_object("Rate Code");
    auto* stores = each.create_object("Stores")->add_component<OtherStoresManager>();
    stores->currentStore = c.store;
    stores->rate = c.rate;
    stores->ad = c.ad;
    stores->otherGameAD = promotion;
    stores->watchAD = watch;
    stores->mainAD = mainAD;
    stores->rateInfo = rateInfo;
    stores->rateRedeemCode = rateCode;
    stores->Configure();
    EXPECT_EQ(rateInfo->active_self(), c.wantRate);
    EXPECT_EQ(rateCode->active_self(), c.wantRate);
    // The key is present exactly when rating is switched off.
    EXPECT_EQ(Prefs::HasKey("RateUs"), !c.wantRate);
    EXPECT_EQ(promotion->enabled(), c.wantAd);
    EXPECT_EQ(watch->showAD, c.wantAd);
    EXPECT_EQ(mainAD->active_self(), c.wantAd);
  }
}

}  // namespace
