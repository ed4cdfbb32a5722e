// The room authority on its own, fed packets by hand: the rules a client can
// break, and the time-based ones (hello time-out, message rate), on a clock the
// test controls.

#include <functional>
#include <map>
#include <memory>

#include <gtest/gtest.h>

#include "net/room_authority.h"

namespace kv::net {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// This takes the place of the network: the authority writes to it and the tests read what each
// peer would have received. Every packet is decoded again, so an outgoing message that cannot be
// read fails the test as well.
struct FakeOutput final : AuthorityOutput {
  std::map<PeerId, std::vector<Message>> received;
  // A peer has an entry only once it was closed. Reading with [] adds one, so a test that asks
  // whether a peer is still connected has to use contains() before it does that.
  std::map<PeerId, DisconnectCause> closed;
  void send(PeerId peer, Channel, std::span<const std::uint8_t> bytes) override {
    auto r = decode(bytes, kMaxServerPacket);
    ASSERT_TRUE(r.message) << r.error;
    received[peer].push_back(std::move(*r.message));
  }
  void close(PeerId peer, DisconnectCause cause) override { closed[peer] = cause; }

  // Copies out the messages of one type in the order they were sent, skipping the rest, so a test
  // can count one kind without caring about the others.
  template <class M> std::vector<M> of(PeerId peer) {
    std::vector<M> out;
    for (const Message& m : received[peer]) {
      if (auto* x = std::get_if<M>(&m)) out.push_back(*x);
    }
    return out;
  }
};

class AuthorityTest : public testing::Test {
 public:
  // The members are public because the cases below are lambdas that reach them through a plain
  // AuthorityTest reference.
  AuthorityTest() { reset(); }

  void reset() {
    // The old authority goes before the record is emptied, so nothing it might send while ending
    // can land in the new one. The output is then assigned in place and handed to the new
    // authority by reference.
    authority_.reset();
    out_ = FakeOutput{};
    authority_ = std::make_unique<RoomAuthority>(config(), out_, nullptr);
  }

  static AuthorityConfig config() {
    AuthorityConfig c;
    // The tests lean on these numbers: messages 20 ms apart match the rate of 50 per second
    // exactly, 200 at once exceed the burst of 100, and the hello limit lies between the 900 ms
    // and 1100 ms ticks.
    c.message_rate = 50;
    c.message_burst = 100;
    c.hello_timeout = 1000ms;
    return c;
  }

  // Takes any bytes on any channel, which is how the tests send what a proper client would not.
  // say() goes through here with a real message on the channel meant for it.
  void raw(PeerId peer, const Bytes& bytes, Channel channel = Channel::Reliable) {
    authority_->received(peer, channel, bytes, now_);
  }
  void say(PeerId peer, const Message& m) { raw(peer, encode(m), channel_of(m)); }

  // Two greeted players in one room, 1 the creator.
  void pair_up() {
    for (PeerId p : {1u, 2u}) {
      authority_->connected(p, "test", now_);
      say(p, Hello{kProtocolVersion, "p" + std::to_string(p)});
    }
    say(1, CreateRoom{"Room", 2, {}, {}});
    say(2, JoinRoom{"Room"});
    // A failed assertion here leaves only this helper, not the test that called it.
    ASSERT_EQ(out_.of<Joined>(2).size(), 1u);
  }

  // The output is declared before the authority that refers to it, and so is destroyed after it.
  FakeOutput out_;
  std::unique_ptr<RoomAuthority> authority_;
  // Time moves only when a test changes this value or passes a later one to tick(), so no test has
  // to wait.
  Clock::time_point now_ = Clock::now();
};

TEST_F(AuthorityTest, BreachesCostTheConnectionAndTheOtherPlaysOn) {
  struct Case {
    const char* what;
    std::function<void(AuthorityTest&)> act;
    DisconnectCause cause;
    const char* detail;  // part of the reason the refused client is given
  };
  const std::vector<Case> cases = {
      {"method not allowed", [](AuthorityTest& t) { t.say(1, CallRequest{1, RpcTarget::Others, 0, "Quit_All", {}}); },
       DisconnectCause::ProtocolViolation, "method not allowed: Quit_All"},
      {"wrong argument type",
       [](AuthorityTest& t) { t.say(1, CallRequest{1, RpcTarget::Others, 0, "StartGame_Other", {1.0f}}); },
       DisconnectCause::ProtocolViolation, "wrong arguments for StartGame_Other"},
      {"missing argument",
       [](AuthorityTest& t) { t.say(1, CallRequest{1, RpcTarget::Others, 0, "SetBoss_Other", {std::int32_t{1}}}); },
       DisconnectCause::ProtocolViolation, "wrong arguments for SetBoss_Other"},
      {"template not allowed",
       [](AuthorityTest& t) { t.say(1, Instantiate{10000, "Nuke", {}, {}}); },
       DisconnectCause::ProtocolViolation, "template not allowed: Nuke"},
      {"view id of another player",
       [](AuthorityTest& t) { t.say(1, Instantiate{20000, "PlayerManager", {}, {}}); },
       DisconnectCause::ProtocolViolation, "outside its own block"},
      {"destroy of another's object",
       [](AuthorityTest& t) {
         // Player 2 must create the object first, since destroying one that does not exist is
         // quietly dropped and costs nothing. Ids from 20000 belong to player 2, those from 10000
         // to player 1.
         t.say(2, Instantiate{20000, "PlayerManager", {}, {}});
         t.say(1, Destroy{20000});
       },
       DisconnectCause::ProtocolViolation, "it does not own"},
      {"transfer of another's object",
       [](AuthorityTest& t) {
         t.say(2, Instantiate{20000, "PlayerManager", {}, {}});
         t.say(1, TransferOwnership{20000, 1});
       },
       DisconnectCause::ProtocolViolation, "it does not own"},
      {"a thousand objects and one",
       [](AuthorityTest& t) {
         // Counting from 0 up to and including 1000 makes 1001 objects, one over the limit. The
         // loop stops early once the client is refused.
         for (int i = 0; i <= 1000 && !t.out_.closed.contains(1); ++i) {
           // Without this the burst of 100 would run out first and the client would be closed for
           // its message rate instead.
           t.now_ += 20ms;  // within the message rate
           t.say(1, Instantiate{10000 + i, "PlayerManager", {}, {}});
         }
       },
       DisconnectCause::ProtocolViolation, "more than 1000 objects"},
      {"packet over 4 KiB",
       [](AuthorityTest& t) { t.raw(1, Bytes(kMaxClientPacket + 1, 1)); },
       DisconnectCause::ProtocolViolation, "packet of 4097 bytes"},
      {"garbage", [](AuthorityTest& t) { t.raw(1, Bytes{1, 2, 3, 4, 5, 6, 7}); },
       DisconnectCause::ProtocolViolation, "malformed message"},
      {"state on the reliable channel",
       [](AuthorityTest& t) { t.raw(1, encode(StateUpdate{10000, 0, 1, {}, {}}), Channel::Reliable); },
       DisconnectCause::ProtocolViolation, "wrong channel"},
      {"server message", [](AuthorityTest& t) { t.say(1, Welcome{1, 1}); },
       DisconnectCause::ProtocolViolation, "server message Welcome"},
      {"second hello", [](AuthorityTest& t) { t.say(1, Hello{kProtocolVersion, "again"}); },
       DisconnectCause::ProtocolViolation, "second hello"},
      {"flood",
       [](AuthorityTest& t) {
         // The clock stands still, so nothing refills and the burst is used up. The loop keeps
         // sending after the refusal, and there must still be only one goodbye.
         for (int i = 0; i < 200; ++i) t.say(1, CallRequest{1, RpcTarget::Others, 0, "Ready_Other", {}});
       },
       DisconnectCause::RateLimit, "messages per second"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a fresh authority, because the one before has lost player 1.
    reset();
    pair_up();
    // The greetings and the joining are cleared away, so the counts below cover only what the
    // breach caused.
    out_.received.clear();
    c.act(*this);
    ASSERT_TRUE(out_.closed.contains(1));
    EXPECT_EQ(out_.closed[1], c.cause);
    EXPECT_FALSE(out_.closed.contains(2));
    const auto goodbye = out_.of<Disconnect>(1);
    ASSERT_EQ(goodbye.size(), 1u);
    // The goodbye message carries the cause as a 16-bit number, which must agree with the cause
    // used to close the connection.
    EXPECT_EQ(goodbye[0].cause, static_cast<std::uint16_t>(c.cause));
    EXPECT_NE(goodbye[0].detail.find(c.detail), std::string::npos) << goodbye[0].detail;
    // The other one stays, alone in the room, and the refused one is forgotten.
    const auto left = out_.of<PlayerLeft>(2);
    ASSERT_EQ(left.size(), 1u);
    // Player 1 created the room, so its departure has to hand the role of master to player 2.
    EXPECT_EQ(left[0].master, 2u);
    EXPECT_EQ(authority_->room_count(), 1u);
    EXPECT_EQ(authority_->players_online(), 1u);
    // The remaining player can still change the room and gets its answer, so the refusal has not
    // damaged the room itself.
    say(2, SetOpen{false});
    EXPECT_EQ(out_.of<FlagsChanged>(2).size(), 1u);
  }
}

TEST_F(AuthorityTest, RacesOfAnHonestClientAreNotBreaches) {
  pair_up();
  out_.received.clear();
  // A call to an object whose creator just left, state for a gone object, a
  // call to a player who is gone: dropped without a word.
  say(1, CallRequest{30000, RpcTarget::Others, 0, "Ready_Other", {}});
  // This is the only one of the four that counts as a dropped state; the two calls and the destroy
  // leave that counter alone.
  say(1, StateUpdate{30000, 0, 1, {}, {}});
  say(1, CallRequest{1, RpcTarget::Player, 99, "Ready_Other", {}});
  say(1, Destroy{30000});
  EXPECT_TRUE(out_.closed.empty());
  EXPECT_TRUE(out_.received[2].empty());
  EXPECT_EQ(authority_->stats().states_dropped, 1u);
}

TEST_F(AuthorityTest, StaleStateIsDropped) {
  pair_up();
  say(1, Instantiate{10000, "Player Red Online", {}, {}});
  out_.received.clear();
  // The numbers after the view id are the ownership epoch and the sequence. The x position differs
  // in each update, so it shows which one got through.
  say(1, StateUpdate{10000, 0, 5, {5, 0, 0}, {}});
  say(1, StateUpdate{10000, 0, 4, {4, 0, 0}, {}});  // older sequence
  say(1, TransferOwnership{10000, 2});
  say(1, StateUpdate{10000, 0, 6, {6, 0, 0}, {}});  // the old owner, still on the way
  // The transfer raises the epoch from 0 to 1 and the sequence starts over, so 1 is accepted here
  // although 5 was already seen under the old owner.
  say(2, StateUpdate{10000, 1, 1, {7, 0, 0}, {}});  // the new owner
  say(2, StateUpdate{10000, 0, 9, {8, 0, 0}, {}});  // the new owner, stale epoch
  const auto at_2 = out_.of<StateUpdate>(2);
  ASSERT_EQ(at_2.size(), 1u);
  EXPECT_EQ(at_2[0].position.x, 5.0f);
  const auto at_1 = out_.of<StateUpdate>(1);
  ASSERT_EQ(at_1.size(), 1u);
  EXPECT_EQ(at_1[0].position.x, 7.0f);
  // The three are sequence 4, which came after 5, and the two sent with epoch 0 after the
  // transfer.
  EXPECT_EQ(authority_->stats().states_dropped, 3u);
  EXPECT_TRUE(out_.closed.empty());
}

TEST_F(AuthorityTest, SilentAndWrongVersionPeersAreTurnedAway) {
  authority_->connected(1, "late", now_);
  authority_->connected(2, "old", now_);
  authority_->connected(3, "future", now_);
  say(2, Hello{kProtocolVersion + 1, "old"});
  // Only the first byte, the version, needs to be understood here. The peer must be told about the
  // version and not be refused for a malformed message.
  raw(3, Bytes{kProtocolVersion + 1, 1, 0, 0, 0, 0});
  EXPECT_EQ(out_.closed[2], DisconnectCause::ProtocolVersion);
  EXPECT_EQ(out_.closed[3], DisconnectCause::ProtocolVersion);
  // The limit is 1000 ms after connecting: at 900 ms the silent peer is still there, at 1100 ms it
  // is closed.
  authority_->tick(now_ + 900ms);
  EXPECT_FALSE(out_.closed.contains(1));
  authority_->tick(now_ + 1100ms);
  EXPECT_EQ(out_.closed[1], DisconnectCause::HelloTimeout);
}

TEST_F(AuthorityTest, MessageRateRefillsOverTime) {
  pair_up();
  // 100 at once (the burst), then 50 per second for four seconds: all within limits.
  for (int i = 0; i < 95; ++i) say(1, CallRequest{1, RpcTarget::Others, 0, "Ready_Other", {}});
  // The greeting and the room already took two messages, so with the 95 above at most 97 of the
  // burst of 100 are gone. From here each 20 ms step earns exactly the one message it sends, so
  // the allowance never runs out.
  for (int i = 0; i < 200; ++i) {
    now_ += 20ms;
    say(1, CallRequest{1, RpcTarget::Others, 0, "Ready_Other", {}});
  }
  EXPECT_TRUE(out_.closed.empty());
}

TEST_F(AuthorityTest, ServerFullIsToldAtHello) {
  AuthorityConfig small = config();
  small.max_players = 1;
  // This test needs its own limit, so it runs a separate authority that writes to the same output.
  // The one in the fixture stays idle.
  RoomAuthority authority(small, out_, nullptr);
  authority.connected(1, "a", now_);
  authority.connected(2, "b", now_);
  authority.received(1, Channel::Reliable, encode(Hello{kProtocolVersion, "a"}), now_);
  authority.received(2, Channel::Reliable, encode(Hello{kProtocolVersion, "b"}), now_);
  EXPECT_EQ(out_.of<Welcome>(1).size(), 1u);
  // Both peers were allowed to connect; the second is refused only when it says hello, after the
  // first has taken the single place.
  EXPECT_EQ(out_.closed[2], DisconnectCause::ServerFull);
}

}  // namespace
}  // namespace kv::net
