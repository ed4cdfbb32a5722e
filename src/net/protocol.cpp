/*
 * Turns messages into packets and back, refusing in both directions whatever breaks the limits of
 * the wire format. encode() and decode() deal with the six-byte header, while the payload passes
 * through the io() overload of its message type, run with either a Writer or a Reader, whose
 * methods share their names. Each archive remembers its first error instead of throwing; encode()
 * then returns no bytes and decode() no message. The order of fields in io() and of alternatives
 * in Message is itself the wire format, so changing either breaks peers that still use the old
 * order.
 */
#include "net/protocol.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

namespace kv {

// Picks by position in the RpcArg variant, while Writer::args picks the value's encoding by C++
// type. Reordering the variant without changing these cases would put a tag in front of a value of
// another kind.
RpcArgType type_of(const RpcArg& arg) {
  switch (arg.index()) {
    case 0: return RpcArgType::Int;
    case 1: return RpcArgType::Float;
    default: return RpcArgType::Bool;
  }
}

std::string_view to_string(DisconnectCause cause) {
  switch (cause) {
    case DisconnectCause::None: return "none";
    case DisconnectCause::ClientRequest: return "client disconnected";
    case DisconnectCause::ServerShutdown: return "server shut down";
    case DisconnectCause::Timeout: return "timed out";
    case DisconnectCause::ConnectFailed: return "could not connect";
    case DisconnectCause::ProtocolVersion: return "protocol version mismatch";
    case DisconnectCause::ServerFull: return "server full";
    case DisconnectCause::ProtocolViolation: return "protocol violation";
    case DisconnectCause::RateLimit: return "message rate exceeded";
    case DisconnectCause::HelloTimeout: return "no hello in time";
    case DisconnectCause::TooManyFromAddress: return "too many connections from one address";
  }
  // Reached when the value matches no enumerator, which can happen if it was cast from a number
  // such as Disconnect::cause, a plain u16 that io() does not range-check.
  return "unknown";
}

}  // namespace kv

namespace kv::net {
namespace {

// Both raw() methods copy integers and floats byte for byte, so the host's byte order becomes the
// wire's.
static_assert(std::endian::native == std::endian::little,
              "the wire format is written for little-endian hosts");
// The type byte is the variant index plus one, so the count itself must fit in a u8; zero is left
// over and means no message.
static_assert(kMessageTypeCount < 255);

// The two archives share one description of every message (the io() overloads
// below), so encoder and decoder cannot drift apart. Both check the same limits:
// the encoder refuses to produce what the decoder would refuse.
class Writer {
 public:
  // Lets a shared io() overload branch at compile time where reading and writing must differ, as
  // the one for RoomInfo does.
  static constexpr bool kReading = false;

  void u8(const std::uint8_t& v) { out_.push_back(v); }
  void u16(const std::uint16_t& v) { raw(&v, sizeof v); }
  void u32(const std::uint32_t& v) { raw(&v, sizeof v); }
  void i32(const std::int32_t& v) { raw(&v, sizeof v); }
  void boolean(const bool& v) { out_.push_back(v ? 1 : 0); }
  void f32(const float& v) {
    if (!std::isfinite(v)) return fail("float is not finite");
    raw(&v, sizeof v);
  }
  void view(const ViewId& v) {
    if (v <= 0) return fail("view id must be positive");
    i32(v);
  }
  // The cast to u16 loses nothing as long as max_bytes stays at or below 65535; the largest limit
  // passed in here is 256.
  void str(const std::string& s, std::size_t max_bytes, bool non_empty) {
    if (s.size() > max_bytes) return fail("string too long");
    if (non_empty && s.empty()) return fail("string is empty");
    if (!is_valid_utf8(s)) return fail("invalid UTF-8");
    u16(static_cast<std::uint16_t>(s.size()));
    raw(s.data(), s.size());
  }
  // Lists: the count, then each element through fn.
  template <class T, class Fn>
  void list(const std::vector<T>& items, std::size_t max_count, Fn fn) {
    if (items.size() > max_count) return fail("list too long");
    u32(static_cast<std::uint32_t>(items.size()));
    // The callbacks take a non-const reference because the Reader fills elements through the same
    // ones. With a Writer they only read, so the caller's list is not changed.
    for (const T& item : items) fn(const_cast<T&>(item));
  }
  void properties(const RoomProperties& props) {
    if (props.size() > kMaxProperties) return fail("too many properties");
    u8(static_cast<std::uint8_t>(props.size()));
    for (const auto& [key, value] : props) {
      str(key, kMaxKeyBytes, true);
      str(value, kMaxValueBytes, false);
    }
  }
  void args(const std::vector<RpcArg>& args) {
    if (args.size() > kMaxArgs) return fail("too many arguments");
    u8(static_cast<std::uint8_t>(args.size()));
    for (const RpcArg& arg : args) {
      u8(static_cast<std::uint8_t>(type_of(arg)));
      // The last branch takes whatever is neither int32 nor float, matching the default case of
      // type_of(). A fourth kind of argument needs a change in both places and in Reader::args.
      std::visit([this](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::int32_t>) i32(v);
        else if constexpr (std::is_same_v<V, float>) f32(v);
        else boolean(v);
      }, arg);
    }
  }
  // Here `last` is the highest enumerator allowed. Only this upper bound is tested, so the
  // enumerators should run from 0 without gaps.
  template <class E>
  void enumeration(const E& e, std::uint8_t last) {
    auto v = static_cast<std::uint8_t>(e);
    if (v > last) return fail("enumeration out of range");
    u8(v);
  }

  // Keeps the first reason only. Writing goes on after a failure and may leave a half-built
  // payload in out_, which encode() throws away once it sees the error.
  void fail(const char* why) {
    if (error_.empty()) error_ = why;
  }
  const std::string& error() const { return error_; }
  std::vector<std::uint8_t>& bytes() { return out_; }

 private:
  void raw(const void* p, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    out_.insert(out_.end(), b, b + n);
  }
  std::vector<std::uint8_t> out_;
  std::string error_;
};

// Reads fields in the order the Writer wrote them. After the first error raw() does nothing, so an
// io() overload can read many fields in a row without testing each; read_as() checks once at the
// end and drops the partly filled message.
class Reader {
 public:
  static constexpr bool kReading = true;

  explicit Reader(std::span<const std::uint8_t> in) : in_(in) {}

  void u8(std::uint8_t& v) { raw(&v, 1); }
  void u16(std::uint16_t& v) { raw(&v, sizeof v); }
  void u32(std::uint32_t& v) { raw(&v, sizeof v); }
  void i32(std::int32_t& v) { raw(&v, sizeof v); }
  void boolean(bool& v) {
    std::uint8_t b = 0;
    u8(b);
    if (b > 1) fail("bool is neither 0 nor 1");
    // After a failed read b is still 0, so v becomes false rather than staying unset.
    v = b == 1;
  }
  void f32(float& v) {
    raw(&v, sizeof v);
    if (ok() && !std::isfinite(v)) fail("float is not finite");
  }
  void view(ViewId& v) {
    i32(v);
    if (ok() && v <= 0) fail("view id must be positive");
  }
  void str(std::string& s, std::size_t max_bytes, bool non_empty) {
    std::uint16_t n = 0;
    u16(n);
    if (!ok()) return;
    if (n > max_bytes) return fail("string too long");
    if (non_empty && n == 0) return fail("string is empty");
    // Must come before the assign below, which takes n bytes straight from the packet without
    // going through raw(). With n = 10 and 4 bytes left, the assign would run past the end of the
    // span.
    if (n > remaining()) return fail("truncated");
    s.assign(reinterpret_cast<const char*>(in_.data() + pos_), n);
    pos_ += n;
    if (!is_valid_utf8(s)) fail("invalid UTF-8");
  }
  template <class T, class Fn>
  void list(std::vector<T>& items, std::size_t max_count, Fn fn) {
    std::uint32_t n = 0;
    u32(n);
    if (!ok()) return;
    if (n > max_count) return fail("list too long");
    // NOTE: every element takes at least one byte, so a count beyond the bytes
    // left is a lie; refusing it early keeps a forged count from allocating.
    if (n > remaining()) return fail("truncated");
    items.clear();
    // Stops at the first bad element. That element stays in the list half filled, which does no
    // harm because read_as() discards the whole message.
    for (std::uint32_t i = 0; i < n && ok(); ++i) fn(items.emplace_back());
  }
  void properties(RoomProperties& props) {
    std::uint8_t n = 0;
    u8(n);
    if (!ok()) return;
    if (n > kMaxProperties) return fail("too many properties");
    props.clear();
    for (std::uint8_t i = 0; i < n && ok(); ++i) {
      std::string key, value;
      str(key, kMaxKeyBytes, true);
      str(value, kMaxValueBytes, false);
      if (!ok()) return;
      // emplace() keeps the first value of a repeated key, so without this test the second would
      // vanish silently.
      if (!props.emplace(std::move(key), std::move(value)).second) fail("duplicate property");
    }
  }
  void args(std::vector<RpcArg>& args) {
    std::uint8_t n = 0;
    u8(n);
    if (!ok()) return;
    if (n > kMaxArgs) return fail("too many arguments");
    args.clear();
    for (std::uint8_t i = 0; i < n && ok(); ++i) {
      std::uint8_t tag = 0;
      u8(tag);
      // The tag decides both how many bytes follow, four for Int and Float and one for Bool, and
      // which alternative is stored.
      switch (static_cast<RpcArgType>(tag)) {
        case RpcArgType::Int: { std::int32_t v = 0; i32(v); args.emplace_back(v); break; }
        case RpcArgType::Float: { float v = 0; f32(v); args.emplace_back(v); break; }
        case RpcArgType::Bool: { bool v = false; boolean(v); args.emplace_back(v); break; }
        default: if (ok()) fail("unknown argument type");
      }
    }
  }
  template <class E>
  void enumeration(E& e, std::uint8_t last) {
    std::uint8_t v = 0;
    u8(v);
    if (ok() && v > last) fail("enumeration out of range");
    // Assigned even when v is out of range; the error already recorded keeps the message from
    // reaching the caller.
    e = static_cast<E>(v);
  }

  void fail(const char* why) {
    if (error_.empty()) error_ = why;
  }
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  std::size_t remaining() const { return in_.size() - pos_; }

 private:
  // Copies all n bytes or none. On failure the target keeps its old value, which is why callers
  // set their locals to 0 first.
  void raw(void* p, std::size_t n) {
    if (!ok()) return;
    if (n > remaining()) return fail("truncated");
    std::memcpy(p, in_.data() + pos_, n);
    pos_ += n;
  }
  std::span<const std::uint8_t> in_;
  // Never passes in_.size(): raw() and str() move it only after comparing with remaining(). The
  // subtraction in remaining() relies on that to not wrap around.
  std::size_t pos_ = 0;
  std::string error_;
};

template <class A> void io(A& a, glm::vec3& v) { a.f32(v.x); a.f32(v.y); a.f32(v.z); }
// On the wire w comes last, while glm's quaternion constructor, as used for the defaults in the
// message structs, takes it first.
template <class A> void io(A& a, glm::quat& q) { a.f32(q.x); a.f32(q.y); a.f32(q.z); a.f32(q.w); }
template <class A> void io(A& a, RoomPlayer& p) {
  a.u32(p.id);
  a.str(p.nickname, kMaxNameBytes, true);
}
template <class A> void io(A& a, RoomInfo& r) {
  a.str(r.name, kMaxNameBytes, true);
  // The counts go through u8 locals because Reader::u8 needs a std::uint8_t to fill. They must lie
  // between 0 and 255: the cast would send 300 as 44.
  std::uint8_t count = static_cast<std::uint8_t>(r.player_count);
  std::uint8_t max = static_cast<std::uint8_t>(r.max_players);
  a.u8(count);
  a.u8(max);
  // Copying back is for reading only. When writing, r is part of a message that encode() received
  // as const.
  if constexpr (A::kReading) {
    r.player_count = count;
    r.max_players = max;
  }
  a.boolean(r.is_open);
  a.boolean(r.is_visible);
  a.boolean(r.removed_from_list);
  a.properties(r.custom_properties);
}
template <class A> void io(A& a, ObjectRecord& o) {
  a.view(o.view_id);
  a.u32(o.owner);
  a.u32(o.creator);
  a.u32(o.epoch);
  // May be empty, unlike the name in Instantiate, because scene objects have no template.
  a.str(o.template_name, kMaxIdentifierBytes, false);
  io(a, o.position);
  io(a, o.rotation);
}
// Goes through list(), so the count is a u32 here but a u8 in properties(). Repeated keys are
// accepted.
template <class A> void keys(A& a, std::vector<std::string>& k) {
  a.list(k, kMaxProperties, [&a](std::string& s) { a.str(s, kMaxKeyBytes, true); });
}

template <class A> void io(A& a, Hello& m) { a.u16(m.version); a.str(m.nickname, kMaxNameBytes, true); }
// Messages without fields have an empty payload, so their packet is the six header bytes alone.
template <class A> void io(A&, JoinLobby&) {}
template <class A> void io(A& a, CreateRoom& m) {
  a.str(m.name, kMaxNameBytes, true);
  a.u8(m.max_players);
  a.properties(m.properties);
  keys(a, m.lobby_keys);
}
template <class A> void io(A& a, JoinRoom& m) { a.str(m.name, kMaxNameBytes, true); }
template <class A> void io(A&, LeaveRoom&) {}
template <class A> void io(A& a, SetProperties& m) { a.properties(m.properties); }
template <class A> void io(A& a, SetOpen& m) { a.boolean(m.open); }
template <class A> void io(A& a, SetVisible& m) { a.boolean(m.visible); }
template <class A> void io(A& a, Instantiate& m) {
  a.view(m.view_id);
  a.str(m.template_name, kMaxIdentifierBytes, true);
  io(a, m.position);
  io(a, m.rotation);
}
template <class A> void io(A& a, Destroy& m) { a.view(m.view_id); }
template <class A> void io(A& a, TransferOwnership& m) { a.view(m.view_id); a.u32(m.new_owner); }
template <class A> void io(A& a, CallRequest& m) {
  a.view(m.view_id);
  // Player must stay the highest RpcTarget: a target added after it would be refused on both sides
  // until this bound moves.
  a.enumeration(m.target, static_cast<std::uint8_t>(RpcTarget::Player));
  // Sent for every target, even those that do not use it, so that the layout does not depend on
  // the value of another field.
  a.u32(m.target_player);
  a.str(m.method, kMaxIdentifierBytes, true);
  a.args(m.args);
}
// Has a fixed size: three 4-byte integers, 12 bytes of position and 16 of rotation make 40, or 46
// with the header.
template <class A> void io(A& a, StateUpdate& m) {
  a.view(m.view_id);
  a.u32(m.epoch);
  a.u32(m.sequence);
  io(a, m.position);
  io(a, m.rotation);
}
template <class A> void io(A& a, Welcome& m) { a.u32(m.player_id); a.u32(m.players_online); }
template <class A> void io(A& a, PlayersOnline& m) { a.u32(m.count); }
template <class A> void io(A& a, LobbyJoined& m) { a.u32(m.players_online); }
template <class A> void io(A& a, RoomList& m) {
  // The limit is the largest u32, so the count is bounded only by the bytes left in the packet,
  // and through them by the max_size given to decode().
  a.list(m.rooms, std::numeric_limits<std::uint32_t>::max(), [&a](RoomInfo& r) { io(a, r); });
}
template <class A> void io(A&, Created&) {}
template <class A> void io(A& a, CreateFailed& m) { a.u16(m.code); a.str(m.message, kMaxErrorBytes, false); }
template <class A> void io(A& a, JoinFailed& m) { a.u16(m.code); a.str(m.message, kMaxErrorBytes, false); }
template <class A> void io(A& a, Joined& m) {
  a.str(m.name, kMaxNameBytes, true);
  a.u8(m.max_players);
  a.boolean(m.open);
  a.boolean(m.visible);
  a.u32(m.master);
  a.view(m.view_base);
  a.properties(m.properties);
  keys(a, m.lobby_keys);
  // 255 is the most that the u8 max_players can express.
  a.list(m.players, 255, [&a](RoomPlayer& p) { io(a, p); });
  a.list(m.objects, std::numeric_limits<std::uint32_t>::max(), [&a](ObjectRecord& o) { io(a, o); });
}
template <class A> void io(A& a, PlayerEntered& m) { io(a, m.player); }
template <class A> void io(A& a, PlayerLeft& m) { a.u32(m.player_id); a.u32(m.master); }
template <class A> void io(A& a, PropertiesChanged& m) { a.properties(m.properties); }
template <class A> void io(A& a, FlagsChanged& m) { a.boolean(m.open); a.boolean(m.visible); }
template <class A> void io(A&, Left&) {}
template <class A> void io(A& a, ObjectCreated& m) { io(a, m.object); }
template <class A> void io(A& a, ObjectDestroyed& m) { a.view(m.view_id); }
template <class A> void io(A& a, OwnershipChanged& m) { a.view(m.view_id); a.u32(m.owner); a.u32(m.epoch); }
template <class A> void io(A& a, CallEvent& m) {
  a.view(m.view_id);
  a.u32(m.sender);
  a.str(m.method, kMaxIdentifierBytes, true);
  a.args(m.args);
}
template <class A> void io(A& a, Refused& m) { a.str(m.message, kMaxErrorBytes, false); }
// The cause stays a plain number, so a value this build does not know still decodes.
template <class A> void io(A& a, Disconnect& m) { a.u16(m.cause); a.str(m.detail, kMaxErrorBytes, false); }
template <class A> void io(A& a, Redirect& m) {
  a.str(m.room, kMaxNameBytes, true);
  a.str(m.host, kMaxNameBytes, true);
  a.u16(m.port);
}

// Turns the run-time index into a compile-time type by trying the alternatives one after another.
// For index 2 it passes over Hello and JoinLobby, then creates a CreateRoom and fills it through
// io(). An index beyond the last alternative ends in nullopt, but decode() has ruled that out
// beforehand.
template <std::size_t I = 0>
std::optional<Message> read_as(std::size_t index, Reader& reader) {
  if constexpr (I < kMessageTypeCount) {
    if (index == I) {
      std::variant_alternative_t<I, Message> m{};
      io(reader, m);
      if (!reader.ok()) return std::nullopt;
      return Message{std::move(m)};
    }
    return read_as<I + 1>(index, reader);
  } else {
    return std::nullopt;
  }
}

// Indexed by the variant index, so the order must follow Message. The assert below compares only
// the counts and would not notice two swapped names.
constexpr const char* kNames[] = {
    "Hello", "JoinLobby", "CreateRoom", "JoinRoom", "LeaveRoom", "SetProperties", "SetOpen",
    "SetVisible", "Instantiate", "Destroy", "TransferOwnership", "CallRequest", "StateUpdate",
    "Welcome", "PlayersOnline", "LobbyJoined", "RoomList", "Created", "CreateFailed",
    "JoinFailed", "Joined", "PlayerEntered", "PlayerLeft", "PropertiesChanged", "FlagsChanged",
    "Left", "ObjectCreated", "ObjectDestroyed", "OwnershipChanged", "CallEvent", "Refused",
    "Disconnect", "Redirect"};
static_assert(std::size(kNames) == kMessageTypeCount);

}  // namespace

Channel channel_of(const Message& message) {
  return std::holds_alternative<StateUpdate>(message) ? Channel::State : Channel::Reliable;
}

bool is_client_message(const Message& message) {
  // Client messages come first in the variant, ending with the state update.
  constexpr std::size_t kLastClientIndex = 12;
  // Breaks the build if a message is inserted before StateUpdate or removed, since the index above
  // would then cut the list in the wrong place. Welcome, at 13, is the first that is not a client
  // message.
  static_assert(std::is_same_v<std::variant_alternative_t<kLastClientIndex, Message>, StateUpdate>);
  return message.index() <= kLastClientIndex;
}

// Writes the header with a zero length, then the payload, then fills in the length. An empty
// result means that a field broke a limit, so callers must check for it before sending; a valid
// packet has at least six bytes.
std::vector<std::uint8_t> encode(const Message& message) {
  Writer w;
  w.u8(kProtocolVersion);
  w.u8(static_cast<std::uint8_t>(message.index() + 1));
  w.u32(0);  // length, patched below
  // The const_cast is needed because io() takes non-const references to serve the Reader too; the
  // Writer changes nothing through them.
  std::visit([&w](const auto& m) { io(w, const_cast<std::decay_t<decltype(m)>&>(m)); }, message);
  if (!w.error().empty()) return {};
  auto& bytes = w.bytes();
  const auto length = static_cast<std::uint32_t>(bytes.size() - kHeaderSize);
  // Offset 2 skips the version and type bytes. The length leaves the header out: for a 46-byte
  // state update it is 40.
  std::memcpy(bytes.data() + 2, &length, sizeof length);
  // `bytes` refers to a member of w, so without the move the return would copy the buffer.
  return std::move(bytes);
}

// The order of the checks matters: the header size is tested before any byte is read, and the type
// before it is used as an index. Exactly one of message and error is set on return.
DecodeResult decode(std::span<const std::uint8_t> packet, std::size_t max_size) {
  DecodeResult result;
  if (packet.size() > max_size) {
    result.error = "packet too large";
    return result;
  }
  if (packet.size() < kHeaderSize) {
    result.error = "truncated header";
    return result;
  }
  if (packet[0] != kProtocolVersion) {
    result.error = "unknown protocol version";
    return result;
  }
  const std::size_t type = packet[1];
  // Zero must be refused here, as type - 1 would wrap around to a huge index below.
  if (type == 0 || type > kMessageTypeCount) {
    result.error = "unknown message type";
    return result;
  }
  std::uint32_t length = 0;
  // Copied rather than read through a pointer, since offset 2 need not be aligned for a u32.
  std::memcpy(&length, packet.data() + 2, sizeof length);
  if (length != packet.size() - kHeaderSize) {
    result.error = "length does not match the packet";
    return result;
  }
  Reader reader(packet.subspan(kHeaderSize));
  result.message = read_as(type - 1, reader);
  // The length check above compares only the header with the packet. A LeaveRoom with length 1 and
  // one extra byte passes it, but reads no fields and is caught here.
  if (result.message && reader.remaining() != 0) {
    result.message.reset();
    result.error = "trailing bytes";
  } else if (!result.message) {
    result.error = reader.error();
  }
  return result;
}

const char* message_name(const Message& message) { return kNames[message.index()]; }

// Decodes one code point per round and tests its value. Empty text is valid, and so are zero
// bytes.
bool is_valid_utf8(std::string_view text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char c = s[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t len = 0;
    std::uint32_t cp = 0;
    // C0 and C1 are left out because they could only start overlong forms of ASCII, and F5 and
    // above because they would exceed U+10FFFF.
    if (c >= 0xC2 && c <= 0xDF) { len = 2; cp = c & 0x1F; }
    else if (c >= 0xE0 && c <= 0xEF) { len = 3; cp = c & 0x0F; }
    else if (c >= 0xF0 && c <= 0xF4) { len = 4; cp = c & 0x07; }
    else return false;
    // Keeps the loop below from reading past the end when the text stops in the middle of a
    // character.
    if (i + len > n) return false;
    for (std::size_t k = 1; k < len; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits. For E2 82 AC, cp goes from 0x2 to 0x82 to 0x20AC,
      // the euro sign.
      cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    // Some lead bytes still allow bad values: E0 80 80 gives 0, which fits in one byte, and F4 90
    // 80 80 gives 0x110000. Two-byte forms need no test, since C2 already starts at 0x80.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))) return false;
    // Catches surrogates, which have a well-formed three-byte pattern: ED A0 80 gives 0xD800.
    if (cp >= 0xD800 && cp <= 0xDFFF) return false;
    i += len;
  }
  return true;
}

}  // namespace kv::net
