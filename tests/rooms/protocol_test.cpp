/*
 * Holds the wire format and the allowlist to their rules without a network. samples() supplies one
 * message of each type, and the tests pass these through encode() and decode(): whole, cut short,
 * and with flipped bits. Payloads that encode() will not write are put together byte by byte with
 * Raw, whose done() fills in the length the header announces. encode() reports a refusal as an
 * empty buffer, decode() as a result without a message but with an error text, so the tests look
 * at those before reading further. The last test asks which method calls and object templates are
 * let through.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <set>

#include <gtest/gtest.h>

#include "net/allowlist.h"
#include "net/protocol.h"

namespace kv::net {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Neighbouring numbers differ (7, 8, 3), so a decoder that swaps two of them changes the bytes of
// the second encoding.
ObjectRecord sample_object() {
  return {20001, 7, 8, 3, "Boss Online 3", {1.5f, -650.0f, 0.25f}, {0.5f, 0.5f, -0.5f, 0.5f}};
}

// One message of every type, every field away from its default, so that a
// field the decoder forgot shows up when the result is encoded again.
std::vector<Message> samples() {
  RoomInfo info{"Anna", 1, 2, false, true, true, {{"roomtype", "versus"}, {"version", "1000"}}};
  Joined joined{"Anna", 2, false, false, 7, 20000, {{"roomtype", "bossfight"}, {"x", ""}},
                {"roomtype", "version"}, {{7, "Anna"}, {9, "Bö"}}, {sample_object()}};
  // The order of the list does not matter, because the tests take the type from the variant's
  // index. A new message type needs an entry here, or the count in
  // EveryMessageSurvivesTheRoundTrip comes out one short.
  return {
      Hello{1, "Zoë"},
      JoinLobby{},
      CreateRoom{"Anna", 2, {{"roomtype", "bossfight"}, {"version", "1000"}}, {"roomtype", "version"}},
      JoinRoom{"Anna"},
      LeaveRoom{},
      SetProperties{{{"stage", "3"}}},
      SetOpen{false},
      SetVisible{false},
      Instantiate{10003, "Player Red Online", {0.0f, -1200.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}},
      Destroy{10003},
      TransferOwnership{10003, 42},
      CallRequest{5, RpcTarget::Player, 9, "SpawnBonusLife_Others", {-470.5f, true}},
      StateUpdate{10001, 2, 77, {3.0f, -650.0f, 0.0f}, {0.0f, 0.0f, 0.7071f, 0.7071f}},
      Welcome{7, 12},
      PlayersOnline{13},
      LobbyJoined{14},
      RoomList{{info, info}},
      Created{},
      CreateFailed{1, "A room of this name exists"},
      JoinFailed{7, "Room is full"},
      joined,
      PlayerEntered{{9, "Bö"}},
      PlayerLeft{9, 7},
      PropertiesChanged{{{"stage", "4"}}},
      FlagsChanged{false, true},
      Left{},
      ObjectCreated{sample_object()},
      ObjectDestroyed{20001},
      OwnershipChanged{20001, 9, 4},
      CallEvent{20001, 7, "SetBoss_Other", {std::int32_t{20001}, std::int32_t{2}, std::int32_t{-1}}},
      Refused{"player 3 is not in the room"},
      Disconnect{7, "method not allowed: Foo"},
      Redirect{"Anna", "10.0.0.2", 5056},
  };
}

TEST(RoomProtocol, EveryMessageSurvivesTheRoundTrip) {
  // A set, so that two samples of one type count once and cannot hide a type that has none.
  std::set<std::size_t> types;
  for (const Message& m : samples()) {
    SCOPED_TRACE(message_name(m));
    types.insert(m.index());
    const Bytes bytes = encode(m);
    // An empty buffer is the encoder's refusal. Stopping here keeps the two header reads below in
    // range.
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes[0], kProtocolVersion);
    // The type byte is the variant index plus one, which leaves 0 free as a type that is never
    // valid. Reordering the alternatives of Message therefore changes the wire format.
    EXPECT_EQ(bytes[1], m.index() + 1);
    const DecodeResult r = decode(bytes, kMaxServerPacket);
    ASSERT_TRUE(r.message) << r.error;
    EXPECT_EQ(r.message->index(), m.index());
    // Comparing bytes covers all encoded fields without naming them or needing an operator== on
    // the messages.
    EXPECT_EQ(encode(*r.message), bytes);
  }
  EXPECT_EQ(types.size(), kMessageTypeCount);
}

TEST(RoomProtocol, DecodedFieldsKeepTheirValues) {
  // Looks at the values themselves. The byte comparison above cannot tell when encoder and decoder
  // agree on the same mistake, such as both leaving out a field.
  const auto r = decode(encode(CallRequest{5, RpcTarget::Player, 9, "SpawnBonusLife_Others",
                                           {-470.5f, true, std::int32_t{-3}}}),
                        kMaxClientPacket);
  ASSERT_TRUE(r.message);
  const auto& call = std::get<CallRequest>(*r.message);
  EXPECT_EQ(call.view_id, 5);
  EXPECT_EQ(call.target, RpcTarget::Player);
  EXPECT_EQ(call.target_player, 9u);
  EXPECT_EQ(call.method, "SpawnBonusLife_Others");
  ASSERT_EQ(call.args.size(), 3u);
  EXPECT_EQ(std::get<float>(call.args[0]), -470.5f);
  EXPECT_EQ(std::get<bool>(call.args[1]), true);
  EXPECT_EQ(std::get<std::int32_t>(call.args[2]), -3);
}

TEST(RoomProtocol, EveryTruncationIsRefused) {
  for (const Message& m : samples()) {
    SCOPED_TRACE(message_name(m));
    const Bytes bytes = encode(m);
    // Runs through each length short of the whole. JoinRoom{"Anna"} takes 12 bytes: 6 of header, 2
    // of string length, 4 of text. So the prefixes are 0 to 11 bytes long, and those from 6 on are
    // tried a second time with a patched length.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
      Bytes cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
      EXPECT_FALSE(decode(cut, kMaxServerPacket).message) << "prefix " << n;
      // With the length patched to agree, the payload itself must be found short.
      if (n >= kHeaderSize) {
        const auto length = static_cast<std::uint32_t>(n - kHeaderSize);
        // Bytes 2 to 5 hold the payload length. Without the patch the header check would refuse
        // the packet, and the bounds checks on the fields would never run.
        std::memcpy(cut.data() + 2, &length, sizeof length);
        EXPECT_FALSE(decode(cut, kMaxServerPacket).message) << "patched prefix " << n;
      }
    }
  }
}

TEST(RoomProtocol, OversizedPacketsAreRefused) {
  Bytes big = encode(Refused{std::string(200, 'x')});
  // One byte over the limit. The header's length no longer matches either, so the error text
  // expected below also shows that the size is checked first.
  big.resize(kMaxClientPacket + 1, 0);
  const auto r = decode(big, kMaxClientPacket);
  EXPECT_FALSE(r.message);
  EXPECT_EQ(r.error, "packet too large");
  // The encoder will not write what the decoder refuses.
  EXPECT_TRUE(encode(Hello{1, std::string(kMaxNameBytes + 1, 'a')}).empty());
  EXPECT_TRUE(encode(CallRequest{1, RpcTarget::All, 0, "Ready_Other",
                                 std::vector<RpcArg>(kMaxArgs + 1, true)}).empty());
  EXPECT_TRUE(encode(Instantiate{1, "PlayerManager", {NAN, 0, 0}, {}}).empty());
}

// Hand-made payloads for the cases the encoder refuses to produce.
struct Raw {
  Bytes bytes;
  explicit Raw(std::size_t type_index) {
    // The last four zeros keep the place of the length, which done() writes once the payload is
    // known.
    bytes = {kProtocolVersion, static_cast<std::uint8_t>(type_index + 1), 0, 0, 0, 0};
  }
  Raw& u8(std::uint8_t v) { bytes.push_back(v); return *this; }
  // Numbers are copied as they lie in memory, so they go out in the byte order of the machine
  // running the test.
  Raw& u16(std::uint16_t v) { return put(&v, 2); }
  Raw& u32(std::uint32_t v) { return put(&v, 4); }
  Raw& i32(std::int32_t v) { return put(&v, 4); }
  Raw& f32(float v) { return put(&v, 4); }
  // A string is a 16-bit byte count and then the text, with no terminator. Nothing is checked
  // here, so empty, overlong or badly encoded text goes in as given.
  Raw& str(std::string_view s) {
    u16(static_cast<std::uint16_t>(s.size()));
    return put(s.data(), s.size());
  }
  Raw& put(const void* p, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    bytes.insert(bytes.end(), b, b + n);
    return *this;
  }
  // Makes the header agree with the payload, so that the packet gets past the length check and is
  // judged by its content. Returns a copy, which outlives the temporary Raw the calls were chained
  // on.
  Bytes done() {
    const auto length = static_cast<std::uint32_t>(bytes.size() - kHeaderSize);
    std::memcpy(bytes.data() + 2, &length, 4);
    return bytes;
  }
};

// Takes the index from a default-made message, so the hand-made packets follow when the
// alternatives of Message are reordered.
template <class M> std::size_t index_of() { return Message(M{}).index(); }

// Stops before the seven floats, three of position and four of rotation, which the caller appends.
Raw instantiate_head(std::int32_t view = 10000) {
  Raw r(index_of<Instantiate>());
  r.i32(view).str("PlayerManager");
  return r;
}

// Stops before the argument count. The caller appends that byte and then each argument as a type
// byte and its value.
Raw call_head(std::uint8_t target = 0) {
  Raw r(index_of<CallRequest>());
  r.i32(1).u8(target).u32(0).str("Shoot_Other");
  return r;
}

TEST(RoomProtocol, MalformedPayloadsAreRefused) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    Bytes bytes;
    const char* error;
  };
  // Each payload is broken in one place and sound up to there, so the error names the check under
  // test. The valid control shows that the builder itself makes packets the decoder takes. Where a
  // count is too high (9 arguments, 17 properties) no items follow, so the count must be refused
  // before an item is read. The forged list count is met by the payload running out, long before
  // 0x7FFFFFFF entries.
  const Case cases[] = {
      {"valid control", Raw(index_of<Hello>()).u16(1).str("Anna").done(), ""},
      {"empty nickname", Raw(index_of<Hello>()).u16(1).str("").done(), "string is empty"},
      {"long nickname", Raw(index_of<Hello>()).u16(1).str(std::string(65, 'a')).done(),
       "string too long"},
      {"overlong UTF-8", Raw(index_of<Hello>()).u16(1).str("\xC0\xAF").done(), "invalid UTF-8"},
      {"surrogate", Raw(index_of<JoinRoom>()).str("\xED\xA0\x80").done(), "invalid UTF-8"},
      {"string longer than packet", Raw(index_of<JoinRoom>()).u16(40).put("ab", 2).done(),
       "truncated"},
      {"bool of 2", Raw(index_of<SetOpen>()).u8(2).done(), "bool is neither 0 nor 1"},
      {"NaN position",
       instantiate_head().f32(NAN).f32(0).f32(0).f32(0).f32(0).f32(0).f32(1).done(),
       "float is not finite"},
      {"infinite rotation",
       instantiate_head().f32(0).f32(0).f32(0).f32(0).f32(0).f32(inf).f32(1).done(),
       "float is not finite"},
      {"zero view id", instantiate_head(0).f32(0).f32(0).f32(0).f32(0).f32(0).f32(0).f32(1).done(),
       "view id must be positive"},
      {"negative view id", Raw(index_of<Destroy>()).i32(-5).done(), "view id must be positive"},
      {"NaN argument", call_head().u8(1).u8(2).f32(NAN).done(), "float is not finite"},
      {"unknown argument type", call_head().u8(1).u8(9).i32(1).done(), "unknown argument type"},
      {"too many arguments", call_head().u8(9).done(), "too many arguments"},
      {"unknown target", call_head(3).u8(0).done(), "enumeration out of range"},
      {"duplicate property",
       Raw(index_of<SetProperties>()).u8(2).str("k").str("a").str("k").str("b").done(),
       "duplicate property"},
      {"too many properties", Raw(index_of<SetProperties>()).u8(17).done(), "too many properties"},
      {"forged list count", Raw(index_of<RoomList>()).u32(0x7FFFFFFF).done(), "truncated"},
      {"trailing byte", Raw(index_of<LeaveRoom>()).u8(0).done(), "trailing bytes"},
      {"type 0", Bytes{kProtocolVersion, 0, 0, 0, 0, 0}, "unknown message type"},
      {"type 255", Bytes{kProtocolVersion, 255, 0, 0, 0, 0}, "unknown message type"},
      {"other version", Bytes{kProtocolVersion + 1, 2, 0, 0, 0, 0}, "unknown protocol version"},
      {"length too long", Bytes{kProtocolVersion, 2, 5, 0, 0, 0}, "length does not match the packet"},
      {"empty packet", Bytes{}, "truncated header"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DecodeResult r = decode(c.bytes, kMaxServerPacket);
    if (std::string_view(c.error).empty()) {
      EXPECT_TRUE(r.message) << r.error;
    } else {
      EXPECT_FALSE(r.message);
      // The exact text matters: a payload refused for another reason would leave the intended
      // check untested.
      EXPECT_EQ(r.error, c.error);
    }
  }
}

TEST(RoomProtocol, BitFlipsNeverCrashAndWhatDecodesIsCanonical) {
  // A fixed seed makes each run try the same 20000 packets, so a failure can be repeated.
  std::uint64_t state = 12345;
  auto next = [&state] {
    // The low bits of such a generator repeat after short periods. The shift keeps the upper 31,
    // which matters because the callers take small remainders.
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::uint32_t>(state >> 33);
  };
  const auto all = samples();
  int decoded = 0;
  for (int i = 0; i < 20000; ++i) {
    Bytes bytes = encode(all[next() % all.size()]);
    const int flips = 1 + static_cast<int>(next() % 4);
    // Flips one bit in place. Two flips may hit the same bit and cancel out, which leaves a valid
    // message.
    for (int f = 0; f < flips; ++f) bytes[next() % bytes.size()] ^= static_cast<std::uint8_t>(1u << (next() % 8));
    const DecodeResult r = decode(bytes, kMaxServerPacket);
    if (!r.message) continue;
    ++decoded;
    // Whatever is accepted must be a message the encoder can write again.
    const Bytes again = encode(*r.message);
    ASSERT_FALSE(again.empty());
    ASSERT_TRUE(decode(again, kMaxServerPacket).message);
  }
  EXPECT_GT(decoded, 0);  // some flips only change values; those must still decode
}

TEST(RoomProtocol, Utf8Validation) {
  struct Case {
    std::string_view text;
    bool valid;
  };
  // The pairs sit on the borders of UTF-8: F4 8F BF BF is U+10FFFF, the last code point, and F4 90
  // 80 80 is one past it. ED A0 80 would be a surrogate, C0 AF a two-byte form of a one-byte
  // character, and a lone C3 lacks its second byte.
  const Case cases[] = {
      {"", true},          {"Anna", true},      {"\xC3\xA9", true},      {"\xE2\x82\xAC", true},
      {"\xF0\x9F\x98\x80", true}, {"\xF4\x8F\xBF\xBF", true},
      {"\x80", false},     {"\xFF", false},     {"\xC3", false},         {"\xC0\xAF", false},
      {"\xE0\x80\xAF", false}, {"\xED\xA0\x80", false}, {"\xF4\x90\x80\x80", false},
      {"\xF0\x8F\xBF\xBF", false}, {"a\xE2\x82", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_valid_utf8(c.text), c.valid) << testing::PrintToString(std::string(c.text));
}

TEST(RoomAllowlist, HoldsTheGamesCallsWithTheirArguments) {
  // A call matches when the name is listed and the arguments agree in number, type and order. An
  // int32 in place of a float is refused, as the SpawnBonusLife_Others case below shows.
  EXPECT_TRUE(matches_signature("StartGame_Other", std::vector<RpcArg>{std::int32_t{42}}));
  EXPECT_TRUE(matches_signature("Ready_Other", {}));
  EXPECT_TRUE(matches_signature("SpawnBonusLife_Others", std::vector<RpcArg>{1.0f, false}));
  EXPECT_TRUE(matches_signature("SetBoss_Other", std::vector<RpcArg>{std::int32_t{1}, std::int32_t{2},
                                                                     std::int32_t{0}}));
  EXPECT_FALSE(matches_signature("SpawnBonusLife_Others", std::vector<RpcArg>{std::int32_t{1}, false}));
  EXPECT_FALSE(matches_signature("StartGame_Other", {}));
  EXPECT_FALSE(matches_signature("Ready_Other", std::vector<RpcArg>{true}));
  EXPECT_FALSE(method_signature("Quit_All"));
  // Names are compared with their case: Ready_Other is listed, ready_other is not.
  EXPECT_FALSE(method_signature("ready_other"));
  EXPECT_TRUE(matches_signature("VersusOver_Other", std::vector<RpcArg>{true, std::int32_t{2}, std::int32_t{0}}));
  // Pins the size of the list, so that a method added or dropped has to be acknowledged here.
  EXPECT_EQ(allowed_methods().size(), 15u);

  EXPECT_TRUE(is_allowed_template("PlayerManager"));
  EXPECT_TRUE(is_allowed_template("Player Blue Online"));
  // Bosses are allowed up to number 10. The neighbours 11 and 0 are refused, so a match on the
  // beginning of the name would not do.
  EXPECT_TRUE(is_allowed_template("Boss Online 10"));
  EXPECT_FALSE(is_allowed_template("Boss Online 11"));
  EXPECT_FALSE(is_allowed_template("Boss Online 0"));
  EXPECT_FALSE(is_allowed_template("Player Red"));
}

}  // namespace
}  // namespace kv::net
