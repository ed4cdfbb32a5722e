// The room service end to end: clients against korvane-rooms on an ephemeral
// loopback port, and the same scenarios against the loopback hub, which must
// behave the same.

#include <algorithm>
#include <map>

#include <gtest/gtest.h>

#include "room_rig.h"

namespace kv::test {
namespace {

RoomOptions boss_fight_room() {
  RoomOptions o;
  // "secret" is left out of lobby_properties on purpose: members of the room can read it, and the
  // lobby must not show it.
  o.custom_properties = {{"roomtype", "bossfight"}, {"version", "1000"}, {"secret", "x"}};
  o.lobby_properties = {"roomtype", "version"};
  return o;
}

// The host creates a room named after itself and the guest joins it.
struct Pair {
  // References into the rig, which keeps its players behind unique_ptr. They stay valid while more
  // players connect and end with the rig.
  Player& host;
  Player& guest;
};

// Returns with both in the room. The room takes the host's name, so tests look for it in the lobby
// as "Anna" unless they pass another.
Pair pair_up(Rig& rig, const std::string& host_name = "Anna", const std::string& guest_name = "Bo") {
  Player& host = rig.in_lobby(host_name);
  Player& guest = rig.in_lobby(guest_name);
  host->create_room(host_name, boss_fight_room());
  rig.pump_until([&] { return host.ear.joined_room; });
  guest->join_room(host_name);
  // The guest's own answer and the host's notice travel separately. Waiting for both lets a test
  // use either side's player list at once.
  rig.pump_until([&] { return guest.ear.joined_room && !host.ear.entered.empty(); });
  return {host, guest};
}

class RoomService : public testing::TestWithParam<Transport> {
 protected:
  // GoogleTest builds the fixture anew for each test and transport, so no room, player or server
  // is carried over from one test to the next.
  Rig rig{GetParam()};
};

TEST_P(RoomService, LobbyListsRoomsAndTheirChanges) {
  ASSERT_TRUE(rig.ok());
  // The watcher enters the lobby before the room exists, so what it hears of the room comes as a
  // change and not as part of a first list.
  Player& watcher = rig.in_lobby("Watcher");
  Player& anna = rig.in_lobby("Anna");
  // The recorder leaves list updates and errors out of `order`, so this exact comparison does not
  // depend on how many of them came in between.
  EXPECT_EQ(anna.ear.order, (std::vector<std::string>{"connected", "joined_lobby"}));
  ASSERT_TRUE(anna->create_room("Anna", boss_fight_room()));
  ASSERT_TRUE(rig.pump_until([&] { return watcher.ear.last_update("Anna").has_value(); }));
  EXPECT_EQ(anna.ear.order, (std::vector<std::string>{"connected", "joined_lobby", "created", "joined_room"}));

  RoomInfo info = *watcher.ear.last_update("Anna");
  EXPECT_EQ(info.player_count, 1);
  EXPECT_EQ(info.max_players, 2);
  EXPECT_TRUE(info.is_open);
  EXPECT_TRUE(info.is_visible);
  EXPECT_FALSE(info.removed_from_list);
  // Only the properties listed for the lobby reach it.
  EXPECT_EQ(info.custom_properties, (RoomProperties{{"roomtype", "bossfight"}, {"version", "1000"}}));
  ASSERT_EQ(watcher->room_list().size(), 1u);

  // A late comer gets the full list at once, and the players-online count.
  Player& late = rig.in_lobby("Late");
  // No pumping between in_lobby() and here: the list has to be complete by the time
  // on_joined_lobby is called.
  EXPECT_EQ(late->room_list().size(), 1u);
  // Watcher, Anna and Late. A player inside a room, as Anna is, counts too.
  EXPECT_EQ(late->players_online(), 3);
  ASSERT_NE(anna->current_room(), nullptr);
  // The other half of the lobby check: the room itself keeps the property that the lobby did not
  // get.
  EXPECT_EQ(anna->current_room()->custom_properties.at("secret"), "x");

  // Closing shows in the list; turning invisible takes the room off it.
  anna->set_room_open(false);
  // Dereferencing last_update() is fine from here on, because an entry for "Anna" was waited for
  // above and the recorder never drops one.
  ASSERT_TRUE(rig.pump_until([&] { return !watcher.ear.last_update("Anna")->is_open; }));
  anna->set_room_visible(false);
  ASSERT_TRUE(rig.pump_until([&] { return watcher.ear.last_update("Anna")->removed_from_list; }));
  EXPECT_TRUE(watcher->room_list().empty());
  EXPECT_TRUE(late->room_list().empty());
}

TEST_P(RoomService, TheLastOneToLeaveTakesTheRoomOffTheList) {
  Pair pair = pair_up(rig);
  Player& host = pair.host;
  Player& guest = pair.guest;
  Player& watcher = rig.in_lobby("Watcher");
  ASSERT_EQ(watcher->room_list().size(), 1u);
  EXPECT_EQ(watcher->room_list()[0].player_count, 2);

  ASSERT_TRUE(host->leave_room());
  // The count reaches 2 because in_lobby() brought the first on_joined_lobby and leaving the room
  // the second. The test does not call join_lobby() again: the way back is part of leave_room().
  ASSERT_TRUE(rig.pump_until([&] { return !guest.ear.left.empty() && host.ear.joined_lobby == 2; }));
  // The room stays for the one still in it, who is now its master.
  EXPECT_EQ(guest.ear.left[0], host->local_player());
  ASSERT_NE(guest->current_room(), nullptr);
  EXPECT_EQ(guest->current_room()->players.size(), 1u);
  EXPECT_TRUE(guest->is_master());
  // The leaver is back in the lobby and sees the room with one player.
  EXPECT_EQ(host.ear.order.back(), "joined_lobby");
  ASSERT_TRUE(rig.pump_until([&] { return watcher.ear.last_update("Anna")->player_count == 1; }));
  ASSERT_EQ(host->room_list().size(), 1u);

  guest->leave_room();
  // With the last player gone the lobby hears of the room once more, this time as an entry marked
  // removed.
  ASSERT_TRUE(rig.pump_until([&] { return watcher.ear.last_update("Anna")->removed_from_list; }));
  EXPECT_TRUE(watcher->room_list().empty());
}

TEST_P(RoomService, CreateIsRefusedForATakenNameOrBadOptions) {
  Player& anna = rig.in_lobby("Anna");
  Player& copy = rig.in_lobby("Anna too");
  anna->create_room("Anna", boss_fight_room());
  ASSERT_TRUE(rig.pump_until([&] { return anna.ear.joined_room; }));
  copy->create_room("Anna", boss_fight_room());
  ASSERT_TRUE(rig.pump_until([&] { return !copy.ear.create_failed.empty(); }));
  // A taken name can only be found out by the service, so this refusal arrives through
  // on_create_room_failed. The three below are turned down by the client and return false at once.
  EXPECT_EQ(copy.ear.create_failed[0].first, static_cast<int>(RoomError::NameTaken));
  EXPECT_EQ(copy->current_room(), nullptr);

  RoomOptions three = boss_fight_room();
  three.max_players = 3;
  EXPECT_FALSE(copy->create_room("Three", three));
  EXPECT_FALSE(copy->create_room(std::string(65, 'x'), boss_fight_room()));
  RoomOptions huge = boss_fight_room();
  // Twenty more on top of the three the options already hold makes 23, over the number of
  // properties a room may have.
  for (int i = 0; i < 20; ++i) huge.custom_properties["k" + std::to_string(i)] = "v";
  EXPECT_FALSE(copy->create_room("Huge", huge));
  rig.pump_for(50ms);
  // One error text for each of the three calls that returned false. They are handed over by
  // poll(), hence the pumping before the count.
  EXPECT_EQ(copy.ear.errors.size(), 3u);
  EXPECT_TRUE(copy->is_connected());
}

TEST_P(RoomService, TwoJoinersForOneSeatExactlyOneWins) {
  for (int round = 0; round < 5; ++round) {
    // Players and rooms of earlier rounds stay in the rig, so the names carry the round number to
    // keep from colliding.
    const std::string name = "Host" + std::to_string(round);
    Player& host = rig.in_lobby(name);
    Player& b = rig.in_lobby("B" + std::to_string(round));
    Player& c = rig.in_lobby("C" + std::to_string(round));
    host->create_room(name, boss_fight_room());
    ASSERT_TRUE(rig.pump_until([&] { return host.ear.joined_room; }));
    // Both ask before either answer can arrive.
    b->join_room(name);
    c->join_room(name);
    ASSERT_TRUE(rig.pump_until([&] {
      // Each joiner gets one answer, a success or a failure. One success and one failure add up to
      // 2, and so would two successes, which is why the next check counts the successes alone.
      return b.ear.joined_room + c.ear.joined_room + b.ear.join_failed.size() + c.ear.join_failed.size() == 2;
    }));
    EXPECT_EQ(b.ear.joined_room + c.ear.joined_room, 1);
    Player& loser = b.ear.joined_room ? c : b;
    ASSERT_EQ(loser.ear.join_failed.size(), 1u);
    EXPECT_EQ(loser.ear.join_failed[0].first, static_cast<int>(RoomError::RoomFull));
    ASSERT_TRUE(rig.pump_until([&] { return !host.ear.entered.empty(); }));
    // Leaves time for a second, wrong entry to reach the host before the list is checked for
    // having just one.
    rig.pump_for(20ms);
    EXPECT_EQ(host.ear.entered.size(), 1u);
    EXPECT_EQ(host->current_room()->players.size(), 2u);
  }
}

TEST_P(RoomService, FullClosedHiddenAndMissingRoomsAreRefused) {
  // Fills the room "Anna" with its two players; the returned pair is not needed.
  pair_up(rig);
  Player& dora = rig.in_lobby("Dora");
  Player& eve = rig.in_lobby("Eve");
  Player& joiner = rig.in_lobby("Joiner");
  dora->create_room("Dora", boss_fight_room());
  eve->create_room("Eve", boss_fight_room());
  rig.pump_until([&] { return dora.ear.joined_room && eve.ear.joined_room; });
  dora->set_room_open(false);
  eve->set_room_visible(false);
  // The flags and the joins below travel on different connections, which have no order among each
  // other. The pause lets the flags take effect first.
  rig.pump_for(20ms);
  struct Case {
    const char* room;
    RoomError error;
  };
  // A hidden room gives the same answer as one that does not exist, so a player who guesses its
  // name learns nothing from the refusal.
  for (const Case& c : {Case{"Anna", RoomError::RoomFull}, Case{"Dora", RoomError::RoomClosed},
                        Case{"Eve", RoomError::RoomNotFound}, Case{"Nobody", RoomError::RoomNotFound}}) {
    SCOPED_TRACE(c.room);
    // A failure left over from the case before would end the wait at once and be compared with the
    // wrong expectation.
    joiner.ear.join_failed.clear();
    // True means that the request went out. The refusal comes later, as a callback.
    ASSERT_TRUE(joiner->join_room(c.room));
    ASSERT_TRUE(rig.pump_until([&] { return !joiner.ear.join_failed.empty(); }));
    EXPECT_EQ(joiner.ear.join_failed[0].first, static_cast<int>(c.error));
    EXPECT_EQ(joiner->current_room(), nullptr);
  }
}

TEST_P(RoomService, PropertiesReachTheRoomAndTheLobby) {
  Pair pair = pair_up(rig);
  Player& host = pair.host;
  Player& guest = pair.guest;
  Player& watcher = rig.in_lobby("Watcher");
  // The guest sets these, not the master: a member of the room may change its properties.
  ASSERT_TRUE(guest->set_room_properties({{"roomtype", "versus"}, {"note", "hi"}}));
  // The player who made the change is told as well, by the same callback as the others.
  ASSERT_TRUE(rig.pump_until([&] { return !host.ear.properties.empty() && !guest.ear.properties.empty(); }));
  EXPECT_EQ(host->current_room()->custom_properties.at("roomtype"), "versus");
  EXPECT_EQ(host->current_room()->custom_properties.at("note"), "hi");
  // A change is merged into what is there. "version" was not among the new values and keeps its
  // old one.
  EXPECT_EQ(guest->current_room()->custom_properties.at("version"), "1000");
  // The first update the watcher holds may still show "bossfight", so the wait is for the value
  // and not just for an entry.
  ASSERT_TRUE(rig.pump_until([&] {
    return watcher.ear.last_update("Anna") &&
           watcher.ear.last_update("Anna")->custom_properties.at("roomtype") == "versus";
  }));
  EXPECT_FALSE(watcher.ear.last_update("Anna")->custom_properties.contains("note"));
}

TEST_P(RoomService, CallsKeepTheirOrderUnderABurst) {
  Pair pair = pair_up(rig);
  Player& host = pair.host;
  Player& guest = pair.guest;
  const ViewId ship = host->instantiate("Player Red Online", {0, -1200, 0}, {1, 0, 0, 0});
  // instantiate() gives the view id at once, without waiting for the service; 0 means it was
  // refused.
  ASSERT_NE(ship, 0);
  // Must stay below the service's rate limit, beyond which the sender is disconnected, as the
  // flooding client in RuleBreakersAreDisconnectedWhileOtherRoomsPlayOn finds out.
  constexpr int kBurst = 400;
  for (int i = 0; i < kBurst; ++i) {
    // The number of the call travels as its first argument, so the receiving side can compare it
    // with the position in which it arrived.
    const RpcArg args[] = {std::int32_t{i}, std::int32_t{-i}};
    ASSERT_TRUE(host->remote_call(ship, "ProjectileHitMe_Other", RpcTarget::Others, args));
  }
  ASSERT_TRUE(rig.pump_until([&] { return guest.ear.calls.size() == kBurst; }));
  for (int i = 0; i < kBurst; ++i) {
    const RemoteCall& c = guest.ear.calls[static_cast<std::size_t>(i)];
    ASSERT_EQ(std::get<std::int32_t>(c.args[0]), i);
    EXPECT_EQ(c.view_id, ship);
    EXPECT_EQ(c.sender, host->local_player().id);
  }
  // The creation reached the guest before any call that names the object.
  EXPECT_EQ(guest.ear.order.back(), "object_created");
  // RpcTarget::Others leaves out the sender.
  EXPECT_TRUE(host.ear.calls.empty());
}

TEST_P(RoomService, AllEchoesToTheSenderInTheOrderEveryoneSees) {
  Pair pair = pair_up(rig);
  Player& host = pair.host;
  Player& guest = pair.guest;
  const ViewId scene = 3;  // a scene object, like the game mode's own view
  for (int i = 0; i < 60; ++i) {
    const RpcArg a[] = {std::int32_t{i}};
    // The guest counts from 1000, so the two series cannot be mistaken for each other when the
    // argument lists are compared.
    const RpcArg b[] = {std::int32_t{1000 + i}};
    host->remote_call(scene, "Shoot_Other", RpcTarget::All, a);
    guest->remote_call(scene, "Shoot_Other", RpcTarget::All, b);
    // Polls at i = 0, 7, 14 and so on up to 56. In between, calls pile up on both sides and the
    // two streams meet in uneven portions.
    if (i % 7 == 0) rig.poll_all();
  }
  // All includes the sender, so each side hears its own 60 calls and the other's 60.
  ASSERT_TRUE(rig.pump_until([&] { return host.ear.calls.size() == 120 && guest.ear.calls.size() == 120; }));
  for (std::size_t i = 0; i < 120; ++i) {
    // Both sides must see one common sequence. A client that played its own calls locally at once,
    // without the way through the service, would run ahead of the other and fail here.
    ASSERT_EQ(host.ear.calls[i].args, guest.ear.calls[i].args) << i;
    ASSERT_EQ(host.ear.calls[i].sender, guest.ear.calls[i].sender) << i;
  }
  // Each side's own calls are in it, in the order it sent them.
  std::vector<int> own;
  for (const RemoteCall& c : host.ear.calls) {
    if (c.sender == host->local_player().id) own.push_back(std::get<std::int32_t>(c.args[0]));
  }
  ASSERT_EQ(own.size(), 60u);
  EXPECT_TRUE(std::is_sorted(own.begin(), own.end()));
}

TEST_P(RoomService, ACallToOnePlayerReachesOnlyThatPlayer) {
  Pair pair = pair_up(rig);
  Player& host = pair.host;
  Player& guest = pair.guest;
  const RpcArg seed[] = {std::int32_t{42}};
  // The id at the end names the receiver and goes with RpcTarget::Player. Nothing was
  // instantiated: view 1 is a scene object that the room has from the start.
  ASSERT_TRUE(host->remote_call(1, "StartGame_Other", RpcTarget::Player, seed, guest->local_player().id));
  ASSERT_TRUE(rig.pump_until([&] { return !guest.ear.calls.empty(); }));
  EXPECT_EQ(guest.ear.calls[0].method, "StartGame_Other");
  EXPECT_EQ(std::get<std::int32_t>(guest.ear.calls[0].args[0]), 42);
  // Time for a copy sent to the host by mistake to show up.
  rig.pump_for(20ms);
  EXPECT_TRUE(host.ear.calls.empty());
}

TEST_P(RoomService, OwnershipMovesAndOnlyTheOwnerMovesTheObject) {
  Pair pair = pair_up(rig);
  Player& host = pair.host;
  Player& guest = pair.guest;
  const ViewId boss = host->instantiate("Boss Online 1", {0, 0, 0}, {1, 0, 0, 0});
  ASSERT_TRUE(rig.pump_until([&] { return guest->find_object(boss).has_value(); }));
  EXPECT_TRUE(host->is_mine(boss));
  EXPECT_FALSE(guest->is_mine(boss));
  EXPECT_EQ(guest->owner(boss), host->local_player().id);
  EXPECT_EQ(guest->find_object(boss)->template_name, "Boss Online 1");

  host->set_transform(boss, {10, 20, 0}, {1, 0, 0, 0});
  ASSERT_TRUE(rig.pump_until([&] { return guest->find_object(boss)->position == glm::vec3(10, 20, 0); }));
  // The guest's client refuses these three itself, because it knows that the object is not its
  // own. They return false and the connection is not put at risk, as the last two checks confirm.
  EXPECT_FALSE(guest->set_transform(boss, {99, 99, 0}, {1, 0, 0, 0}));
  EXPECT_FALSE(guest->destroy(boss));
  EXPECT_FALSE(guest->transfer_ownership(boss, guest->local_player().id));

  ASSERT_TRUE(host->transfer_ownership(boss, guest->local_player().id));
  // The old owner gives up the object at once, before the service has answered. So at no moment do
  // both sides take it for theirs.
  EXPECT_FALSE(host->is_mine(boss));
  ASSERT_TRUE(rig.pump_until([&] { return guest->is_mine(boss); }));
  ASSERT_EQ(guest.ear.ownership.size(), 1u);
  EXPECT_EQ(guest.ear.ownership[0], std::make_pair(boss, guest->local_player().id));
  // Refused like the guest's attempt before. If it went out, it would compete with the position
  // that the guest sends next.
  EXPECT_FALSE(host->set_transform(boss, {-1, -1, 0}, {1, 0, 0, 0}));
  // GLM takes w first, so this is a half turn about z, while the {1, 0, 0, 0} used elsewhere is no
  // rotation.
  const glm::quat turned(0, 0, 0, 1);
  guest->set_transform(boss, {30, 40, 0}, turned);
  ASSERT_TRUE(rig.pump_until([&] { return host->find_object(boss)->position == glm::vec3(30, 40, 0); }));
  // Position and rotation travel together, so once the position has arrived the rotation can be
  // compared without a further wait.
  EXPECT_EQ(host->find_object(boss)->rotation, turned);

  // The new owner may destroy it, for everyone.
  ASSERT_TRUE(guest->destroy(boss));
  ASSERT_TRUE(rig.pump_until([&] { return !host.ear.destroyed_objects.empty(); }));
  EXPECT_FALSE(host->find_object(boss).has_value());
  EXPECT_TRUE(host->is_connected());
  EXPECT_TRUE(guest->is_connected());
}

TEST_P(RoomService, SceneObjectsFollowTheMasterUntilHandedOver) {
  Pair pair = pair_up(rig);
  Player& host = pair.host;
  Player& guest = pair.guest;
  const ViewId mode = 2;
  // Nobody created view 2. Scene objects belong to the room's master as long as they have not been
  // handed over.
  EXPECT_TRUE(host->is_mine(mode));
  EXPECT_FALSE(guest->is_mine(mode));
  ASSERT_TRUE(host->transfer_ownership(mode, guest->local_player().id));
  ASSERT_TRUE(rig.pump_until([&] { return guest->is_mine(mode); }));
  EXPECT_FALSE(host->is_mine(mode));
  guest->set_transform(mode, {5, 5, 0}, {1, 0, 0, 0});
  ASSERT_TRUE(rig.pump_until([&] { return host->find_object(mode)->position == glm::vec3(5, 5, 0); }));
  // When its owner leaves, a scene object falls back to the room's master.
  guest->leave_room();
  ASSERT_TRUE(rig.pump_until([&] { return host->is_mine(mode); }));
}

TEST_P(RoomService, AJoinerGetsTheObjectsAlreadyThere) {
  Player& host = rig.in_lobby("Anna");
  host->create_room("Anna", boss_fight_room());
  rig.pump_until([&] { return host.ear.joined_room; });
  const ViewId manager = host->instantiate("PlayerManager", {0, 0, 0}, {1, 0, 0, 0});
  const ViewId ship = host->instantiate("Player Red Online", {0, -1200, 0}, {1, 0, 0, 0});
  host->set_transform(ship, {3, -650, 0}, {1, 0, 0, 0});
  Player& guest = rig.in_lobby("Bo");
  guest->join_room("Anna");
  // Two objects are expected, the two that were instantiated. Scene objects are not announced with
  // on_object_created.
  ASSERT_TRUE(rig.pump_until([&] { return guest.ear.created_objects.size() == 2; }));
  // on_joined_room comes before the objects, so a listener can rely on having a room when they
  // arrive.
  EXPECT_EQ(guest.ear.order,
            (std::vector<std::string>{"connected", "joined_lobby", "joined_room", "object_created", "object_created"}));
  EXPECT_EQ(guest.ear.created_objects[0].view_id, manager);
  EXPECT_EQ(guest.ear.created_objects[1].template_name, "Player Red Online");
  // The joiner gets the place where the ship is now, (3, -650, 0), and not the (0, -1200, 0) it
  // was created at.
  EXPECT_EQ(guest.ear.created_objects[1].position, glm::vec3(3, -650, 0));
  // Ids are handed out by each client without asking, so those of two players must not overlap.
  EXPECT_NE(guest->instantiate("PlayerManager", {}, {1, 0, 0, 0}), manager);
}

TEST_P(RoomService, ALeaversObjectsVanishAndTheRoomPlaysOn) {
  Pair pair = pair_up(rig);
  Player& host = pair.host;
  Player& guest = pair.guest;
  const ViewId blue = guest->instantiate("Player Blue Online", {0, 1200, 0}, {1, 0, 0, 0});
  const ViewId red = host->instantiate("Player Red Online", {0, -1200, 0}, {1, 0, 0, 0});
  // Both objects must be known on both sides before the guest goes, or the host would have no
  // destruction to report.
  ASSERT_TRUE(rig.pump_until([&] { return host->find_object(blue) && guest->find_object(red); }));
  guest->disconnect();
  ASSERT_TRUE(rig.pump_until([&] { return !host.ear.left.empty() && guest.ear.disconnected; }));
  EXPECT_EQ(*guest.ear.disconnected, DisconnectCause::ClientRequest);
  EXPECT_FALSE(guest->is_connected());
  EXPECT_EQ(guest->current_room(), nullptr);
  // The destruction comes before the player-left callback.
  EXPECT_EQ(host.ear.destroyed_objects, std::vector<ViewId>{blue});
  const auto& order = host.ear.order;
  // If the destruction had never been recorded, the first find would return end(), which is not
  // less than the other, and the check would fail.
  EXPECT_LT(std::find(order.begin(), order.end(), "object_destroyed"),
            std::find(order.begin(), order.end(), "player_left"));
  EXPECT_EQ(host.ear.left[0].nickname, "Bo");
  EXPECT_TRUE(host->find_object(red).has_value());
  EXPECT_EQ(host->current_room()->players.size(), 1u);
  // With nobody else left to hear it, a call to Others is still accepted.
  EXPECT_TRUE(host->remote_call(red, "Ready_Other", RpcTarget::Others, {}));
}

TEST_P(RoomService, ConnectingAgainRightAfterDisconnecting) {
  Player& anna = rig.in_lobby("Anna");
  anna->disconnect();
  EXPECT_FALSE(anna->is_connected());
  // Connects before poll() has run again, so the end of the old session and the start of the new
  // one are both under way.
  ASSERT_TRUE(anna->connect("Anna", rig.settings()));
  ASSERT_TRUE(rig.pump_until([&] { return anna->is_connected(); }));
  // The old session's disconnected callback must come before the new connected. The other way
  // round, a listener would take the new session for lost.
  EXPECT_EQ(anna.ear.order,
            (std::vector<std::string>{"connected", "joined_lobby", "disconnected", "connected"}));
  EXPECT_EQ(*anna.ear.disconnected, DisconnectCause::ClientRequest);
  // Being in the lobby belongs to a session. The new one starts outside and has to ask again.
  EXPECT_FALSE(anna->in_lobby());
  ASSERT_TRUE(anna->join_lobby());
  // The recorder keeps counting across sessions, hence 2.
  ASSERT_TRUE(rig.pump_until([&] { return anna.ear.joined_lobby == 2; }));
}

// Reconnects from inside the disconnected callback, as a game might.
struct Reconnector final : RoomListener {
  // Not owned. It has to be set before the first disconnect, because the callback uses it without
  // a check.
  RoomClient* client = nullptr;
  RoomClientSettings settings;
  int connects = 0, disconnects = 0;
  void on_connected() override { ++connects; }
  void on_disconnected(DisconnectCause, const std::string&) override {
    // Only the first disconnect reconnects. Otherwise a failing connection would be tried again
    // without end.
    if (++disconnects == 1) client->connect("Again", settings);
  }
};

TEST_P(RoomService, AReconnectFromACallbackStartsAFreshSession) {
  Player& anna = rig.connect("Anna");
  Reconnector again;
  again.client = anna.client.get();
  again.settings = rig.settings();
  anna->set_listener(&again);
  const PlayerId first = anna->local_player().id;
  anna->disconnect();
  ASSERT_TRUE(rig.pump_until([&] { return again.connects == 1; }));
  // Gives a late callback of the old session time to arrive. It would raise the count of
  // disconnects or end the new session.
  rig.pump_for(20ms);
  EXPECT_EQ(again.disconnects, 1);
  EXPECT_TRUE(anna->is_connected());
  EXPECT_EQ(anna->local_player().nickname, "Again");
  // The service knows the returning player under a new id, so nothing held under the old one
  // applies to it.
  EXPECT_NE(anna->local_player().id, first);
  // `again` is a local variable and is gone before the fixture's rig, so the client must not be
  // left pointing at it.
  anna->set_listener(&anna.ear);
}

TEST_P(RoomService, RefusalsOnTheSpotChangeNothingAndExplainThemselves) {
  Player& anna = rig.connect("Anna");
  // The player is connected but in no room, which is what these three calls need.
  EXPECT_FALSE(anna->remote_call(1, "Ready_Other", RpcTarget::Others, {}));
  EXPECT_EQ(anna->instantiate("PlayerManager", {}, {1, 0, 0, 0}), 0);
  EXPECT_FALSE(anna->leave_room());
  EXPECT_TRUE(anna.ear.errors.empty());  // delivered by poll(), not from inside the calls
  anna->create_room("Anna", boss_fight_room());
  rig.pump_until([&] { return anna.ear.joined_room; });
  // Still the three from above: creating a room without having joined the lobby is allowed and
  // adds no error.
  EXPECT_EQ(anna.ear.errors.size(), 3u);
  EXPECT_FALSE(anna->create_room("Again", boss_fight_room()));
  EXPECT_FALSE(anna->remote_call(1, "Quit_All", RpcTarget::All, {}));
  const RpcArg wrong[] = {1.5f};
  // StartGame_Other takes an int32, and this is a float. The method is allowed, its argument is
  // not.
  EXPECT_FALSE(anna->remote_call(1, "StartGame_Other", RpcTarget::All, wrong));
  EXPECT_EQ(anna->instantiate("Nuke", {}, {1, 0, 0, 0}), 0);
  // View 1 is a scene object. Even the master, to whom it belongs, may not destroy it.
  EXPECT_FALSE(anna->destroy(1));
  rig.pump_for(30ms);
  // Three from before the room and five from inside it.
  EXPECT_EQ(anna.ear.errors.size(), 8u);
  // The service disconnects a peer that sends a method not allowed, so being connected shows that
  // the client kept these calls to itself.
  EXPECT_TRUE(anna->is_connected());
  EXPECT_NE(anna->current_room(), nullptr);
}

// Runs each TEST_P above once per transport, and the generator makes the test names end in Enet or
// Loopback.
INSTANTIATE_TEST_SUITE_P(Transports, RoomService, testing::Values(Transport::Enet, Transport::Loopback),
                         [](const auto& info) { return to_string(info.param); });

// ---- over ENet only ---------------------------------------------------------

rooms::ServerConfig quick_timeouts() {
  rooms::ServerConfig c;
  // Short, so that the test for a silent peer need not wait for the usual timeout.
  c.peer_timeout = 600ms;
  return c;
}

TEST(RoomServiceEnet, ASilentPeerTimesOutAndTheOtherStays) {
  Rig rig(Transport::Enet, quick_timeouts());
  Pair pair = pair_up(rig);
  Player& host = pair.host;
  Player& guest = pair.guest;
  const ViewId blue = guest->instantiate("Player Blue Online", {}, {1, 0, 0, 0});
  ASSERT_TRUE(rig.pump_until([&] { return host->find_object(blue).has_value(); }));
  // From here on poll_all() passes the guest over. Its socket stays open and no goodbye is sent,
  // so the service can tell only by the silence.
  guest.frozen = true;
  // More than the usual 5 s, since the service must first notice the silence and then tell the
  // host.
  ASSERT_TRUE(rig.pump_until([&] { return !host.ear.left.empty(); }, 10s));
  EXPECT_EQ(host.ear.destroyed_objects, std::vector<ViewId>{blue});
  EXPECT_TRUE(host->is_connected());
  EXPECT_EQ(host->current_room()->players.size(), 1u);
}

TEST(RoomServiceEnet, ShutdownAndAnUnreachableServerAreToldApart) {
  Rig rig(Transport::Enet);
  Player& anna = rig.connect("Anna");
  ASSERT_TRUE(anna.ear.connected);
  // stop() also joins the server's thread. The port is therefore no longer served, which the next
  // part of the test relies on.
  rig.server()->stop();  // says goodbye: the cause is the shutdown
  ASSERT_TRUE(rig.pump_until([&] { return anna.ear.disconnected.has_value(); }));
  EXPECT_EQ(*anna.ear.disconnected, DisconnectCause::ServerShutdown);

  // Against a port where nobody answers, connecting fails in its own time.
  RoomClientSettings nowhere = rig.settings();
  // Well under the 5 s that rig.connect() pumps, so the client's own timeout ends the attempt.
  nowhere.connect_timeout = 300ms;
  Player& lost = rig.connect("Lost", nowhere);
  EXPECT_FALSE(lost.ear.connected);
  ASSERT_TRUE(lost.ear.disconnected.has_value());
  EXPECT_EQ(*lost.ear.disconnected, DisconnectCause::ConnectFailed);

  // So does one to a name that does not resolve, without a socket opened.
  RoomClientSettings unknown = rig.settings();
  // The ending .invalid is reserved and is never assigned, so the lookup fails on whatever network
  // the test runs.
  unknown.host = "no-such-host.invalid";
  Player& nameless = rig.connect("Nameless", unknown);
  EXPECT_FALSE(nameless->is_connected());
  // rig.connect() pumps only if the client's connect() returned true. After a failure on the spot
  // the callback may still be waiting for a poll.
  rig.pump_for(10ms);
  ASSERT_TRUE(nameless.ear.disconnected.has_value());
  EXPECT_EQ(*nameless.ear.disconnected, DisconnectCause::ConnectFailed);
  EXPECT_NE(nameless.ear.disconnect_detail.find("no-such-host.invalid"), std::string::npos);
}

TEST(RoomServiceEnet, GameAndServiceOfOtherProtocolVersionsRefuseEachOtherWithTheCause) {
  // A game of another version, at the service: the goodbye names both versions.
  Rig rig(Transport::Enet);
  RawPeer newer(rig.server()->port());
  ASSERT_TRUE(newer.wait_connected());
  // Only the number inside the Hello is another one. The header keeps this build's version, so the
  // service can decode the message and compare.
  newer.send(net::Hello{net::kProtocolVersion + 1, "Newer"});
  ASSERT_TRUE(newer.service_until([&] { return !newer.of<net::Disconnect>().empty(); }));
  const net::Disconnect goodbye = newer.of<net::Disconnect>()[0];
  EXPECT_EQ(goodbye.cause, static_cast<std::uint16_t>(DisconnectCause::ProtocolVersion));
  EXPECT_NE(goodbye.detail.find("protocol " + std::to_string(net::kProtocolVersion)), std::string::npos);

  // The game at a service of an older version, whose goodbye the game cannot
  // decode: the cause is still the version, not a broken message.
  ENetAddress any{};
  // The port stays 0, so the system picks a free one, which is read back below for the client to
  // use.
  enet_address_set_host(&any, "127.0.0.1");
  ENetHost* old_service = enet_host_create(&any, 4, net::kChannelCount, 0, 0);
  ASSERT_NE(old_service, nullptr);
  ENetAddress bound{};
  enet_socket_get_address(old_service->socket, &bound);
  std::vector<std::uint8_t> old_goodbye = net::encode(net::Disconnect{5, "server speaks protocol 1"});
  // The first byte of a packet is the version. Changing it after encoding gives a goodbye that
  // this build's decode() refuses.
  old_goodbye[0] = net::kProtocolVersion - 1;
  // rig.connect waits for the outcome: the old service answers from a thread.
  std::thread old([&] {
    ENetEvent e;
    // A limit for the thread, so that old.join() returns even if the client never shows up.
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < until) {
      if (enet_host_service(old_service, &e, 5) <= 0) continue;
      if (e.type == ENET_EVENT_TYPE_RECEIVE) {
        enet_packet_destroy(e.packet);
        ENetPacket* p = enet_packet_create(old_goodbye.data(), old_goodbye.size(), ENET_PACKET_FLAG_RELIABLE);
        enet_peer_send(e.peer, 0, p);
        // Closes after the queued goodbye has gone out; a plain disconnect could drop it. The
        // cause also travels as the number attached to the disconnect, which the client can read
        // without decoding a message.
        enet_peer_disconnect_later(e.peer, static_cast<enet_uint32>(DisconnectCause::ProtocolVersion));
      }
      if (e.type == ENET_EVENT_TYPE_DISCONNECT) break;
    }
  });
  RoomClientSettings at_old = rig.settings();
  at_old.port = bound.port;
  Player& game = rig.connect("Game", at_old);
  rig.pump_until([&] { return game.ear.disconnected.has_value(); });
  // The thread uses old_service and old_goodbye by reference, so it must end before the host is
  // destroyed. No ASSERT may stand between its start and this line: an early return would destroy
  // a running std::thread, and that ends the process.
  old.join();
  enet_host_destroy(old_service);
  EXPECT_FALSE(game.ear.connected);
  ASSERT_TRUE(game.ear.disconnected.has_value());
  EXPECT_EQ(*game.ear.disconnected, DisconnectCause::ProtocolVersion);
  EXPECT_NE(game.ear.disconnect_detail.find("speaks protocol " + std::to_string(net::kProtocolVersion - 1)),
            std::string::npos)
      << game.ear.disconnect_detail;
}

TEST(RoomServiceEnet, AClientTimesOutAServerGoneSilent) {
  Rig rig(Transport::Enet);
  RoomClientSettings s = rig.settings();
  s.timeout = 500ms;
  Player& anna = rig.connect("Anna", s);
  ASSERT_TRUE(anna.ear.connected);
  // Everything from the server is lost from now on.
  net::FaultInjector deaf(anna->native_host(), {1.0, 0.0, 1});
  // The request is accepted, since the client does not know yet. The answer is what gets lost, so
  // joined_lobby stays 0.
  ASSERT_TRUE(anna->join_lobby());
  ASSERT_TRUE(rig.pump_until([&] { return anna.ear.disconnected.has_value(); }, 10s));
  EXPECT_EQ(*anna.ear.disconnected, DisconnectCause::Timeout);
  EXPECT_EQ(anna.ear.joined_lobby, 0);
  EXPECT_FALSE(anna->is_connected());
}

// Welcomed by a server on 127.0.0.1 when speaking from another loopback address.
bool welcomed_from(const char* address, std::uint16_t port, Rig& rig) {
  RawPeer peer(port, address);
  if (!peer.wait_connected()) return false;
  peer.send(net::Hello{net::kProtocolVersion, address});
  // Stops at the welcome or at the closed connection, so a refusal does not cost the full 5 s. The
  // second half of the condition then tells the two apart.
  return peer.service_until([&] { return !peer.of<net::Welcome>().empty() || peer.closed(); }, 5s,
                            [&] { rig.poll_all(); }) &&
         !peer.of<net::Welcome>().empty();
}

TEST(RoomServiceEnet, OneAddressGetsItsShareOfThePlayersAndHearsWhyNotMore) {
  rooms::ServerConfig config;
  config.authority.max_players = 4;
  // Has to differ from the default of ServerConfig: ServerThread::adjust() takes the default for
  // "not set" and raises it to max_players, here 4.
  config.max_peers_per_address = 2;
  Rig rig(Transport::Enet, config);
  std::vector<Player*> local;
  // They connect one after the other, each with its outcome known before the next, so it is
  // certain that the first two get the seats.
  for (int i = 0; i < 5; ++i) local.push_back(&rig.connect("Local" + std::to_string(i)));
  EXPECT_TRUE(local[0]->ear.connected && local[1]->ear.connected);
  for (int i = 2; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(local[i]->ear.connected);
    ASSERT_TRUE(local[i]->ear.disconnected.has_value());
    EXPECT_EQ(*local[i]->ear.disconnected, DisconnectCause::TooManyFromAddress);
    EXPECT_NE(local[i]->ear.disconnect_detail.find("2 connections"), std::string::npos)
        << local[i]->ear.disconnect_detail;
  }
  // Another machine still finds a seat.
  EXPECT_TRUE(welcomed_from("127.0.0.2", rig.server()->port(), rig));

  // A seat given back is a seat the address may take again.
  (*local[0])->disconnect();
  // The seat becomes free when the service has taken the goodbye in, so the client is first pumped
  // to the end of its old session.
  ASSERT_TRUE(rig.pump_until([&] { return local[0]->ear.disconnected.has_value(); }));
  Player& again = rig.connect("Again");
  EXPECT_TRUE(again.ear.connected);
  EXPECT_FALSE(again.ear.disconnected.has_value());
}

TEST(RoomServiceEnet, HandshakesNeverCompletedFromOneAddressLeaveSlotsForOthers) {
  rooms::ServerConfig config;
  config.authority.max_players = 4;  // ENet slots for a few dozen connections
  config.max_peers_per_address = 2;
  Rig rig(Transport::Enet, config);
  // Far more connection requests than the server has slots, never acknowledged.
  constexpr int kFlood = 200;
  ENetHost* flood = enet_host_create(nullptr, kFlood, net::kChannelCount, 0, 0);
  ASSERT_NE(flood, nullptr);
  ENetAddress server{};
  enet_address_set_host(&server, "127.0.0.1");
  server.port = rig.server()->port();
  // The replies to these requests are never read, because enet_host_service() is not called on
  // this host. So each handshake stops halfway and holds whatever slot the server gave it.
  for (int i = 0; i < kFlood; ++i) enet_host_connect(flood, &server, net::kChannelCount, 0);
  enet_host_flush(flood);
  // Time for the server to take in the flood before the other address tries its luck.
  rig.pump_for(200ms);
  EXPECT_TRUE(welcomed_from("127.0.0.2", rig.server()->port(), rig));
  enet_host_destroy(flood);
}

// Many players over one ENet host, each greeted when it connects.
class Crowd {
 public:
  // One host with as many peers as players, so 500 players need one socket. The connect calls only
  // queue their requests; service() sends them.
  Crowd(std::uint16_t port, int count) : host_(enet_host_create(nullptr, static_cast<std::size_t>(count), net::kChannelCount, 0, 0)) {
    ENetAddress server{};
    enet_address_set_host(&server, "127.0.0.1");
    server.port = port;
    for (int i = 0; i < count; ++i) peers_.push_back(enet_host_connect(host_, &server, net::kChannelCount, 0));
  }
  ~Crowd() { enet_host_destroy(host_); }

  void service(Rig& rig) {
    ENetEvent e;
    // Goes on until nothing has come for 1 ms, then polls the rig's own players once, so that
    // neither side starves the other.
    while (enet_host_service(host_, &e, 1) > 0) {
      if (e.type == ENET_EVENT_TYPE_CONNECT) {
        const auto hello = net::encode(net::Hello{net::kProtocolVersion, "crowd"});
        enet_peer_send(e.peer, 0, enet_packet_create(hello.data(), hello.size(), ENET_PACKET_FLAG_RELIABLE));
      }
      if (e.type == ENET_EVENT_TYPE_RECEIVE) {
        auto r = net::decode({e.packet->data, e.packet->dataLength}, net::kMaxServerPacket);
        // Kept per peer, because the players share one host and the tests ask what a certain one
        // was told.
        if (r.message) heard_[e.peer].push_back(std::move(*r.message));
        enet_packet_destroy(e.packet);
      }
    }
    rig.poll_all();
  }
  template <class M> bool heard(ENetPeer* peer) const {
    auto it = heard_.find(peer);
    return it != heard_.end() &&
           std::any_of(it->second.begin(), it->second.end(), [](const net::Message& m) { return std::holds_alternative<M>(m); });
  }
  template <class M> bool all_heard() const {
    return std::all_of(peers_.begin(), peers_.end(), [&](ENetPeer* p) { return heard<M>(p); });
  }
  // Only queued here; the next service() sends it. Reliable on channel 0, in order with the
  // greeting.
  void send(ENetPeer* peer, const net::Message& m) {
    const auto bytes = net::encode(m);
    enet_peer_send(peer, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
  }
  bool until(Rig& rig, const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < deadline) service(rig);
    // Asks once more, in case the last round brought the answer just as the time ran out.
    return done();
  }
  ENetHost* host() { return host_; }
  std::vector<ENetPeer*>& peers() { return peers_; }

 private:
  ENetHost* host_;
  std::vector<ENetPeer*> peers_;
  std::map<ENetPeer*, std::vector<net::Message>> heard_;
};

TEST(RoomServiceEnet, ACrowdArrivingAtOnceIsSeatedAndTheLastSeatWorksWhenTheOthersLeave) {
  rooms::ServerConfig config;
  // The limit per address is left at its default, which ServerThread::adjust() raises to
  // max_players. Without that, 500 players from one address would be turned away.
  config.authority.max_players = 600;
  Rig rig(Transport::Enet, config);
  // Far more than the server shows ENet at first, in one burst.
  Crowd crowd(rig.server()->port(), 500);
  ASSERT_TRUE(crowd.until(rig, [&] { return crowd.all_heard<net::Welcome>(); }, 15s));

  // The one that got the highest slot stays; everyone below it leaves.
  ENetPeer* last = *std::max_element(crowd.peers().begin(), crowd.peers().end(),
                                     [](ENetPeer* a, ENetPeer* b) { return a->outgoingPeerID < b->outgoingPeerID; });
  // outgoingPeerID is the number of the slot the server keeps for this peer. With 500 seated, the
  // highest is at least 499.
  for (ENetPeer* p : crowd.peers()) {
    if (p != last) enet_peer_disconnect(p, 0);
  }
  ASSERT_TRUE(crowd.until(rig, [&] { return crowd.host()->connectedPeers == 1; }, 10s));
  // ENet only queues the disconnect requests; another round makes sure they are sent.
  crowd.service(rig);
  std::this_thread::sleep_for(300ms);  // the server looks again at the slots it shows
  crowd.send(last, net::JoinLobby{});
  // One player is left, but in a high slot. A server that cut its slots down to the number of
  // players would no longer hear this one, and the answer would not come.
  EXPECT_TRUE(crowd.until(rig, [&] { return crowd.heard<net::LobbyJoined>(last); }, 5s));
}

TEST(RoomServiceEnet, RuleBreakersAreDisconnectedWhileOtherRoomsPlayOn) {
  Rig rig(Transport::Enet);
  Pair pair = pair_up(rig, "Anna", "Bo");
  Player& host = pair.host;
  Player& guest = pair.guest;
  const ViewId ship = host->instantiate("Player Red Online", {}, {1, 0, 0, 0});
  // Makes sure that the first room is up and playing before the trouble starts in the others.
  ASSERT_TRUE(rig.pump_until([&] { return guest->find_object(ship).has_value(); }));

  // A raw client in a room of its own with a victim, calling a method that is not allowed.
  Player& victim = rig.in_lobby("Victim");
  victim->create_room("Victim", boss_fight_room());
  ASSERT_TRUE(rig.pump_until([&] { return victim.ear.joined_room; }));
  RawPeer rogue(rig.server()->port());
  ASSERT_TRUE(rogue.wait_connected());
  rogue.send(net::Hello{net::kProtocolVersion, "Rogue"});
  // Sent without waiting for the welcome. Both messages go over the reliable channel, so the Hello
  // arrives first.
  rogue.send(net::JoinRoom{"Victim"});
  ASSERT_TRUE(rogue.service_until([&] { return !rogue.of<net::Joined>().empty(); }, 5s, [&] { rig.poll_all(); }));
  // A raw peer is needed for this, as the real client refuses such a call before it is sent.
  rogue.send(net::CallRequest{1, RpcTarget::Others, 0, "DeleteSave_Other", {}});
  ASSERT_TRUE(rogue.service_until([&] { return rogue.closed(); }, 5s, [&] { rig.poll_all(); }));
  const auto goodbye = rogue.of<net::Disconnect>();
  // The goodbye must arrive before the connection closes, and just once.
  ASSERT_EQ(goodbye.size(), 1u);
  EXPECT_EQ(goodbye[0].cause, static_cast<std::uint16_t>(DisconnectCause::ProtocolViolation));
  EXPECT_NE(goodbye[0].detail.find("DeleteSave_Other"), std::string::npos);
  ASSERT_TRUE(rig.pump_until([&] { return !victim.ear.left.empty(); }));
  // The call was stopped at the service and not passed on to the room.
  EXPECT_TRUE(victim.ear.calls.empty());

  // A flooding client: the client layer has no rate limit of its own.
  Player& flooder = rig.in_lobby("Flood");
  flooder->create_room("Flood", boss_fight_room());
  ASSERT_TRUE(rig.pump_until([&] { return flooder.ear.joined_room; }));
  for (int i = 0; i < 2000 && flooder->is_connected(); ++i) {
    // Nobody else is in this room, but the calls count towards the limit all the same.
    flooder->remote_call(1, "Ready_Other", RpcTarget::Others, {});
  }
  ASSERT_TRUE(rig.pump_until([&] { return flooder.ear.disconnected.has_value(); }));
  EXPECT_EQ(*flooder.ear.disconnected, DisconnectCause::RateLimit);

  // The first room never noticed.
  for (int i = 0; i < 10; ++i) {
    const RpcArg args[] = {std::int32_t{i}};
    host->remote_call(ship, "Shoot_Other", RpcTarget::Others, args);
  }
  // Exactly the ten calls of its own room, with nothing from the rooms of the rule breakers.
  ASSERT_TRUE(rig.pump_until([&] { return guest.ear.calls.size() == 10; }));
  EXPECT_TRUE(host->is_connected() && guest->is_connected() && victim->is_connected());
  // The statistics belong to the server's thread, so that thread has to be joined before they are
  // read here.
  rig.server()->stop();
  // The rogue and the flooder.
  EXPECT_EQ(rig.server()->server().authority().stats().refused_peers, 2u);
}

}  // namespace
}  // namespace kv::test
