// The shop and the menu's small rewards: buying, ownership and the
// automatic unlocks, the daily ticket, the reset timers and the redeem codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../backend_client/fake_backend.h"
#include "core/Prefs.h"
#include "core/SeasonalEvents.h"
#include "core/Warning.h"
#include "economy/SelectableList.h"
#include "economy/TicketManager.h"
#include "engine/device_service.h"
#include "engine/game_object.h"
#include "engine/store_service.h"
#include "engine/text.h"
#include "engine/world.h"
#include "scenes/selection_content.h"
#include "scenes/shop_content.h"
#include "services/NotificationManager.h"
#include "services/NotificationService.h"
#include "shop/DailyTicket.h"
#include "shop/RedeemCode.h"
#include "shop/ResetTimer_DB.h"
#include "shop/ShopBuyWindow.h"
#include "shop/ShopItem.h"
#include "shop/ShopItemList.h"
#include "shop/UnlockedOnlyToggle.h"

namespace {

// A world with the ticket manager and the warning banner, the two things
// every piece here reports through.
struct Fixture {
  kv::World world;
  kv::World::Scope scope{world};
  // These pointers do not own anything: the world holds the objects, so they are good for as long
  // as the fixture lives.
  TicketManager* tickets = nullptr;
  kv::Text* warning = nullptr;

  // The banner gets a text object of its own because the tests read warnings from that text, not
  // from the Warning component.
  Fixture() {
    kv::World::BuildScope build(world);
    tickets = world.create_object("Tickets")->add_component<TicketManager>();
    kv::GameObject* banner = world.create_object("Warning");
    auto* w = banner->add_component<Warning>();
    warning = world.create_object("Text", banner)->add_component<kv::Text>();
    w->warningText = warning;
  }
  // Sixty frames make one second of game time. Waits such as Step(90) are reckoned from that.
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.step(1.0f / 60.0f);
  }
  // Shows the text as it stands. Nothing here clears it, so a test that expects no warning needs a
  // fixture in which none was given.
  std::string Warned() const { return warning->text; }
};

// A buy window and a list of tiles, as the shop screen wires them.
struct Shop : Fixture {
  ShopBuyWindow* window = nullptr;
  ShopItemList* list = nullptr;

  // The base fixture has already built the ticket manager and the banner when this runs. The close
  // and outside buttons are left unset; the test that needs them adds them itself.
  Shop() {
    kv::World::BuildScope build(world);
    kv::GameObject* w = world.create_object("Buy Window");
    window = w->add_component<ShopBuyWindow>();
    window->content = world.create_object("Content", w);
    window->itemParent = world.create_object("Item Parent", w);
    window->doubleItem = world.create_object("Double Item", w);
    window->doubleItemBase = world.create_object("Double Item Base", w);
    window->spaceshipBackground = world.create_object("Spaceship Background", w);
    window->buyButton = world.create_object("Buy", w);
    window->soldObject = world.create_object("Sold", w);
    window->title_Text = world.create_object("Title", w)->add_component<kv::Text>();
    list = world.create_object("List")->add_component<ShopItemList>();
    // The window keeps its own list of tile lists, so a list has to be entered here as well as
    // created.
    window->shopItemLists.emplace_back(list);
  }

  // Makes a tile that looks locked: lock shown, unlock hidden. Step the world once after the last
  // tile, because ownership already in the store is marked when the list starts.
  ShopItem* Item(const std::string& name, ShopItemType type, const std::string& key, int price) {
    kv::World::BuildScope build(world);
    kv::GameObject* tile = world.create_object(name, &list->game_object());
    // The tile is a child of the list's object, which is how the list comes to have it; nothing
    // else here links the two.
    auto* item = tile->add_component<ShopItem>();
    item->itemName = name;
    item->shopItemType = type;
    item->itemPref = key;
    item->couponPrice = price;
    item->shopBuyWindow = window;
    item->button = tile->add_component<kv::Button>();
    item->lockObject = world.create_object("Lock", tile);
    item->unlockObject = world.create_object("Unlock", tile);
    item->unlockObject->set_active(false);
    return item;
  }

  // Takes the same two steps as a player. Opening chooses the tile, so Buy works on whatever Open
  // accepted, and the window is left in its sold or refused state without a step.
  void Buy(ShopItem* item) {
    item->Open();
    window->Buy();
  }
};

// The last two cases differ only in whether the key exists. At price 0 a stored 0 buys the item,
// but a missing key is refused, although both read as 0 coupons.
TEST(ShopBuyWindow, APurchaseNeedsTheWholePriceInStoredCoupons) {
  struct Case {
    const char* name;
    std::optional<int> coupons;  // nullopt: the key is missing
    int price;
    bool bought;
  };
  const std::vector<Case> cases = {
      {"exactly the price", 3, 3, true},
      {"more than the price", 5, 3, true},
      {"one short", 2, 3, false},
      {"price 0 without the key", std::nullopt, 0, false},
      {"price 0 with the key at 0", 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Shop s;
    // Left unset for the missing-key case: writing 0 would turn it into the case after it.
    if (c.coupons) Prefs::SetInt("coupons", *c.coupons);
    ShopItem* item = s.Item("WASP", ShopItemType::Spaceship, "Spaceship_12", c.price);
    // Runs the list's start before the sale, while the store does not yet hold the item, so an
    // unlocked tile afterwards is the work of Buy.
    s.Step();
    s.Buy(item);
    EXPECT_EQ(Prefs::HasKey("Spaceship_12"), c.bought);
    EXPECT_EQ(item->unlocked, c.bought);
    // A sale takes exactly the price, 5 - 3 = 2, and a refusal takes nothing, so 2 coupons against
    // a price of 3 stay 2.
    EXPECT_EQ(Prefs::GetInt("coupons"), c.coupons.value_or(0) - (c.bought ? c.price : 0));
    EXPECT_EQ(Prefs::HasKey("coupons"), c.coupons.has_value()) << "a refusal stores nothing";
    EXPECT_EQ(s.Warned(), c.bought ? "" : "Not enough Coupons!");
    // Owned: the tile shows it and no longer opens.
    EXPECT_EQ(item->unlockObject->active_self(), c.bought);
    // Lock and unlock pictures are opposites in both outcomes, and the button follows the lock: a
    // refused tile must still be open to a later try.
    EXPECT_EQ(item->lockObject->active_self(), !c.bought);
    EXPECT_EQ(item->button->interactable, !c.bought);
  }
}

// Follows 10 coupons through tokens at 3 each: 7, 4, then 1. The fourth try is refused because 1
// is below 3, and the count stays at three tokens.
TEST(ShopBuyWindow, AnOwnedItemDoesNotOpenAndTokensStayOnSale) {
  Shop s;
  Prefs::SetInt("coupons", 10);
  Prefs::SetInt("Weapon_3", 1);  // bought before this visit
  ShopItem* owned = s.Item("RAPID", ShopItemType::Weapon, "Weapon_3", 2);
  ShopItem* token = s.Item("TOKEN", ShopItemType::Token, "Token", 3);
  s.Step();
  EXPECT_TRUE(owned->unlocked) << "the list marks what the store owns when it starts";
  owned->Open();
  // Opening an owned tile must leave no chosen item, so a Buy after it has nothing to sell.
  EXPECT_EQ(s.window->currentShopItem.get(), nullptr);

  s.Buy(token);
  // Ninety frames are a second and a half, enough for the one-second close to be over before the
  // token is opened again.
  s.Step(90);  // the window closes itself a second after the sale
  s.Buy(token);
  EXPECT_EQ(Prefs::GetInt("tokens"), 2);
  EXPECT_EQ(Prefs::GetInt("coupons"), 4);
  // A token adds to a counter and is not something to own, so its tile keeps the lock picture and
  // a working button after two sales.
  EXPECT_FALSE(token->unlocked);
  EXPECT_TRUE(token->button->interactable);
  EXPECT_TRUE(token->lockObject->active_self());
  // No step lies between this sale and the one before, so reopening must work even while the
  // window still shows the last one as sold.
  s.Buy(token);
  EXPECT_EQ(Prefs::GetInt("tokens"), 3);
  s.Buy(token);
  EXPECT_EQ(Prefs::GetInt("tokens"), 3) << "1 coupon left";
  EXPECT_EQ(s.Warned(), "Not enough Coupons!");
}

// One window serves these tiles in turn, so each opening has to undo what the one before switched
// on as well as set its own parts.
TEST(ShopBuyWindow, TheDoubleItemShowsBothPicturesAndOthersTheirOwn) {
  Shop s;
  // The tile names its preview by template, and the window makes a copy under the item parent. The
  // template must be registered before that tile is opened.
  s.world.register_template("Preview Ship", [](kv::World& w, kv::GameObject* parent) {
    return w.create_object("Ship Preview", parent);
  });
  ShopItem* bouncer = s.Item("Bouncer", ShopItemType::Spaceship, "Spaceship_13", 4);
  ShopItem* stripes = s.Item("STRIPES", ShopItemType::Background, "background_stripes", 1);
  ShopItem* wasp = s.Item("WASP", ShopItemType::Spaceship, "Spaceship_12", 1);
  wasp->item = "Preview Ship";
  s.Step();
  struct Case {
    ShopItem* item;
    const char* title;
    // Which parts should be visible: the ship backdrop, the double pictures and the parent of the
    // single preview. The last two are opposites in these cases.
    bool backdrop, doubled, parent;
  };
  // The double item comes first on purpose of the check: the background after it needs the double
  // pictures and the backdrop off again, and the ship then needs the backdrop back.
  for (const Case c : {Case{bouncer, "Spaceship", true, true, false}, Case{stripes, "Background", false, false, true},
                       Case{wasp, "Spaceship", true, false, true}}) {
    SCOPED_TRACE(c.item->itemName);
    c.item->Open();
    // Lets the window's changes settle for a frame before its parts are read.
    s.Step();
    EXPECT_EQ(s.window->title_Text->text, c.title);
    EXPECT_EQ(s.window->spaceshipBackground->active_self(), c.backdrop);
    EXPECT_EQ(s.window->doubleItem->active_self(), c.doubled);
    EXPECT_EQ(s.window->doubleItemBase->active_self(), c.doubled);
    EXPECT_EQ(s.window->itemParent->active_self(), c.parent);
  }
  // Opening again replaces the preview instead of stacking a second one.
  wasp->Open();
  s.Step();
  // Without removing the old copy there would be two children here, since the loop above has
  // already opened this tile once.
  EXPECT_EQ(s.window->itemParent->children().size(), 1u);
  EXPECT_EQ(s.window->itemParent->children()[0]->name(), "Preview Ship(Clone)");
}

// The checks after Buy come without a step, so the buttons must be blocked inside that call and
// not a frame later, when a press could still get in.
TEST(ShopBuyWindow, TheWindowCannotBeClosedWhileASaleCompletes) {
  Shop s;
  kv::World::BuildScope build(s.world);
  s.window->closeButton = s.world.create_object("Close")->add_component<kv::Button>();
  s.window->outsideAreaButton = s.world.create_object("Outside")->add_component<kv::Button>();
  // Exactly the price, so the sale goes through; a refused one would not lead to the sold state
  // tested here.
  Prefs::SetInt("coupons", 1);
  ShopItem* item = s.Item("WASP", ShopItemType::Spaceship, "Spaceship_12", 1);
  s.Step();
  item->Open();
  EXPECT_TRUE(s.window->closeButton->interactable);
  s.window->Buy();
  EXPECT_FALSE(s.window->closeButton->interactable);
  EXPECT_FALSE(s.window->outsideAreaButton->interactable);
  EXPECT_FALSE(s.window->buyButton->active_self());
  EXPECT_TRUE(s.window->soldObject->active_self());
}

// Each automatic unlock just below and at its goal: everything else owned.
TEST(AutomaticUnlocks, EachUnlockWaitsForItsLastCondition) {
  // Ships and weapons whose keys the two "All" unlocks are tested against; taking one away from a
  // list breaks its unlock in the cases below.
  const std::vector<const char*> ships = {"Spaceship_12", "Spaceship_13", "Spaceship_14",
                                          "Spaceship_15", "Spaceship_17", "Spaceship_18"};
  const std::vector<const char*> weapons = {"Weapon_3", "Weapon_4", "Weapon_5", "Weapon_6", "Weapon_8"};
  // Stores each condition at its goal. The cases then lower one at a time, so a missing unlock can
  // be blamed on that single change.
  auto ownAll = [&] {
    for (const char* k : ships) Prefs::SetInt(k, 1);
    for (const char* k : weapons) Prefs::SetInt(k, 1);
    Prefs::SetInt("four_SpecialShip", 1);
    Prefs::SetInt("VIP", 5);
    Prefs::SetInt("dailyBoss_Wins", 1);
    Prefs::SetInt("tickets", 200);
    // Football needs three online matches over both modes together: 2 + 1 = 3 here, and 2 + 0 = 2
    // in the case that falls short.
    Prefs::SetInt("online_bossFight", 2);
    Prefs::SetInt("online_versus", 1);
  };
  struct Case {
    const char* name;
    // Run after ownAll in the case's own world, which is why it is a function and not a stored
    // value: Prefs must write to the store of that moment.
    std::function<void()> change;
    bool football, shipAll, weaponAll;
  };
  // Some conditions count twice. Four VIP videos or a missing Bouncer hold back both the ship and
  // the weapon unlock, while ship 18 or weapon 8 holds back just its own. Tickets, code ships and
  // the daily boss concern the ships alone.
  const std::vector<Case> cases = {
      {"everything", [] {}, true, true, true},
      {"two online matches", [] { Prefs::SetInt("online_versus", 0); }, false, true, true},
      {"199 tickets", [] { Prefs::SetInt("tickets", 199); }, true, false, true},
      {"four VIP videos", [] { Prefs::SetInt("VIP", 4); }, true, false, false},
      {"no code ships", [] { Prefs::SetInt("four_SpecialShip", 0); }, true, false, true},
      {"no daily boss win", [] { Prefs::SetInt("dailyBoss_Wins", 0); }, true, false, true},
      {"ship 18 missing", [] { Prefs::DeleteKey("Spaceship_18"); }, true, false, true},
      {"the Bouncer missing", [] { Prefs::DeleteKey("Spaceship_13"); }, true, false, false},
      {"weapon 8 missing", [] { Prefs::DeleteKey("Weapon_8"); }, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kv::World world;
    kv::World::Scope scope(world);
    ownAll();
    // Must come before the list is created and stepped, as that is where the unlocks are granted.
    c.change();
    {
      kv::World::BuildScope build(world);
      // One list is enough for the three unlocks, including the weapon and background ones,
      // whatever the object is called.
      world.create_object("Ships")->add_component<SelectableList>();
    }
    world.step(1.0f / 60.0f);
    // Checks the key's presence, not its value, because the unlock is the key being there.
    EXPECT_EQ(Prefs::HasKey("background_football"), c.football);
    EXPECT_EQ(Prefs::HasKey("Spaceship_All"), c.shipAll);
    EXPECT_EQ(Prefs::HasKey("Weapon_All"), c.weaponAll);
  }
}

// The tick, the flag and both lists have to stay in step; a list left behind would filter
// differently from what the tick shows.
TEST(UnlockedOnlyToggle, EachPressFlipsTheTickAndBothSelectionLists) {
  kv::World world;
  kv::World::Scope scope(world);
  UnlockedOnlyToggle* toggle = nullptr;
  SelectableList* ships = nullptr;
  SelectableList* weapons = nullptr;
  {
    kv::World::BuildScope build(world);
    ships = world.create_object("Ships")->add_component<SelectableList>();
    weapons = world.create_object("Weapons")->add_component<SelectableList>();
    kv::GameObject* o = world.create_object("Unlocked Only");
    toggle = o->add_component<UnlockedOnlyToggle>();
    toggle->tickObject = world.create_object("Tick", o);
    // The toggle starts off, so the tick has to start hidden to agree with it before the first
    // press.
    toggle->tickObject->set_active(false);
    toggle->spaceshipsList = ships;
    toggle->weaponsList = weapons;
  }
  world.step(1.0f / 60.0f);
  // The third press is there to show that switching off leaves nothing behind that stops it from
  // going on again.
  for (const bool want : {true, false, true}) {
    toggle->Toggle();
    EXPECT_EQ(toggle->isEnabled, want);
    EXPECT_EQ(toggle->tickObject->active_self(), want);
    EXPECT_EQ(ships->unlockedOnly, want);
    EXPECT_EQ(weapons->unlockedOnly, want);
  }
}

// The daily ticket with its two buttons, the badges and the video faces.
struct Daily : Fixture {
  DailyTicket* daily = nullptr;
  kv::GameObject* connection = nullptr;

  explicit Daily(bool available) {
    // Stored before the component is built, so that its start already finds the ticket. When it is
    // not available the key stays missing, not 0.
    if (available) Prefs::SetInt("DailyTicket", 1);
    kv::World::BuildScope build(world);
    kv::GameObject* o = world.create_object("Daily Ticket");
    daily = o->add_component<DailyTicket>();
    // Goes through the addresses of the reference fields, so a plain object is made for each and
    // assigned in place. They share one name and can be told apart only through these fields.
    for (auto* ref : {&daily->unavailable, &daily->ADAvailable, &daily->ADUnavailable, &daily->storeNotification,
                      &daily->buttonNotification})
      *ref = world.create_object("Part", o);
    // Sets the starting picture: video on offer and no badges. The "unavailable" face is left on,
    // so the test can see the component turn it off.
    daily->ADUnavailable->set_active(false);
    daily->storeNotification->set_active(false);
    daily->buttonNotification->set_active(false);
    connection = world.create_object("Connection");
    // An active object stands for being online. A test plays offline by switching it off.
    daily->connection = connection;
  }
};

// Free and video draw on the same daily ticket, so whichever comes first pays and the second press
// pays nothing: free then video gives 10, not 30, and video then free gives 20.
TEST(DailyTicket, CollectedOncePerResetFreeOrDoubledByTheVideo) {
  struct Case {
    const char* name;
    std::vector<char> presses;  // f: free, v: the video watched to the end
    int tickets, watched;
  };
  const std::vector<Case> cases = {
      {"free", {'f'}, 10, 0},
      {"video", {'v'}, 20, 1},
      {"free twice", {'f', 'f'}, 10, 0},
      {"video after free", {'f', 'v'}, 10, 0},
      {"free after video", {'v', 'f'}, 20, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Daily d(true);
    d.Step();
    EXPECT_TRUE(d.daily->storeNotification->active_self());
    EXPECT_FALSE(d.daily->unavailable->active_self());
    for (char p : c.presses) {
      // The video is reported as finished by calling its handler, so no advert has to run here.
      if (p == 'f') d.daily->GetFree();
      else d.daily->WatchedAD();
    }
    EXPECT_EQ(Prefs::GetInt("tickets"), c.tickets);
    EXPECT_EQ(Prefs::GetInt("watched_dailyticket"), c.watched);
    // Counted once on either path, while the watched counter moves only when the video was the
    // press that paid.
    EXPECT_EQ(Prefs::GetInt("received_dailyticket"), 1);
    EXPECT_EQ(Prefs::GetInt("DailyTicket"), 0);
    EXPECT_TRUE(d.daily->unavailable->active_self());
  }
}

// The three fixtures live side by side. Each opens its own scope, so Prefs reads the store of the
// newest one, and earlier ones must not be used again further down.
TEST(DailyTicket, TheNextResetBringsItBackAndASpentOneSaysWhy) {
  Daily d(false);
  d.Step();
  EXPECT_TRUE(d.daily->unavailable->active_self());
  d.daily->Open();
  EXPECT_EQ(d.Warned(), "Come back tomorrow!");

  Daily offline(false);
  // Switched off before the first step, so this fixture is offline from its start. The same spent
  // ticket then gives a different reason.
  offline.connection->set_active(false);
  offline.Step();
  offline.daily->Open();
  EXPECT_EQ(offline.Warned(), "Connect to the internet!");

  Daily reset(false);
  reset.Step();
  // Plays the daily reset arriving while the menu is open: the ticket must come back without a new
  // start.
  reset.daily->DailyAvailable();
  EXPECT_EQ(Prefs::GetInt("DailyTicket"), 1);
  EXPECT_TRUE(reset.daily->buttonNotification->active_self());
  // Puts the video faces in the "not ready" state by hand; the press below must then warn instead
  // of spending the ticket.
  reset.daily->ADAvailable->set_active(false);
  reset.daily->ADUnavailable->set_active(true);
  reset.daily->PressedWatchAD();
  EXPECT_EQ(reset.Warned(), "Try again later");
  // Still pays the 10, which shows the refused video press did not use up the ticket.
  reset.daily->GetFree();
  EXPECT_EQ(Prefs::GetInt("tickets"), 10);
}

// The flag chooses whether days are split off. 4815 minutes are 3 days (4320) with 495 left, which
// is 8 hours and 15 minutes. Without days the hours run on, so 1440 reads "24h 0m", not "0h 0m".
TEST(ResetTimer, LabelsCountDaysHoursAndMinutesAcrossMidnight) {
  struct Case {
    int minutes;
    bool week;
    const char* text;
  };
  // Pairs around 1440 test the step to a new day from both sides, and 10079 is the last minute
  // before a full week.
  for (const Case c : {Case{125, false, "2h 5m"}, Case{4815, true, "3d 8h 15m"}, Case{0, false, "0h 0m"},
                       Case{0, true, "0d 0h 0m"}, Case{1, false, "0h 1m"}, Case{1439, false, "23h 59m"},
                       Case{1440, false, "24h 0m"}, Case{1439, true, "0d 23h 59m"}, Case{1440, true, "1d 0h 0m"},
                       Case{1441, true, "1d 0h 1m"}, Case{10079, true, "6d 23h 59m"}}) {
    SCOPED_TRACE(c.minutes);
    EXPECT_EQ(ResetTimer_DB::TimeText(c.minutes, c.week), c.text);
  }
}

// Keeps what is scheduled.
class RecordingNotifications : public kv::NotificationService {
 public:
  // Points at a vector of the test, so the test can still read the delays after the service itself
  // has been handed to the world.
  std::vector<std::chrono::seconds>* delays;
  explicit RecordingNotifications(std::vector<std::chrono::seconds>* out) : delays(out) {}
  bool initialized() const override { return true; }
  void initialize() override {}
  // Empties the record too, so the vector holds what is still scheduled and not a history of
  // calls.
  void cancel_all() override { delays->clear(); }
  std::string schedule(const kv::NotificationContent&, std::chrono::seconds delay) override {
    // The new length doubles as the id: 1 for the first reminder, 2 for the second, starting over
    // after a cancel.
    delays->push_back(delay);
    return std::to_string(delays->size());
  }
  std::vector<kv::PendingNotification> pending() override { return {}; }
};

// Plays four rounds of one timer: a good answer, a text that is no number, a failure, and the
// request after it. The label and the recorded reminders are carried from round to round.
TEST(ResetTimer, AsksTheBackendEveryMinuteAndSchedulesTheReminderOnce) {
  Fixture f;
  // The world takes ownership in the next line; this plain pointer is kept to answer requests and
  // is good while the world lives.
  auto* backend = new FakeBackend();
  BackendTransport::Install(f.world, std::unique_ptr<BackendTransport>(backend));
  std::vector<std::chrono::seconds> scheduled;
  // Added under the interface type, so that a lookup for the service finds the recorder, and
  // before the manager is built.
  f.world.add_service<kv::NotificationService>(std::make_unique<RecordingNotifications>(&scheduled));
  ResetTimer_DB* timer = nullptr;
  kv::Text* label = nullptr;
  {
    kv::World::BuildScope build(f.world);
    f.world.create_object("Notifications")->add_component<NotificationManager>();
    kv::GameObject* o = f.world.create_object("Daily Reset Timer");
    timer = o->add_component<ResetTimer_DB>();
    label = f.world.create_object("Label", o)->add_component<kv::Text>();
    timer->timeTexts.emplace_back(label);
  }
  f.Step();
  scheduled.clear();  // the manager's own reminders at start
  ASSERT_NE(backend->Pending("g_resettime.php"), nullptr);
  // The timer was not told to count a week, so it asks for the daily reset.
  EXPECT_EQ(backend->Pending("g_resettime.php")->Field("isWeek"), "0");
  // 125 minutes give the label "2h 5m". The reminder is set 3 hours ahead, a whole number of hours
  // that falls after the reset and not before it.
  backend->Reply("g_resettime.php", "125");
  f.Step();
  EXPECT_EQ(label->text, "2h 5m");
  EXPECT_EQ(scheduled, std::vector<std::chrono::seconds>{std::chrono::hours(3)});
  // The answered request is gone and no new one follows at once; the next waits for its minute.
  EXPECT_EQ(backend->Pending("g_resettime.php"), nullptr);

  // 3600 frames are the minute, and two more keep rounding in the summed frame times from leaving
  // the timer just short of it.
  f.Step(60 * 60 + 2);  // a minute of real time
  // Text that is no number counts as 0 minutes, so the label changes to "0h 0m" instead of keeping
  // the old time.
  backend->Reply("g_resettime.php", "not a number");
  f.Step();
  EXPECT_EQ(label->text, "0h 0m");
  EXPECT_EQ(scheduled.size(), 1u) << "only the first text schedules";

  f.Step(60 * 60 + 2);
  // A failed request is different from a bad answer: the label is left alone. It must not stop the
  // timer either, as the last check shows.
  backend->Fail("g_resettime.php", "no route");
  f.Step();
  EXPECT_EQ(label->text, "0h 0m") << "a failure leaves the label";
  f.Step(60 * 60 + 2);
  EXPECT_NE(backend->Pending("g_resettime.php"), nullptr) << "and asks again a minute later";
}

// The redeem box with the codes of data/redeem_codes.json.
struct Redeem : Fixture {
  RedeemCode* box = nullptr;
  // Read through a pointer by the Events component below, so a test can start the event halfway
  // through.
  bool christmas = false;

  // The smallest seasonal events that will do: the notifications are ignored and only the question
  // about Christmas gets a real answer.
  class Events : public kv::Component, public SeasonalEvents {
   public:
    bool* christmas = nullptr;
    void SnowballedBoss() override {}
    void SelectedSpaceship(int) override {}
    void DefeatedBoss4() override {}
    void ReceivedTickets(int) override {}
    void MatchBegins() override {}
    bool ChristmasRuns() const override { return *christmas; }

   protected:
    // Registers under the interface, which is how the redeem box can find it without knowing this
    // class.
    void awake() override { Services::Provide<SeasonalEvents>(*this, *this); }
  };

  explicit Redeem(bool developerCodes = true) {
    kv::Settings settings;
    settings.developer_codes = developerCodes ? "on" : "off";
    // The setting is in place before the box is built, so the box meets the wanted value from the
    // start.
    world.add_service(std::make_unique<kv::SettingsService>(settings));
    kv::World::BuildScope build(world);
    kv::GameObject* o = world.create_object("Redeem");
    box = o->add_component<RedeemCode>();
    // Uses the game's own data file, so a changed code or reward there also changes what these
    // tests see.
    box->codes = korvane::RedeemCodesContent::Load(std::string(KORVANE_DATA_DIR) + "/redeem_codes.json").codes;
    box->codeRedeemed = world.create_object("Redeemed", o);
    box->codeRedeemed->set_active(false);
    // The flag's address has to be set before the event is asked about, since the pointer starts
    // as null.
    world.create_object("Events")->add_component<Events>()->christmas = &christmas;
  }
  // Enters a code; whether the "redeemed" notice showed.
  bool Enter(const std::string& code) {
    // Hidden before each entry, so a true result comes from this code and not from a notice left
    // by the last one.
    box->codeRedeemed->set_active(false);
    box->Redeem(code);
    return box->codeRedeemed->active_self();
  }
};

// A code entered again still shows the notice but pays nothing more, in any mix of capitals.
// Spaces are not trimmed, so " harbour " is unknown.
TEST(RedeemCode, EachCodeGrantsOnceWhateverItsCase) {
  struct Case {
    const char* name;
    std::vector<std::string> entries;
    int tickets, tokens;
    bool shown;  // after the last entry
  };
  const std::vector<Case> cases = {
      {"first code", {"harbour"}, 10, 1, true},
      {"first code in capitals", {"HARBOUR"}, 10, 1, true},
      {"first letter capital", {"Harbour"}, 10, 1, true},
      {"first code twice", {"harbour", "hArBoUr"}, 10, 1, true},
      {"tickets code twice", {"plumage31", "PLUMAGE31"}, 10, 0, true},
      {"token code twice", {"quivering", "Quivering"}, 0, 1, true},
      {"unknown", {"harbor"}, 0, 0, false},
      {"empty", {""}, 0, 0, false},
      {"with spaces", {" harbour "}, 0, 0, false},
      {"with a space inside", {"har bour"}, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Redeem r;
    r.Step();
    bool shown = false;
    // Overwritten on every entry, so the check below is about the last one only.
    for (const std::string& e : c.entries) shown = r.Enter(e);
    EXPECT_EQ(Prefs::GetInt("tickets"), c.tickets);
    EXPECT_EQ(Prefs::GetInt("tokens"), c.tokens);
    EXPECT_EQ(shown, c.shown);
  }
}

// Ship flags and gifts are treated differently on a repeat: the flags are written anew, which
// repairs a lost one, while the tickets stay at 10.
TEST(RedeemCode, TheShipFlagsAreSetAgainButTheGiftsNot) {
  Redeem r;
  r.Step();
  r.Enter("harbour");
  EXPECT_EQ(Prefs::GetInt("four_SpecialShip"), 1);
  EXPECT_EQ(Prefs::GetInt("RedeemCode"), 1);
  // Removes the flag the first entry set, so that finding it again proves the second entry wrote
  // it.
  Prefs::DeleteKey("four_SpecialShip");
  r.Enter("HARBOUR");
  EXPECT_EQ(Prefs::GetInt("four_SpecialShip"), 1);
  EXPECT_EQ(Prefs::GetInt("tickets"), 10);
}

// Before the event the code is turned down without being used up, so the same box accepts it once
// the event runs.
TEST(RedeemCode, TheChristmasCodeWaitsForItsEvent) {
  Redeem r;
  r.Step();
  EXPECT_FALSE(r.Enter("noel2019"));
  EXPECT_FALSE(Prefs::HasKey("ygbn_zsdn4548")) << "still usable when the event starts";
  r.christmas = true;
  EXPECT_TRUE(r.Enter("NOEL2019"));
  // Unlike the promotional codes above, a repeat does not show the notice here, and the 30 tickets
  // are paid once.
  EXPECT_FALSE(r.Enter("noel2019"));
  EXPECT_EQ(Prefs::GetInt("tickets"), 30);
}

// Runs the same entries with the setting on and off. Off must mean no notice and no change to the
// store, as if the codes were unknown.
TEST(RedeemCode, DeveloperCodesFollowTheSetting) {
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on ? "on" : "off");
    Redeem r(on);
    r.Step();
    EXPECT_EQ(r.Enter("BNMTYUHGQJLD"), on);
    EXPECT_EQ(Prefs::GetInt("VIP"), on ? 5 : 0);
    EXPECT_EQ(r.Enter("nwxgpmdmh"), on);
    EXPECT_EQ(Prefs::GetString("myID"), on ? "Uardiktwu5" : "");
    // Gives the clearing code something to clear: 4 becomes 0 when it works and stays 4 when it is
    // off.
    Prefs::SetInt("versus_RedWins", 4);
    EXPECT_EQ(r.Enter("clearbattle"), on);
    EXPECT_EQ(Prefs::GetInt("versus_RedWins"), on ? 0 : 4);
    // No notice in either case, so this result does not tell on from off.
    EXPECT_FALSE(r.Enter("tavinlistdmg")) << "logs without the notice";
    EXPECT_TRUE(r.Enter("quivering")) << "promotional codes work either way";
  }
  // Without a settings file the codes are on; a file has to turn them off.
  EXPECT_EQ(kv::Settings().developer_codes, "on");
  EXPECT_EQ(kv::Settings::parse(R"({"developer_codes": "off"})", "s.json").settings.developer_codes, "off");
  const kv::SettingsResult bad = kv::Settings::parse(R"({"developer_codes": "no"})", "s.json");
  // A value other than the accepted ones is an error, and the message has to name the setting.
  EXPECT_NE(bad.error.find("developer_codes"), std::string::npos) << bad.error;
}

TEST(ShopContent, TheShopSellsEveryShopKeyOfTheContent) {
  const auto data = std::string(KORVANE_DATA_DIR);
  const korvane::ShopContent shop = korvane::ShopContent::Load(data + "/shop.json");
  // Key and type must match on the same item, so a weapon's key sold as a ship does not pass.
  auto sold = [&](const std::string& key, ShopItemType type) {
    return std::any_of(shop.items.begin(), shop.items.end(),
                       [&](const korvane::ShopItemContent& i) { return i.key == key && i.type == type; });
  };
  // The ownership table's shop keys: ships and weapons by number, the
  // nine bought backgrounds, the three upgrades; and a token.
  const korvane::ShipsContent ships = korvane::ShipsContent::Load(data + "/ships.json");
  int shipsSold = 0;
  // A ship is bought when its unlock is "Spaceship_" and its own number, so the ship with id 12
  // needs "Spaceship_12". Ships unlocked in another way are passed over.
  for (const auto& ship : ships.ships)
    if (ship.unlockAchievement == "Spaceship_" + std::to_string(ship.id)) {
      EXPECT_TRUE(sold(ship.unlockAchievement, ShopItemType::Spaceship)) << ship.name;
      ++shipsSold;
    }
  // Guards the loop above: if no ship matched the pattern, it would check nothing and still pass.
  // Adding a bought ship means raising this number.
  EXPECT_EQ(shipsSold, 6);
  for (const char* key : {"Weapon_3", "Weapon_4", "Weapon_5", "Weapon_6", "Weapon_8"})
    EXPECT_TRUE(sold(key, ShopItemType::Weapon)) << key;
  for (const char* key : {"background_stripes", "background_shock", "background_waves", "background_arrows",
                          "background_classic", "background_scale", "background_wiggly", "background_pyramid",
                          "background_crystal"})
    EXPECT_TRUE(sold(key, ShopItemType::Background)) << key;
  for (const char* key : {"Upgrade_Life", "Upgrade_Weapon", "Upgrade_Inactiveshots"})
    EXPECT_TRUE(sold(key, ShopItemType::Upgrade)) << key;
  EXPECT_EQ(shop.OfType(ShopItemType::Token).size(), 1u);
  const auto bouncer = std::find_if(shop.items.begin(), shop.items.end(),
                                    [](const korvane::ShopItemContent& i) { return i.name == "Bouncer"; });
  // Stops the test here when the item is missing, because the next line would read past the end of
  // the list.
  ASSERT_NE(bouncer, shop.items.end());
  EXPECT_EQ(bouncer->key, "Spaceship_13");
}

// A data mistake must be reported with the file and the place in it, such as "shop.json:
// /items/0/type", so that it can be found without searching.
TEST(ShopContent, MistakesNameTheFileAndPath) {
  struct Case {
    const char* text;
    const char* error;
  };
  // An unknown type, a negative price and a key used twice. The duplicate is reported at the
  // second item, index 1, since the first was still fine.
  for (const Case c : {
           Case{R"({"items": [{"name": "A", "type": "Ship", "key": "k", "price": 1}]})", "/items/0/type"},
           Case{R"({"items": [{"name": "A", "type": "Token", "key": "k", "price": -1}]})", "/items/0/price"},
           Case{R"({"items": [{"name": "A", "type": "Token", "key": "k", "price": 1},
                              {"name": "B", "type": "Token", "key": "k", "price": 1}]})",
                "/items/1/key"},
       }) {
    try {
      korvane::ShopContent::Parse(c.text, "shop.json");
      // Reached only when the bad text was accepted, because a refusal throws and skips this line.
      ADD_FAILURE() << c.text;
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(std::string("shop.json: ") + c.error), std::string::npos) << e.what();
    }
  }
  // "a" and "A" clash because codes are compared without regard to case. The other two are an
  // action that does not exist and a number given as text.
  for (const Case c : {
           Case{R"({"codes": [{"code": "a"}, {"code": "A"}]})", "/codes/1/code"},
           Case{R"({"codes": [{"code": "a", "action": "explode"}]})", "/codes/0/action"},
           Case{R"({"codes": [{"code": "a", "set": {"VIP": "5"}}]})", "/codes/0/set/VIP"},
       }) {
    try {
      korvane::RedeemCodesContent::Parse(c.text, "codes.json");
      ADD_FAILURE() << c.text;
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(std::string("codes.json: ") + c.error), std::string::npos) << e.what();
    }
  }
}

}  // namespace
