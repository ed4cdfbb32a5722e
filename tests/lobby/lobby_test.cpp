// The lobby between devices on one loopback hub: the room lists and their
// filters, creating and joining, the start on both devices, leaving, and
// the other player leaving.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <chrono>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include "core/Warning.h"
#include "engine/button.h"
#include "engine/device_service.h"
#include "engine/enet_room_client.h"
#include "engine/settings.h"
#include "engine/text.h"
#include "lobby/OpenOnlineMode.h"
#include "lobby_fixture.h"
#include "shell/Stats.h"

namespace lobby_test {
namespace {

using Screen = Launcher_Online::OnlineScreen;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

std::string WarningText(const Device& d) { return d.scene.warning->warningText->text; }

TEST(LobbyLists, OnlyJoinableRoomsOfTheSameGenerationAreListedAndNeverTheOwnOne) {
  kv::LoopbackRoomHub hub;
  Device alice(hub, "Alice");
  // Five boss fights unlock versus, without which the boss-fight entry would list one kind alone.
  alice.store().set_int(Stats::kBossFightPlays, 5);
  RoomMaker same(hub), bob(hub), carol(hub), dave(hub);
  // Another device with the local player's name.
  ASSERT_TRUE(same.Make("Alice", "bossfight", "1000"));
  // Bob's 1999 and Carol's 1000 are both listed and Dave's 2000 is not, so versions may differ as
  // long as they belong to one generation.
  ASSERT_TRUE(bob.Make("Bob", "bossfight", "1999"));
  ASSERT_TRUE(carol.Make("Carol", "versus", "1000"));
  ASSERT_TRUE(dave.Make("Dave", "bossfight", "2000"));
  alice.Open();
  ASSERT_TRUE(StepUntil({&alice}, [&] { return alice.launcher().CurrentScreen() == Screen::Lobby; }));
  // The lobby screen may come up before the rooms are listed, hence a few frames more.
  Step({&alice}, 5);

  EXPECT_THAT(alice.Rooms(alice.scene.bossFight), ElementsAre("Bob"));
  EXPECT_THAT(alice.Rooms(alice.scene.versus), ElementsAre("Carol"));
  EXPECT_THAT(alice.Rooms(alice.scene.both), UnorderedElementsAre("Bob", "Carol"));
  const std::vector<RoomListElement_Online*> entries = alice.scene.versus->Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]->roomNameText->text, "Carol's Room");
  EXPECT_TRUE(entries[0]->versusIcon->active_self());
  EXPECT_FALSE(entries[0]->bossFightIcon->active_self());
}

TEST(LobbyLists, AnUpdateReplacesTheInfoAndItsFlagsCountAtTheNextRefresh) {
  kv::LoopbackRoomHub hub;
  Device alice(hub, "Alice");
  RoomMaker bob(hub);
  ASSERT_TRUE(bob.Make("Bob", "bossfight", "1000"));
  alice.Open();
  ASSERT_TRUE(StepUntil({&alice}, [&] { return alice.Rooms(alice.scene.bossFight).size() == 1; }));

  // A listed room's update replaces its info, even one that would not be
  // listed anew.
  bob.client.set_room_properties({{"version", "2000"}});
  // Bob's client has no world to drive it, so the test polls it before Alice's device is stepped.
  bob.client.poll();
  Step({&alice}, 3);
  std::vector<kv::RoomInfo> shown = alice.scene.bossFight->RoomInfos();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].custom_properties.at("version"), "2000");
  EXPECT_EQ(alice.Rooms(alice.scene.both).size(), 1u);
  // A closed room is dropped by the refresh that follows its update.
  bob.client.set_room_open(false);
  bob.client.poll();
  Step({&alice}, 3);
  EXPECT_TRUE(alice.scene.bossFight->RoomInfos().empty());
  EXPECT_TRUE(alice.scene.both->RoomInfos().empty());
  // The emptied lists say so after the no-rooms wait.
  Step({&alice}, static_cast<int>(6.5f / kDt));
  // One notice for each of the three lists; the versus list had no room from the beginning. The
  // 6.5 s are about 390 frames.
  EXPECT_EQ(alice.lobby().noRoomsInfos.size(), 3u);
}

// Which list shows, and which ticks, after a sequence of presses.
TEST(LobbyFilters, TogglesShowTheOtherKindAndNeverSwitchTheLastFilterOff) {
  kv::LoopbackRoomHub hub;
  Device d(hub, "Alice");
  LobbyManager_Online& lobby = d.lobby();
  // The order is boss fight, versus, both. One of the three is expected to be true after each
  // press.
  auto shown = [&] {
    return std::array<bool, 3>{d.scene.bossFight->Shown(), d.scene.versus->Shown(), d.scene.both->Shown()};
  };
  using Shown = std::array<bool, 3>;
  // The versus entry needs no boss fights played: with no plays stored, both kinds are shown.
  d.Do([&] { lobby.OpenVersus(); });
  EXPECT_EQ(shown(), (Shown{false, false, true}));
  d.Do([&] { lobby.Toggle_BossFight(); });
  EXPECT_EQ(shown(), (Shown{false, true, false}));
  EXPECT_FALSE(lobby.bossFightTick->active_self());
  d.Do([&] { lobby.Toggle_Versus(); });  // the last one on: refused
  EXPECT_TRUE(lobby.showVersus);
  EXPECT_EQ(shown(), (Shown{false, true, false}));
  d.Do([&] { lobby.Toggle_BossFight(); });
  EXPECT_EQ(shown(), (Shown{false, false, true}));
  d.Do([&] { lobby.Toggle_Versus(); });
  EXPECT_EQ(shown(), (Shown{true, false, false}));
  EXPECT_FALSE(lobby.versusTick->active_self());

  // The boss-fight entry before five boss fights: versus stays locked.
  d.Do([&] { lobby.OpenBossFight(); });
  EXPECT_EQ(shown(), (Shown{true, false, false}));
  EXPECT_FALSE(lobby.showVersus);
  EXPECT_TRUE(lobby.createRoomLock->active_self());
  // After five, both kinds are listed.
  d.store().set_int(Stats::kBossFightPlays, 5);
  d.Do([&] { lobby.OpenBossFight(); });
  EXPECT_EQ(shown(), (Shown{false, false, true}));
  EXPECT_TRUE(lobby.versusToggle->active_self());
  EXPECT_FALSE(lobby.createRoomLock->active_self());
}

TEST(LobbyFilters, TheLockedVersusCreateNamesTheBossFightsMissing) {
  struct Case {
    int plays;  // -1: the key is missing
    const char* warning;
  };
  // The number is 5 minus the fights played: 2 gives 3, 4 gives 1, and a missing key counts as 0
  // and gives 5.
  for (const Case& c : {Case{-1, "To unlock, play 5 more Boss Fights"}, Case{0, "To unlock, play 5 more Boss Fights"},
                        Case{2, "To unlock, play 3 more Boss Fights"}, Case{4, "To unlock, play 1 more Boss Fights"}}) {
    kv::LoopbackRoomHub hub;
    Device d(hub, "Alice");
    if (c.plays >= 0) d.store().set_int(Stats::kBossFightPlays, c.plays);
    d.Open();
    ASSERT_TRUE(StepUntil({&d}, [&] { return d.launcher().CurrentScreen() == Screen::Lobby; }));
    d.Do([&] { d.lobby().CreateRoomVersus(); });
    EXPECT_EQ(WarningText(d), c.warning) << c.plays;
    // Five frames would be time for a wrongly sent request to put the device in a room; the
    // refusal must leave it in none.
    Step({&d}, 5);
    EXPECT_EQ(d.client().current_room(), nullptr) << c.plays;
  }
}

TEST(OpenOnline, ANameWithNoNameInAnyCaseIsReplacedBeforeGoingOnline) {
  struct Case {
    const char* stored;  // nullptr: no name
    bool kept;
  };
  // The search ignores case and place: NoName042 starts with the word and xnONamey hides it in the
  // middle, while Nomad shares just the first two letters and is kept.
  for (const Case& c : {Case{nullptr, false}, Case{"NoName042", false}, Case{"xnONamey", false},
                        Case{"Alice", true}, Case{"Nomad", true}}) {
    kv::World world;
    kv::World::Scope scope(world);
    if (c.stored != nullptr) kv::StoreService::Of(world).set_string("name", c.stored);
    kv::GameObject* object = world.create_object("Online Entry");
    auto* open = object->add_component<OpenOnlineMode>();
    auto* button = object->add_component<kv::Button>();
    std::string seen;
    // The listener runs when OpenOnline presses the button and takes the name stored at that
    // moment, which shows that the replacement comes first.
    button->on_click.add_listener([&] { seen = kv::StoreService::Of(world).get_string("name"); });
    open->onlineButton = button;
    open->OpenOnline();
    if (c.kept) {
      EXPECT_EQ(seen, c.stored);
    } else {
      // NoName and three digits make 6 + 3 = 9 characters; the search from index 6 must find
      // nothing but digits.
      ASSERT_EQ(seen.size(), 9u) << seen;
      EXPECT_EQ(seen.substr(0, 6), "NoName");
      EXPECT_EQ(seen.find_first_not_of("0123456789", 6), std::string::npos) << seen;
    }
  }
}

// Host creates, the other joins from its list: both start, seeded alike.
TEST(LobbyRooms, CreateAndJoinStartTheMatchOnBothDevicesWithOneSeed) {
  kv::LoopbackRoomHub hub;
  Device host(hub, "Alice");
  Device other(hub, "Bob");
  host.Open();
  other.Open();
  // The host acts next, so waiting for its lobby is enough; the other device gets its own wait
  // when its list has to hold the room.
  ASSERT_TRUE(StepUntil({&host, &other}, [&] { return host.launcher().CurrentScreen() == Screen::Lobby; }));
  // On a first visit the store has no mark, so the warning window opens and 1 is saved.
  EXPECT_TRUE(host.launcher().warningWindow->content->active_self());
  EXPECT_EQ(host.store().get_int("Online_Warning"), 1);

  host.Do([&] { host.lobby().CreateRoomBossFight(); });
  ASSERT_TRUE(StepUntil({&host, &other}, [&] { return host.launcher().CurrentScreen() == Screen::Room; }));
  EXPECT_TRUE(host.launcher().isWaiting);
  // The host measures its round trip while it waits.
  ASSERT_TRUE(StepUntil({&host, &other}, [&] { return host.launcher().RoundTripMs() >= 0.0; }, 200));
  // A backwards search from position 0 can match at the very start and nowhere else, so this tests
  // the prefix and leaves the measured number open. The wait above ends once the value is no
  // longer negative.
  EXPECT_EQ(host.launcher().roundTripText->text.rfind("Round trip: ", 0), 0u);
  ASSERT_TRUE(StepUntil({&host, &other}, [&] { return other.scene.bossFight->Entries().size() == 1; }));

  other.Do([&] { other.scene.bossFight->Entries()[0]->Join(); });
  ASSERT_TRUE(StepUntil({&host, &other}, [&] { return other.scene.rooms->Started() && host.scene.rooms->Started(); }));

  ASSERT_EQ(host.scene.modes->starts.size(), 1u);
  ASSERT_EQ(other.scene.modes->starts.size(), 1u);
  EXPECT_TRUE(host.scene.modes->starts[0].isHost);
  EXPECT_FALSE(other.scene.modes->starts[0].isHost);
  EXPECT_EQ(other.scene.modes->starts[0].type, RoomType::BossFight);
  // Both generators continue from the one seed.
  EXPECT_EQ(host.world.random().next_u32(), other.world.random().next_u32());
  // Alice made the room, so her playground stays upright and Bob's is turned by half a circle.
  EXPECT_FALSE(host.scene.rooms->isFlipped);
  EXPECT_TRUE(other.scene.rooms->isFlipped);
  // A half turn may be read back as 180 or -180 degrees; either is right.
  EXPECT_NEAR(std::abs(other.scene.playground->transform().local_euler().z), 180.0f, 0.01f);
  EXPECT_NEAR(host.scene.playground->transform().local_euler().z, 0.0f, 0.01f);
  EXPECT_EQ(host.scene.rooms->hostPlayer.nickname, "Alice");
  EXPECT_EQ(other.scene.rooms->hostPlayer.nickname, "Alice");
  EXPECT_EQ(other.scene.rooms->otherPlayer.nickname, "Bob");
  // The names go by role and not by who is looking: Bob is player 2 on Alice's device, and Alice
  // is player 1 on Bob's.
  EXPECT_EQ(host.scene.names->player2Text->text, "Bob");
  EXPECT_EQ(other.scene.names->player1Text->text, "Alice");
  EXPECT_EQ(host.store().get_string("online_teammate"), "Bob");
  EXPECT_EQ(other.store().get_string("online_teammate"), "Alice");
  EXPECT_EQ(other.store().get_string("online_mode"), "bossfight");
  // Minus one in x and y equals a half turn in the plane, the same turn that the joiner's
  // playground gets.
  EXPECT_EQ(other.launcher().playerList->transform().local_scale(), glm::vec3(-1.0f, -1.0f, 1.0f));
  // The waiting hint never comes up in the match.
  Step({&host, &other}, static_cast<int>(16.0f / kDt));
  EXPECT_FALSE(host.launcher().longWaiting->active_self());
}

TEST(LobbyRooms, ARoomFilledWhileASecondJoinerTriesSendsThatOneBackToTheLobby) {
  kv::LoopbackRoomHub hub;
  Device host(hub, "Alice"), first(hub, "Bob"), second(hub, "Carol");
  const std::vector<Device*> all = {&host, &first, &second};
  for (Device* d : all) d->Open();
  ASSERT_TRUE(StepUntil(all, [&] { return second.launcher().CurrentScreen() == Screen::Lobby; }));
  host.Do([&] { host.lobby().CreateRoomBossFight(); });
  ASSERT_TRUE(StepUntil(all, [&] {
    return first.scene.bossFight->Entries().size() == 1 && second.scene.bossFight->Entries().size() == 1;
  }));
  // Both press before either hears of the other.
  first.Do([&] { first.scene.bossFight->Entries()[0]->Join(); });
  second.Do([&] { second.scene.bossFight->Entries()[0]->Join(); });
  ASSERT_TRUE(StepUntil(all, [&] { return host.scene.rooms->Started() && first.scene.rooms->Started(); }));
  // Ten frames more give the refusal time to reach Carol's device, which has to show its warning
  // and be back in the lobby.
  Step(all, 10);
  EXPECT_FALSE(second.scene.rooms->Started());
  EXPECT_TRUE(second.scene.modes->starts.empty());
  EXPECT_EQ(second.launcher().CurrentScreen(), Screen::Lobby);
  EXPECT_EQ(WarningText(second), "Room does not exist!");
  EXPECT_EQ(host.scene.modes->starts.size(), 1u);
  // And a room already full is not offered again.
  Step(all, static_cast<int>(4.5f / kDt));
  EXPECT_TRUE(second.scene.bossFight->RoomInfos().empty());
}

TEST(LobbyLeaving, LeavingWhileConnectingOrCreatingEndsOnlinePlayQuietly) {
  // The first round leaves with the connection under way, the second after the lobby was reached
  // and a room was asked for.
  for (bool creating : {false, true}) {
    kv::LoopbackRoomHub hub;
    Device d(hub, "Alice");
    RoomMaker watcher(hub);
    // Zed's room gives the lists something to hold, so that finding them empty at the end has a
    // meaning.
    ASSERT_TRUE(watcher.Make("Zed", "bossfight", "1000"));
    d.Open();
    if (creating) {
      ASSERT_TRUE(StepUntil({&d}, [&] { return d.launcher().CurrentScreen() == Screen::Lobby; }));
      d.Do([&] { d.lobby().CreateRoomBossFight(); });
      EXPECT_EQ(d.launcher().CurrentScreen(), Screen::Loading);
    }
    d.Do([&] { d.launcher().CloseOnline(); });
    // Thirty frames let late answers to the connect or create request come in; they must not bring
    // a screen back or mark the lobby as joined.
    Step({&d}, 30);
    EXPECT_FALSE(d.client().is_connected()) << creating;
    EXPECT_FALSE(Active(d.launcher().screens)) << creating;
    EXPECT_FALSE(Active(d.launcher().lobbyScreen)) << creating;
    EXPECT_FALSE(d.launcher().joinedLobby) << creating;
    EXPECT_TRUE(d.scene.both->RoomInfos().empty()) << creating;
    EXPECT_TRUE(d.scene.modes->starts.empty()) << creating;
  }
}

TEST(LobbyLeaving, LeavingTheRoomGoesBackToTheLobbyAndTheRoomLeavesTheLists) {
  kv::LoopbackRoomHub hub;
  Device host(hub, "Alice"), other(hub, "Bob");
  host.Open();
  other.Open();
  ASSERT_TRUE(StepUntil({&host, &other}, [&] { return host.launcher().CurrentScreen() == Screen::Lobby; }));
  host.Do([&] { host.lobby().CreateRoomBossFight(); });
  ASSERT_TRUE(StepUntil({&host, &other}, [&] { return other.scene.bossFight->Entries().size() == 1; }));

  host.Do([&] { host.launcher().CloseRoom(); });
  // Checked without a step in between: the screen changes at once, while the client may need
  // frames to leave the room and is checked after the wait.
  EXPECT_EQ(host.launcher().CurrentScreen(), Screen::Lobby);
  ASSERT_TRUE(StepUntil({&host, &other}, [&] { return other.scene.bossFight->Entries().empty(); }, 400));
  EXPECT_EQ(host.client().current_room(), nullptr);
  EXPECT_TRUE(host.launcher().joinedLobby);
  // No waiting hint in the lobby long after the room is left.
  Step({&host, &other}, static_cast<int>(16.0f / kDt));
  EXPECT_FALSE(host.launcher().longWaiting->active_self());
  EXPECT_FALSE(host.launcher().isHost);
}

struct Pair {
  // Declared before the devices, so it is built first and destroyed last; their clients are given
  // a reference to it.
  kv::LoopbackRoomHub hub;
  // Held by pointer so that a test can destroy one device mid-match while the other goes on.
  std::unique_ptr<Device> host = std::make_unique<Device>(hub, "Alice");
  std::unique_ptr<Device> other = std::make_unique<Device>(hub, "Bob");

  // Brings both devices into one match, with Alice as host and Bob as joiner. The five boss fights
  // unlock versus for the host. Returns false as soon as one of the waits runs out.
  bool Start(bool versus) {
    host->store().set_int(Stats::kBossFightPlays, 5);
    host->Open(!versus);
    other->Open(!versus);
    if (!StepUntil({host.get(), other.get()}, [&] { return other->launcher().CurrentScreen() == Screen::Lobby; }))
      return false;
    host->Do([&] {
      if (versus) host->lobby().CreateRoomVersus();
      else host->lobby().CreateRoomBossFight();
    });
    RoomListManager_Online* list = versus ? other->scene.versus : other->scene.bossFight;
    if (!StepUntil({host.get(), other.get()}, [&] { return list->Entries().size() == 1; })) return false;
    other->Do([&] { list->Entries()[0]->Join(); });
    return StepUntil({host.get(), other.get()}, [&] { return other->scene.rooms->Started(); });
  }
};

// The device that stays says so, and goes back to the menu after 2 s
// unless its host plays the boss fight on alone or the match is over.
TEST(LobbyLeaving, TheOtherPlayerLeavingMidMatchIsToldAndEndsTheMatch) {
  struct Case {
    bool versus;
    bool hostStays;     // the joiner leaves
    bool playsOnAlone;  // what the online mode answers
    bool matchOver;
    bool reloads;
    bool bannerTurns = false;  // the banner lies in the playground, which the other device turns
  };
  // In order: a boss-fight host left alone reloads; one that plays on alone stays; the same flag
  // on a joiner has no effect, because FakeModes answers true for hosts alone, so it reloads; a
  // boss fight already over stays; a versus match reloads even when over; and the last is a joiner
  // left alone with the banner turned.
  for (const Case& c : {Case{false, true, false, false, true}, Case{false, true, true, false, false},
                        Case{false, false, true, false, true}, Case{false, false, false, true, false},
                        Case{true, true, false, true, true}, Case{false, false, false, false, true, true}}) {
    Pair pair;
    ASSERT_TRUE(pair.Start(c.versus));
    Device& stays = c.hostStays ? *pair.host : *pair.other;
    std::unique_ptr<Device>& leaves = c.hostStays ? pair.other : pair.host;
    stays.scene.modes->playsOnAlone = c.playsOnAlone;
    stays.scene.modes->matchOver = c.matchOver;
    // The Warning sits on the Online root, so that whole object moves under the playground, which
    // is turned on the joiner's device.
    if (c.bannerTurns) stays.scene.warning->game_object().set_parent(stays.scene.playground);
    // The scene was loaded before the match, so a reload shows as a rise above this number, not as
    // a nonzero count.
    const std::uint64_t loads = stays.world.scene_loads();
    // The whole world of this device goes, client included, with no call to leave first; the
    // staying device must learn of it through the hub.
    leaves.reset();
    // Ten frames are a sixth of a second: enough for the message, far short of the 2 s until the
    // reload.
    Step({&stays}, 10);
    EXPECT_EQ(WarningText(stays), "The other Player has disconnected.");
    // Turned towards Blue only where the playground turns it back upright.
    EXPECT_EQ(stays.scene.warning->transform().local_scale().y, c.bannerTurns ? -1.0f : 1.0f);
    // With the ten frames before, this makes about 2.7 s, which passes the 2 s limit. The check
    // below asks the world for its count, which a reload does not replace as it does the scene's
    // objects.
    Step({&stays}, static_cast<int>(2.5f / kDt));
    EXPECT_EQ(stays.world.scene_loads() > loads, c.reloads)
        << c.versus << c.hostStays << c.playsOnAlone << c.matchOver;
  }
}

}  // namespace
}  // namespace lobby_test

namespace lobby_test {
namespace {

// A service that never answers: the long-loading hint after 8 s, then the
// connection's time-out says so on the loading screen.
TEST(LobbyConnecting, AServiceThatNeverAnswersShowsTheHintThenTheTimeOut) {
  kv::World world;
  kv::World::Scope scope(world);
  kv::Settings settings;
  settings.rooms_address = "127.0.0.1:9";  // the discard port: nothing answers there
  world.add_service(std::make_unique<kv::SettingsService>(settings));
  // Unlike the tests above, this one uses the network client and not the loopback one, so its
  // time-out depends on real time and not on stepped frames.
  RoomConnection::Install(world, std::make_unique<kv::EnetRoomClient>());
  RegisterTemplates(world);
  kv::StoreService::Of(world).set_string("name", "Alice");
  Scene scene = BuildScene(world);
  scene.launcher->OpenOnline(true);
  EXPECT_EQ(scene.launcher->loadingStatusText->text, "Connecting to Server..");
  // These 510 or so frames run without sleeping, so 8.5 s of game time pass in little real time:
  // the hint appears while the connection is still being tried.
  for (int i = 0; i < static_cast<int>(8.5f / kDt); ++i) world.step(kDt);
  EXPECT_TRUE(Active(scene.launcher->longLoading));
  EXPECT_EQ(scene.launcher->CurrentScreen(), Screen::Loading);
  // Here real time has to pass, so the loop sleeps 10 ms per frame. It gives up after 12 s, which
  // keeps a failing test from hanging.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(12);
  while (scene.launcher->loadingStatusText->text == "Connecting to Server.." && std::chrono::steady_clock::now() < until) {
    world.step(kDt);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(scene.launcher->loadingStatusText->text, "The server does not answer.")
      << scene.launcher->loadingStatusText->text;
  EXPECT_FALSE(Active(scene.launcher->lobbyScreen));
  EXPECT_FALSE(scene.launcher->isLoading);
  EXPECT_TRUE(scene.launcher->ServiceLost());
  EXPECT_TRUE(Active(scene.launcher->lostHint));
  // Going online again starts over: the old message goes.
  scene.launcher->OpenOnline(true);
  // Checked with no step after the second OpenOnline: the reset is done within the call.
  EXPECT_FALSE(scene.launcher->ServiceLost());
  EXPECT_FALSE(Active(scene.launcher->lostHint));
  EXPECT_EQ(scene.launcher->loadingStatusText->text, "Connecting to Server..");
}

}  // namespace
}  // namespace lobby_test
