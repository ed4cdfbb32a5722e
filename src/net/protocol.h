#pragma once
// The room protocol. Every ENet packet carries exactly one message:
//   u8 protocol version | u8 message type | u32 payload length | payload
// Integers are little-endian, floats IEEE-754 binary32, bools one byte (0 or 1),
// strings a u16 byte length followed by UTF-8. The decoder refuses anything that
// does not match this exactly: wrong version, unknown type, a length that
// disagrees with the packet, trailing bytes, over-long strings or lists, bad
// UTF-8, bools other than 0 and 1, and floats that are not finite.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "net/room_types.h"

namespace kv::net {

// 2: the redirect to the node that holds a room.
inline constexpr std::uint8_t kProtocolVersion = 2;
inline constexpr std::size_t kHeaderSize = 6;

// What a client may send in one packet; the server refuses larger ones.
inline constexpr std::size_t kMaxClientPacket = 4096;
// Server messages (room lists, room snapshots) may be larger.
inline constexpr std::size_t kMaxServerPacket = 1024 * 1024;

inline constexpr std::size_t kMaxNameBytes = 64;       // nicknames, room names
inline constexpr std::size_t kMaxKeyBytes = 32;        // property keys
inline constexpr std::size_t kMaxValueBytes = 256;     // property values
inline constexpr std::size_t kMaxProperties = 16;
inline constexpr std::size_t kMaxIdentifierBytes = 64;  // templates, methods
inline constexpr std::size_t kMaxArgs = 8;
inline constexpr std::size_t kMaxErrorBytes = 256;

enum class Channel : std::uint8_t { Reliable = 0, State = 1 };
inline constexpr std::size_t kChannelCount = 2;

// ---- client to server -------------------------------------------------------

struct Hello {
  std::uint16_t version = kProtocolVersion;
  std::string nickname;
};
struct JoinLobby {};
struct CreateRoom {
  std::string name;
  std::uint8_t max_players = 2;
  RoomProperties properties;
  std::vector<std::string> lobby_keys;
};
struct JoinRoom {
  std::string name;
};
struct LeaveRoom {};
struct SetProperties {
  RoomProperties properties;
};
struct SetOpen {
  bool open = true;
};
struct SetVisible {
  bool visible = true;
};
struct Instantiate {
  ViewId view_id = 0;
  std::string template_name;
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};
struct Destroy {
  ViewId view_id = 0;
};
struct TransferOwnership {
  ViewId view_id = 0;
  PlayerId new_owner = 0;
};
struct CallRequest {
  ViewId view_id = 0;
  RpcTarget target = RpcTarget::All;
  PlayerId target_player = 0;  // only for RpcTarget::Player
  std::string method;
  std::vector<RpcArg> args;
};
// Position and rotation of an owned object. The epoch is the object's ownership
// epoch as the sender knows it; the sequence grows with every update of one
// owner, so later updates win and stale ones are dropped.
struct StateUpdate {
  ViewId view_id = 0;
  std::uint32_t epoch = 0;
  std::uint32_t sequence = 0;
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// ---- server to client -------------------------------------------------------

struct Welcome {
  PlayerId player_id = 0;
  std::uint32_t players_online = 0;
};
struct PlayersOnline {
  std::uint32_t count = 0;
};
// Opens the lobby; the RoomList messages that follow carry its rooms.
struct LobbyJoined {
  std::uint32_t players_online = 0;
};
struct RoomList {
  std::vector<RoomInfo> rooms;
};
struct Created {};
struct CreateFailed {
  std::uint16_t code = 0;
  std::string message;
};
struct JoinFailed {
  std::uint16_t code = 0;
  std::string message;
};
struct ObjectRecord {
  ViewId view_id = 0;
  PlayerId owner = 0;
  PlayerId creator = 0;
  std::uint32_t epoch = 0;
  std::string template_name;  // empty for scene objects
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};
struct Joined {
  std::string name;
  std::uint8_t max_players = 2;
  bool open = true;
  bool visible = true;
  PlayerId master = 0;
  ViewId view_base = 0;  // the joiner's own block of view ids
  RoomProperties properties;
  std::vector<std::string> lobby_keys;
  std::vector<RoomPlayer> players;
  std::vector<ObjectRecord> objects;  // networked objects and scene objects with an owner
};
struct PlayerEntered {
  RoomPlayer player;
};
struct PlayerLeft {
  PlayerId player_id = 0;
  PlayerId master = 0;
};
struct PropertiesChanged {
  RoomProperties properties;
};
struct FlagsChanged {
  bool open = true;
  bool visible = true;
};
struct Left {};
struct ObjectCreated {
  ObjectRecord object;
};
struct ObjectDestroyed {
  ViewId view_id = 0;
};
struct OwnershipChanged {
  ViewId view_id = 0;
  PlayerId owner = 0;
  std::uint32_t epoch = 0;
};
struct CallEvent {
  ViewId view_id = 0;
  PlayerId sender = 0;
  std::string method;
  std::vector<RpcArg> args;
};
// A refused request that is not a breach of the rules (for example a property
// set beyond the limit, or an ownership transfer to a player who just left).
struct Refused {
  std::string message;
};
struct Disconnect {
  std::uint16_t cause = 0;
  std::string detail;
};
// The answer to joining a room that another node of the service holds: the
// client connects there and joins it.
struct Redirect {
  std::string room;
  std::string host;
  std::uint16_t port = 0;
};

// The state message is the same in both directions.
using Message = std::variant<
    Hello, JoinLobby, CreateRoom, JoinRoom, LeaveRoom, SetProperties, SetOpen, SetVisible,
    Instantiate, Destroy, TransferOwnership, CallRequest, StateUpdate,
    Welcome, PlayersOnline, LobbyJoined, RoomList, Created, CreateFailed, JoinFailed, Joined,
    PlayerEntered, PlayerLeft, PropertiesChanged, FlagsChanged, Left, ObjectCreated,
    ObjectDestroyed, OwnershipChanged, CallEvent, Refused, Disconnect, Redirect>;

// The wire type byte is the variant index plus one.
inline constexpr std::size_t kMessageTypeCount = std::variant_size_v<Message>;

// The channel a message must travel on.
Channel channel_of(const Message& message);
// True for messages a client may send.
bool is_client_message(const Message& message);

std::vector<std::uint8_t> encode(const Message& message);

struct DecodeResult {
  std::optional<Message> message;
  std::string error;  // set when message is empty
};
DecodeResult decode(std::span<const std::uint8_t> packet, std::size_t max_size);

// Name of a message type, for logs.
const char* message_name(const Message& message);

// Strict UTF-8: no overlong forms, no surrogates, nothing beyond U+10FFFF.
bool is_valid_utf8(std::string_view text);

}  // namespace kv::net
