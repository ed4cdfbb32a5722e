// Tickets, coupons and tokens: the coupon arithmetic of a grant, the weekly
// count, the labels, the few-more-tickets hint and the progression bar.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backend/BackendTransport.h"
#include "backend/DatabaseManager.h"
#include "backend/EventManager.h"
#include "backend/GameEvent_Halloween.h"
#include "core/Prefs.h"
#include "core/TicketSink.h"
#include "economy/FewMoreTickets.h"
#include "economy/ProgressionBar.h"
#include "economy/TicketManager.h"
#include "engine/game_object.h"
#include "engine/store_service.h"
#include "engine/world.h"
#include "shell/Manager.h"

namespace {

// Records every request and never answers, so nothing else happens.
class RecordingTransport : public BackendTransport {
 public:
  struct Sent {
    std::string url;
    Fields fields;
  };
  // Points at a vector owned by the test, because the transport itself is handed over to the world
  // and the test keeps no access to it.
  std::vector<Sent>* posts;
  explicit RecordingTransport(std::vector<Sent>* out) : posts(out) {}
  // The callback is dropped, which is what leaves a request unanswered. Ids count up from 1, so 0
  // is never handed out.
  RequestId Post(const std::string& url, const Fields& fields, Callback) override {
    posts->push_back({url, fields});
    return ++next_;
  }
  bool Cancel(RequestId) override { return true; }

 private:
  RequestId next_ = 0;
};

class CurrencyTest : public ::testing::Test {
 protected:
  kv::World world;
  // Declared after world, so it is constructed after it and destroyed before it; swapping the two
  // members would break that.
  kv::World::Scope scope{world};

  kv::Text* Label(const char* name) { return world.create_object(name)->add_component<kv::Text>(); }

  // A ticket manager with its three labels and the coupon bar of 19 dividers.
  TicketManager* MakeManager() {
    // Holds back the start of the manager until its labels and bar are linked. It ends on return,
    // so the tests can read the labels without stepping the world, and stored values must be
    // written before this call.
    kv::World::BuildScope build(world);
    auto* manager = world.create_object("TicketManager")->add_component<TicketManager>();
    manager->ticketAmount_Text = Label("Tickets");
    manager->couponAmount_Text = Label("Coupons");
    manager->tokenAmount_Text = Label("Tokens");
    manager->couponProgress = MakeBar(19);
    return manager;
  }

  // Builds a bar whose dividers are counted as children of one object. N dividers cut the bar into
  // N + 1 parts, so 19 of them give the 20 tickets that make a coupon.
  ProgressionBar* MakeBar(int dividerCount) {
    kv::World::BuildScope build(world);
    kv::GameObject* object = world.create_object("Bar");
    kv::GameObject* dividers = world.create_object("Dividers", object);
    for (int i = 0; i < dividerCount; ++i) world.create_object("Divider", dividers);
    auto* bar = object->add_component<ProgressionBar>();
    // Linked inside the build scope, like the fill, so the bar has both when it comes alive.
    bar->dividersParent = dividers;
    bar->bar = world.create_object("Fill", object)->add_component<kv::Image>();
    return bar;
  }
};

// One row of the grant table: the stored values before, the grant and the way it is made, then the
// stored values expected after.
struct GrantCase {
  const char* name;
  int tickets, progress, coupons;  // before
  int grant;
  bool dev;                        // AddTicketDev instead of AddTicket
  int wantTickets, wantProgress, wantCoupons;
};

// Adds the table parameter to the shared fixture, so each row gets a fixture, and with it a world,
// of its own.
class CouponArithmetic : public CurrencyTest, public ::testing::WithParamInterface<GrantCase> {};

TEST_P(CouponArithmetic, GrantTurnsTicketsIntoCoupons) {
  const GrantCase& c = GetParam();
  // Written before MakeManager(), since the manager and its bar take their first values from the
  // store.
  Prefs::SetInt("tickets", c.tickets);
  Prefs::SetInt("coupon_progress", c.progress);
  Prefs::SetInt("coupons", c.coupons);
  TicketManager* manager = MakeManager();
  if (c.dev) {
    manager->AddTicketDev(c.grant);
  } else {
    manager->AddTicket(c.grant, true);
  }
  EXPECT_EQ(Prefs::GetInt("tickets"), c.wantTickets);
  EXPECT_EQ(Prefs::GetInt("coupon_progress"), c.wantProgress);
  EXPECT_EQ(Prefs::GetInt("coupons"), c.wantCoupons);
  // Store, labels and bar are checked together, because a grant has to update them in the same
  // call.
  EXPECT_EQ(manager->ticketAmount_Text->text, std::to_string(c.wantTickets));
  EXPECT_EQ(manager->couponAmount_Text->text, std::to_string(c.wantCoupons));
  EXPECT_EQ(manager->couponProgress->value, c.wantProgress);
  // A developer grant may leave the progress below zero, so the range 0 to 19 is demanded of
  // ordinary grants alone.
  if (!c.dev) {
    EXPECT_GE(Prefs::GetInt("coupon_progress"), 0);
    EXPECT_LT(Prefs::GetInt("coupon_progress"), 20);
  }
}

// Progress and grant are added, whole twenties become coupons and the remainder is kept. With 15 +
// 7 = 22 that is one coupon and 2 left over, so 3 coupons become 4. Negative sums truncate toward
// zero: -45 gives -2 coupons and a remainder of -5, so 5 coupons become 3, while 3 - 5 = -2 costs
// no coupon.
INSTANTIATE_TEST_SUITE_P(
    Grants, CouponArithmetic,
    ::testing::Values(GrantCase{"FromNothing45", 0, 0, 0, 45, false, 45, 5, 2},
                      GrantCase{"Progress15Plus7", 100, 15, 3, 7, false, 107, 2, 4},
                      GrantCase{"Progress19Plus40", 0, 19, 0, 40, false, 40, 19, 2},
                      GrantCase{"Progress19Plus19", 0, 19, 0, 19, false, 19, 18, 1},
                      GrantCase{"ExactlyTwenty", 0, 0, 0, 20, false, 20, 0, 1},
                      GrantCase{"ZeroGrant", 7, 4, 1, 0, false, 7, 4, 1},
                      GrantCase{"DevNegative", 0, 3, 0, -5, true, -5, -2, 0},
                      GrantCase{"DevNegativeWholeCoupon", 50, 0, 5, -45, true, 5, -5, 3}),
    [](const ::testing::TestParamInfo<GrantCase>& info) { return std::string(info.param.name); });

// The flag of AddTicket() decides whether the weekly count moves. A grant outside it still creates
// the key with 0, the daily developer grant counts (4 + 2 = 6) and the plain developer grant does
// not. The total takes them all: 3 + 4 + 2 + 10 = 19.
TEST_F(CurrencyTest, WeeklyCountOnlyForWeeklyGrants) {
  TicketManager* manager = MakeManager();
  manager->AddTicket(3, false);
  ASSERT_TRUE(Prefs::HasKey("tickets_weekly"));
  EXPECT_EQ(Prefs::GetInt("tickets_weekly"), 0);
  manager->AddTicket(4, true);
  EXPECT_EQ(Prefs::GetInt("tickets_weekly"), 4);
  manager->AddTicketDevDaily(2);
  EXPECT_EQ(Prefs::GetInt("tickets_weekly"), 6);
  manager->AddTicketDev(10);
  EXPECT_EQ(Prefs::GetInt("tickets_weekly"), 6);
  EXPECT_EQ(Prefs::GetInt("tickets"), 19);
}

TEST_F(CurrencyTest, EveryGrantIsUploadedWithTheNewTotal) {
  std::vector<RecordingTransport::Sent> posts;
  // The transport is in place before the database manager and the first grant, so no upload can
  // miss the recorder.
  BackendTransport::Install(world, std::make_unique<RecordingTransport>(&posts));
  world.create_object("DatabaseManager")->add_component<DatabaseManager>();
  TicketManager* manager = MakeManager();
  // Picks the ticket uploads out of everything recorded, in the order sent, so requests of other
  // kinds do not disturb the comparison.
  auto ticketUploads = [&] {
    std::vector<std::string> totals;
    for (const auto& post : posts) {
      if (post.url.find("u_tickets.php") == std::string::npos) continue;
      for (const auto& [name, value] : post.fields)
        if (name == "tickets") totals.push_back(value);
    }
    return totals;
  };
  manager->AddTicket(45, false);
  manager->AddTicket(0, true);  // a grant of 0 is uploaded too
  manager->AddTicketDev(5);
  // The uploaded value is the running total and not the grant, which is why the grant of 0 repeats
  // 45.
  EXPECT_EQ(ticketUploads(), (std::vector<std::string>{"45", "45", "50"}));
}

TEST_F(CurrencyTest, TheHalloweenEventCountsWeeklyGrantsOnly) {
  auto* events = world.create_object("EventManager")->add_component<EventManager>();
  auto* halloween = world.create_object("Halloween")->add_component<GameEvent_Halloween>();
  EventTask collect;
  collect.taskPlayerPref = "event_halloween_tickets";
  // Well above the 7 tickets that get counted, so the task stays unfinished throughout the test.
  collect.taskAmount = 100;
  halloween->eventTasks = {collect};
  TicketManager* manager = MakeManager();
  manager->AddTicket(5, true);  // no event current yet
  EXPECT_EQ(Prefs::GetInt("event_halloween_tickets"), 0);
  events->SetHalloween();
  manager->AddTicket(7, true);
  manager->AddTicket(9, false);
  // Of the three grants, 5 came before the event was set and 9 was not weekly, which leaves 7.
  EXPECT_EQ(Prefs::GetInt("event_halloween_tickets"), 7);
}

TEST_F(CurrencyTest, StartFillsLabelsFromTheStore) {
  Prefs::SetInt("tickets", 1234);
  Prefs::SetInt("coupons", 7);
  Prefs::SetInt("tokens", 2);
  TicketManager* manager = MakeManager();
  EXPECT_EQ(manager->ticketAmount_Text->text, "1234");
  EXPECT_EQ(manager->couponAmount_Text->text, "7");
  EXPECT_EQ(manager->tokenAmount_Text->text, "2");
  // Starting also creates the progress key when it is missing, with the value 0.
  ASSERT_TRUE(Prefs::HasKey("coupon_progress"));
  EXPECT_EQ(Prefs::GetInt("coupon_progress"), 0);
}

// Neither amount is clamped at zero: 3 - 5 is stored and shown as -2, and taking a token from none
// gives -1.
TEST_F(CurrencyTest, CouponsAndTokensAcceptAnyAmount) {
  TicketManager* manager = MakeManager();
  manager->AddCoupons(3);
  manager->AddCoupons(-5);
  manager->AddTokens(-1);
  EXPECT_EQ(Prefs::GetInt("coupons"), -2);
  EXPECT_EQ(Prefs::GetInt("tokens"), -1);
  EXPECT_EQ(manager->couponAmount_Text->text, "-2");
  EXPECT_EQ(manager->tokenAmount_Text->text, "-1");
}

TEST_F(CurrencyTest, BossesPayThroughTheTicketManager) {
  MakeManager();
  // Finds the manager through its interface, as code that knows nothing of TicketManager would.
  // The 25 tickets then take the same path as a direct grant: weekly count included, one coupon
  // for the first twenty.
  TicketSink* tickets = TicketSink::In(world);
  ASSERT_NE(tickets, nullptr);
  tickets->AddTicket(25, true);
  EXPECT_EQ(Prefs::GetInt("tickets"), 25);
  EXPECT_EQ(Prefs::GetInt("tickets_weekly"), 25);
  EXPECT_EQ(Prefs::GetInt("coupons"), 1);
}

// The hint appears when at most 8 tickets are missing to the next multiple of 20. At 52 the
// distance to 60 is 8 and it shows; at 51 it is 9 and it stays hidden. On an exact multiple such
// as 60 a full 20 are missing, so it hides as well.
TEST_F(CurrencyTest, HintTable) {
  struct Case {
    int tickets;
    bool shown;
    const char* text;
  };
  for (const Case& c : {Case{52, true, "8"}, Case{51, false, ""}, Case{59, true, "1"}, Case{60, false, ""},
                        Case{12, true, "8"}, Case{0, false, ""}}) {
    SCOPED_TRACE(c.tickets);
    Prefs::SetInt("tickets", c.tickets);
    // A new object for each row, so the active state left by the previous row cannot decide the
    // result.
    kv::GameObject* object = world.create_object("FewMoreTickets");
    auto* hint = object->add_component<FewMoreTickets>();
    hint->ticketsText = world.create_object("Text", object)->add_component<kv::Text>();
    hint->SetTickets();
    EXPECT_EQ(object->active_self(), c.shown);
    EXPECT_EQ(hint->ticketsText->text, c.text);
  }
}

TEST_F(CurrencyTest, ManagerHintFollowsEveryGrant) {
  Prefs::SetInt("tickets", 10);
  kv::GameObject* hintObject = world.create_object("OnlyFewTickets");
  {
    // The inner block ends the build before the check below, so the manager has started with its
    // link set and has already judged the stored 10 tickets, which are 10 short of a coupon.
    kv::World::BuildScope build(world);
    auto* manager = world.create_object("Manager")->add_component<Manager>();
    manager->onlyFewTickets = hintObject;
  }
  EXPECT_FALSE(hintObject->active_self());
  TicketManager* tickets = MakeManager();
  tickets->AddTicket(2, false);  // 12: close to a coupon
  EXPECT_TRUE(hintObject->active_self());
  tickets->AddTicket(8, false);  // 20: a new coupon, far from the next
  EXPECT_FALSE(hintObject->active_self());
}

TEST_F(CurrencyTest, ProgressionBarLayout) {
  ProgressionBar* bar = MakeBar(19);
  kv::GameObject* icon = world.create_object("Icon");
  icon->transform().set_local_position(glm::vec3(3.0f, 4.0f, 5.0f));
  bar->iconTransform = icon;
  bar->progressText = world.create_object("Label")->add_component<kv::Text>();
  EXPECT_EQ(bar->dividers, 19);
  // The full width of 5 units is divided by dividers + 1: 5 / 20 = 0.25.
  EXPECT_FLOAT_EQ(bar->step, 0.25f);

  bar->SetProgression(7);
  EXPECT_FLOAT_EQ(bar->bar->size.x, 1.75f);
  EXPECT_FLOAT_EQ(bar->bar->size.y, 0.6f);
  EXPECT_EQ(bar->progressText->text, "7/20");
  // The icon follows the end of the fill, measured from the bar's middle: 1.75 - 2.5 = -0.75. Its
  // y and z keep the values set above.
  EXPECT_FLOAT_EQ(icon->transform().local_position().x, -0.75f);
  EXPECT_FLOAT_EQ(icon->transform().local_position().y, 4.0f);
  EXPECT_FLOAT_EQ(icon->transform().local_position().z, 5.0f);

  bar->SetProgression(20);
  EXPECT_FLOAT_EQ(bar->bar->size.x, 5.0f);

  // -1 redraws the kept value; a divider added since changes the scale.
  world.create_object("Divider", bar->dividersParent.get());
  bar->SetProgression(-1);
  EXPECT_EQ(bar->value, 20);
  EXPECT_EQ(bar->dividers, 20);
  // With 20 dividers there are 21 parts, so the kept value of 20 no longer fills the bar: 100 / 21
  // is about 4.76.
  EXPECT_FLOAT_EQ(bar->bar->size.x, 20 * 5.0f / 21.0f);
}

// Four dividers make a step of 5 / 5 = 1, so the value 3 is 3 units long, or 300 at 100 per unit.
// The height of 0.6 scales the same way, to 60.
TEST_F(CurrencyTest, BarUnitScalesToCanvasUnits) {
  ProgressionBar* bar = MakeBar(4);
  bar->unitSize = 100.0f;
  bar->SetProgression(3);
  EXPECT_FLOAT_EQ(bar->bar->size.x, 300.0f);
  EXPECT_FLOAT_EQ(bar->bar->size.y, 60.0f);
}

}  // namespace
