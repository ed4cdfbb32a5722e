// The shop screen as the game builds it: tiles bought and refused through
// the buttons, the redeem box typed on the keyboard, and the shop bot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../scenes/menu_fixture.h"
#include "bot/Autoplay.h"
#include "core/Prefs.h"
#include "core/Warning.h"
#include "engine/input_field.h"
#include "engine/text.h"
#include "scenes/main_scene.h"
#include "shell/MenuManager.h"
#include "services/AdvertisementManager.h"

namespace {

namespace buttons = korvane::buttons;

// Three coupons are enough for the 2-coupon ship but then leave 1, which is too little for the
// 3-coupon weapon.
void Coupons3(kv::Store& store) { store.set_int("coupons", 3); }

// Gives the banner's present text, or an empty string when there is no banner or it has no text
// object. The null checks let a test fail on the comparison instead of crashing.
std::string Warned() {
  Warning* warning = Warning::Instance();
  return warning != nullptr && warning->warningText ? warning->warningText->text : "";
}

// Follows one visit from a sale to a refusal. The steps share the same coupons, so their order
// matters: 3 - 2 = 1 after the ship, and the refused weapon must leave that 1 untouched.
TEST(ShopScreen, TilesAreBoughtThroughTheButtonsAndRefusedWhenTooDear) {
  Menu menu(Coupons3);
  menu.Press(buttons::kBarShop);
  EXPECT_EQ(MenuManager::Instance()->currentState, MenuState::ShopState);
  EXPECT_TRUE(menu.Shown("Shop Tab Ships List"));
  EXPECT_FALSE(menu.Shown("Shop Tab Weapons List"));

  menu.Press("Shop Item KESTREL");  // 2 coupons
  menu.Press(buttons::kShopBuy);
  EXPECT_EQ(Prefs::GetInt("coupons"), 1);
  EXPECT_TRUE(Prefs::HasKey("Spaceship_14"));
  // Runs the frames until the sold window has closed by itself; the next tile is opened only after
  // that.
  menu.Step(60);
  EXPECT_FALSE(menu.Shown("Shop Buy Window/Content")) << "closes a second after the sale";
  // Pressed through the input directly, because here the result that counts is the false it
  // returns for a button that cannot be pressed.
  EXPECT_FALSE(kv::Input::ensure(menu.world).press_button("Shop Item KESTREL")) << "an owned tile is not a button";

  menu.Press(buttons::kShopTabWeapons);
  EXPECT_TRUE(menu.Shown("Shop Tab Weapons List"));
  EXPECT_FALSE(menu.Shown("Shop Tab Ships List"));
  menu.Press("Shop Item DISCS");  // 3 coupons
  menu.Press(buttons::kShopBuy);
  EXPECT_EQ(Warned(), "Not enough Coupons!");
  EXPECT_FALSE(Prefs::HasKey("Weapon_8"));
  EXPECT_EQ(Prefs::GetInt("coupons"), 1);
  // The refused purchase left the window open, so the back key has something to close before it
  // could leave the shop.
  menu.Back();
  EXPECT_FALSE(menu.Shown("Shop Buy Window/Content")) << "the back key closes the window first";
  EXPECT_EQ(MenuManager::Instance()->currentState, MenuState::ShopState);
}

// Drives the field through queued input events, as a keyboard would, with steps between them so
// the world takes them in before the next check.
TEST(ShopScreen, ACodeIsTypedWithBackspaceAndEnteredWithEnter) {
  Menu menu;
  menu.Press(buttons::kBarShop);
  menu.Press(buttons::kRedeemOpen);
  kv::GameObject* box = menu.Find(std::string("Redeem Code Window"));
  ASSERT_NE(box, nullptr);
  kv::InputField* field = nullptr;
  // The whole object list is searched by name, and empty slots in it are passed over.
  for (const auto& o : menu.world.objects())
    if (o && o->name() == buttons::kRedeemField) field = o->get_component<kv::InputField>();
  ASSERT_NE(field, nullptr);
  kv::Input& input = kv::Input::ensure(menu.world);
  // Tapping the middle of the field gives it the keyboard; the typing below depends on that focus.
  input.tap(glm::vec2(field->game_object().transform().position()));
  menu.Step(2);
  ASSERT_TRUE(field->is_focused());
  // The digits and arrows that move the carousel are the code's here.
  input.queue_text("plumage3");
  // One press of the 3 key arrives both as a key event and as text. Only the text may add a
  // character, and the key event must not move the menu.
  input.queue_key_down(kv::Key::Num3);
  input.queue_key_up(kv::Key::Num3);
  input.queue_text("3");
  menu.Step(2);
  // The field holds "plumage33" at this point. Backspace takes the last 3 away and the 1 typed
  // next makes "plumage31", a code that pays 10 tickets.
  input.tap_key(kv::Key::Backspace);
  menu.Step(2);
  input.queue_text("1");
  menu.Step(2);
  EXPECT_EQ(field->text(), "plumage31");
  EXPECT_EQ(MenuManager::Instance()->currentState, MenuState::ShopState);
  input.tap_key(kv::Key::Enter);
  menu.Step(2);
  EXPECT_EQ(Prefs::GetInt("tickets"), 10);
  EXPECT_TRUE(menu.Shown("Redeem Code Window/Code Redeemed"));
  // The button after Enter does not redeem the same text a second time, and
  // a changed text hides the notice.
  menu.Press(buttons::kRedeemEnter);
  EXPECT_EQ(Prefs::GetInt("tickets"), 10);
  input.tap(glm::vec2(field->game_object().transform().position()));
  menu.Step(2);
  // The tap before this puts the focus back in the field, so that Backspace edits the text.
  input.tap_key(kv::Key::Backspace);
  menu.Step(2);
  EXPECT_FALSE(menu.Shown("Redeem Code Window/Code Redeemed"));
}

// Enter confirms the shop's windows: the buy window buys, the daily ticket
// window takes the free ticket.
TEST(ShopScreen, EnterBuysAndCollectsTheDailyTicket) {
  // Both windows are prepared in one store: coupons for the sale and a waiting daily ticket.
  Menu menu([](kv::Store& store) {
    Coupons3(store);
    store.set_int("DailyTicket", 1);
  });
  menu.Press(buttons::kBarShop);
  menu.Press("Shop Item KESTREL");  // 2 coupons
  menu.Key(kv::Key::Enter);
  EXPECT_EQ(Prefs::GetInt("coupons"), 1);
  EXPECT_TRUE(Prefs::HasKey("Spaceship_14"));
  // A second Enter while the sale is being shown must not buy again; 3 - 2 = 1 coupon stays either
  // way.
  menu.Key(kv::Key::Enter);
  EXPECT_EQ(Prefs::GetInt("coupons"), 1) << "the window closes after the sale, and Enter buys nothing more";
  EXPECT_FALSE(menu.Shown("Shop Buy Window/Content"));

  menu.Press(buttons::kDailyTicket);
  ASSERT_TRUE(menu.Shown("Daily Ticket Window/Content"));
  menu.Key(kv::Key::Enter);
  // The free ticket pays 10, half of what the video pays, so Enter has to choose the free button.
  EXPECT_EQ(Prefs::GetInt("tickets"), 10);
  EXPECT_EQ(Prefs::GetInt("DailyTicket"), 0);
}

// Leaving the window is not a submit: a code typed and then left with the
// back key or the close button grants nothing. The window opens with the
// field taking the keyboard, so a code can be typed at once.
TEST(ShopScreen, ACodeLeftWithBackOrCloseIsNotRedeemed) {
  // The two ways out run through the same steps and differ in the one flag, so both must leave the
  // same state behind.
  struct Case {
    const char* how;
    bool back;
  };
  for (const Case c : {Case{"back key", true}, Case{"close button", false}}) {
    SCOPED_TRACE(c.how);
    Menu menu;
    menu.Press(buttons::kBarShop);
    menu.Press(buttons::kRedeemOpen);
    kv::InputField* field = nullptr;
    for (const auto& o : menu.world.objects())
      if (o && o->name() == buttons::kRedeemField) field = o->get_component<kv::InputField>();
    ASSERT_NE(field, nullptr);
    // No tap has happened yet, so the focus checked next can only come from opening the window.
    menu.Step(2);
    EXPECT_TRUE(field->is_focused()) << "the opened window takes the typing";
    kv::Input& input = kv::Input::ensure(menu.world);
    input.tap(glm::vec2(field->game_object().transform().position()));  // a tap keeps it
    menu.Step(2);
    input.queue_text("plumage31");
    menu.Step(2);
    ASSERT_EQ(field->text(), "plumage31");
    if (c.back) menu.Back();
    else menu.Press(buttons::kRedeemClose);
    // Gives the window time to close, and a late submit on losing the focus time to show itself.
    menu.Step(60);
    EXPECT_FALSE(menu.Shown("Redeem Code Window/Content"));
    EXPECT_EQ(Prefs::GetInt("tickets"), 0);
    EXPECT_FALSE(Prefs::HasKey("plumage31"));
    EXPECT_EQ(MenuManager::Instance()->currentState, MenuState::ShopState);
  }
}

// Builds its world by hand instead of through the menu fixture: the store is filled and the bot
// installed before the scene is loaded, so the bot is there from the first frame.
TEST(ShopScreen, TheBotCollectsTheDailyTicketAndBuysCheapestFirst) {
  kv::World world;
  kv::World::Scope scope(world);
  ASSERT_TRUE(kv::install_drawing(world, KORVANE_DATA_DIR).empty());
  BackendTransport::Install(world, std::make_unique<NoBackendTransport>());
  kv::Store& store = kv::StoreService::Of(world);
  store.set_int("Update_1.0", 1);
  store.set_int("coupons", 4);
  store.set_int("coupon_progress", 15);
  store.set_int("DailyTicket", 1);
  AutoplayConfig config;
  config.mode = "shop";
  Autoplay& autoplay = InstallAutoplay(world, config);
  korvane::RegisterGameScenes(world, {});
  world.load_scene_now(1);
  // Gives up after 3600 frames, one minute of game time. The assertion after the loop tells a bot
  // that finished from one that ran out of time.
  for (int i = 0; i < 60 * 60 && !autoplay.finished; ++i) world.step(1.0f / 60.0f);
  ASSERT_TRUE(autoplay.finished);
  EXPECT_TRUE(autoplay.dailyTicket);
  // 10 tickets on 15 of progress: one more coupon, so 5 to spend; the 1-coupon
  // items first, in tab order.
  EXPECT_EQ(autoplay.bought, (std::vector<std::string>{"WASP", "RAPID", "STRIPES", "SHOCK", "WAVES"}));
  // Five items at 1 coupon each use up the 4 stored coupons and the one earned from the daily
  // ticket, which leaves exactly 0.
  EXPECT_EQ(autoplay.couponsSpent, 5);
  EXPECT_EQ(store.get_int("coupons"), 0);
  EXPECT_EQ(store.get_int("DailyTicket"), 0);
  for (const char* key : {"Spaceship_12", "Weapon_3", "background_stripes", "background_shock", "background_waves"})
    EXPECT_TRUE(store.exists(key)) << key;
  // The summary is searched as raw text, so the spacing and the order of the names inside the list
  // are part of what is checked.
  const std::string summary = autoplay.Summary(world);
  EXPECT_NE(summary.find(R"("bought":["WASP","RAPID","STRIPES","SHOCK","WAVES"])"), std::string::npos) << summary;
  EXPECT_NE(summary.find(R"("coupons_spent":5)"), std::string::npos) << summary;
}

}  // namespace

namespace {

TEST(ShopScreen, TheDailyVideoThroughTheAdvertsPaysTwentyTicketsOnce) {
  Menu menu([](kv::Store& store) { store.set_int("DailyTicket", 1); });
  menu.Press(buttons::kBarShop);
  EXPECT_TRUE(menu.Shown("Bar Shop/Store Notification"));
  menu.Press(buttons::kDailyTicket);
  EXPECT_FALSE(menu.Shown("Bar Shop/Store Notification")) << "opening the window clears the badges";
  // This menu has no backend to give the advertising options: the defaults.
  AdvertisementManager::Instance()->UseDefaultOptions();
  // The video button becomes usable only when an advert is ready, so the test steps until the
  // ready face shows, for at most a minute of frames.
  for (int i = 0; i < 60 * 60 && !menu.Shown("Daily Ticket Video/Ready"); ++i) menu.Step();
  ASSERT_TRUE(menu.Shown("Daily Ticket Video/Ready"));
  menu.Press(buttons::kDailyTicketVideo);
  // The reward comes when the advert has played through. Waiting for the first ticket, at most 30
  // seconds, avoids fixing its length here.
  for (int i = 0; i < 60 * 30 && Prefs::GetInt("tickets") == 0; ++i) menu.Step();
  // Twice the free 10. The daily ticket itself is spent as well, so the free button cannot pay on
  // top.
  EXPECT_EQ(Prefs::GetInt("tickets"), 20);
  EXPECT_EQ(Prefs::GetInt("Daily_AD"), 1);
  EXPECT_EQ(Prefs::GetInt("DailyTicket"), 0);
  menu.Step(60);
  EXPECT_FALSE(menu.Shown("Daily Ticket Window/Content"));
  EXPECT_FALSE(kv::Input::ensure(menu.world).press_button(buttons::kDailyTicketFree)) << "the window is closed";
  // Pressing again after the ticket is spent leads to a warning, and the tickets stay at 20.
  menu.Press(buttons::kDailyTicket);
  EXPECT_EQ(Warned(), "Connect to the internet!") << "no backend in this menu";
  EXPECT_EQ(Prefs::GetInt("tickets"), 20);
}

}  // namespace
