#pragma once
// Plain records of the room service, shared by the protocol, korvane-rooms and
// the game's client layer.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace kv {

// Player ids are handed out by the server, never reused while it runs; 0 is
// "nobody", which as an owner means the scene (controlled by the room's master).
using PlayerId = std::uint32_t;

// View ids travel as 32-bit integer arguments of remote calls, so they stay
// positive int32 values. Ids below kFirstPlayerViewId belong to scene objects
// that exist in every room without being created; every player who enters a
// room gets a block of kViewIdsPerPlayer ids of its own for networked creation.
using ViewId = std::int32_t;
inline constexpr ViewId kFirstPlayerViewId = 10000;
inline constexpr ViewId kViewIdsPerPlayer = 10000;

inline bool is_scene_view(ViewId id) { return id > 0 && id < kFirstPlayerViewId; }

struct RoomPlayer {
  PlayerId id = 0;
  std::string nickname;
  friend bool operator==(const RoomPlayer&, const RoomPlayer&) = default;
};

using RoomProperties = std::map<std::string, std::string>;

// What the lobby knows of a room. Only the properties the creator listed for
// the lobby are carried here.
struct RoomInfo {
  std::string name;
  int player_count = 0;
  int max_players = 0;
  bool is_open = true;
  bool is_visible = true;
  bool removed_from_list = false;
  RoomProperties custom_properties;
  friend bool operator==(const RoomInfo&, const RoomInfo&) = default;
};

struct RoomOptions {
  int max_players = 2;
  RoomProperties custom_properties;
  std::vector<std::string> lobby_properties;
};

// The room the local player is in, as the client mirrors it.
struct CurrentRoom {
  std::string name;
  int max_players = 0;
  bool is_open = true;
  bool is_visible = true;
  PlayerId master = 0;
  RoomProperties custom_properties;
  std::vector<std::string> lobby_properties;
  // In order of entry: the creator first while it stays.
  std::vector<RoomPlayer> players;
};

struct NetObject {
  ViewId view_id = 0;
  PlayerId owner = 0;
  PlayerId creator = 0;
  std::string template_name;  // empty for scene objects
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

enum class RpcTarget : std::uint8_t { All = 0, Others = 1, Player = 2 };

enum class RpcArgType : std::uint8_t { Int = 1, Float = 2, Bool = 3 };
using RpcArg = std::variant<std::int32_t, float, bool>;

RpcArgType type_of(const RpcArg& arg);

struct RemoteCall {
  ViewId view_id = 0;
  PlayerId sender = 0;
  std::string method;
  std::vector<RpcArg> args;
};

enum class DisconnectCause : std::uint16_t {
  None = 0,
  ClientRequest = 1,
  ServerShutdown = 2,
  Timeout = 3,
  ConnectFailed = 4,
  ProtocolVersion = 5,
  ServerFull = 6,
  ProtocolViolation = 7,
  RateLimit = 8,
  HelloTimeout = 9,
  TooManyFromAddress = 10,
};
inline constexpr std::uint16_t kLastDisconnectCause = 10;

std::string_view to_string(DisconnectCause cause);

// Codes of create-failed and join-failed answers.
enum class RoomError : std::uint16_t {
  None = 0,
  NameTaken = 1,
  InvalidName = 2,
  InvalidOptions = 3,
  TooManyRooms = 4,
  AlreadyInRoom = 5,
  RoomNotFound = 6,
  RoomFull = 7,
  RoomClosed = 8,
  NotConnected = 9,
};

}  // namespace kv
