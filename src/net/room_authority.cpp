/*
 * Keeps the state of connected peers and their rooms, checks what clients send and relays accepted
 * changes to the other members. A packet enters at received, passes rate, size, version, decoding
 * and channel checks, and goes through handle to one handler, which changes the room and answers
 * through send or send_room. Breaches end in refuse, which drops the peer; requests that merely
 * cannot be granted get a reply. Lobby changes wait: handlers put names in dirty_rooms_ and tick
 * turns them into list messages. A Peer points to its Room and the Room lists its members, so
 * enter_room and leave_room change both together.
 */
#include "net/room_authority.h"

#include <algorithm>
#include <climits>

#include "net/allowlist.h"

namespace kv::net {
namespace {

// Both the first listing in send_lobby and the later changes in tick are cut into messages of this
// size.
constexpr std::size_t kRoomsPerListMessage = 100;
constexpr auto kOnlineInterval = std::chrono::seconds(1);
constexpr auto kHelloCheckInterval = std::chrono::milliseconds(100);
// The highest block whose ids all fit a signed 32-bit integer. If a block held 1000 ids, this
// would be 2147483 - 1 = 2147482, and the last id of that block, 2147482999, still fits.
constexpr std::uint32_t kMaxViewBlock = INT32_MAX / kViewIdsPerPlayer - 1;
// The game creates a dozen; the cap keeps a room's snapshot well inside one message.
constexpr std::size_t kMaxObjectsPerPlayer = 1000;

std::string quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Cuts at a character boundary so that the result stays valid UTF-8.
std::string truncate_utf8(const std::string& s, std::size_t max) {
  if (s.size() <= max) return s;
  // The early return guarantees s.size() > max, so s[cut] is a valid index. Take the three bytes
  // of "aé" with max 2: s[2] is a continuation byte, so cut steps back to 1, where a character
  // starts, and the result is "a".
  std::size_t cut = max;
  while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
  return s.substr(0, cut);
}

}  // namespace

// The output is kept by reference, so it must stay alive for as long as this object is being
// called. The log sink may be empty; log checks for that.
RoomAuthority::RoomAuthority(AuthorityConfig config, AuthorityOutput& output, LogSink log)
    : config_(config), out_(output), log_(std::move(log)) {}

// Destruction tells the peers nothing; shutdown has to be called first if they are to get a
// goodbye.
RoomAuthority::~RoomAuthority() = default;

void RoomAuthority::log(LogLevel level, const std::string& line) const {
  if (log_) log_(level, line);
}

std::string RoomAuthority::describe(const Peer& peer) const {
  std::string s = "player " + std::to_string(peer.id) + " (" + peer.address;
  if (!peer.nickname.empty()) s += ", " + quoted(peer.nickname);
  return s + ")";
}

// Encoding reports failure as an empty buffer. The message is then logged and dropped, and the
// peer stays connected.
void RoomAuthority::send(PeerId peer, const Message& message) {
  const auto bytes = encode(message);
  if (bytes.empty()) {
    log(LogLevel::Error, std::string("could not encode ") + message_name(message));
    return;
  }
  out_.send(peer, channel_of(message), bytes);
}

// Encodes once and sends the same bytes to each member. The default except of 0 leaves nobody out,
// because 0 is never a peer id.
void RoomAuthority::send_room(const Room& room, const Message& message, PeerId except) {
  const auto bytes = encode(message);
  if (bytes.empty()) {
    log(LogLevel::Error, std::string("could not encode ") + message_name(message));
    return;
  }
  const Channel channel = channel_of(message);
  for (PeerId member : room.players) {
    if (member != except) out_.send(member, channel, bytes);
  }
}

void RoomAuthority::connected(PeerId peer, std::string address, Clock::time_point now) {
  Peer p;
  p.id = peer;
  p.address = std::move(address);
  p.connected_at = now;
  // The bucket starts full, so a new client may send its opening burst at once.
  p.tokens = config_.message_burst;
  p.refilled_at = now;
  peers_[peer] = std::move(p);
}

// Does nothing for an id that is no longer known, for instance when the transport reports the loss
// of a connection that refuse has already forgotten.
void RoomAuthority::disconnected(PeerId peer, DisconnectCause cause) {
  auto it = peers_.find(peer);
  if (it == peers_.end()) return;
  log(LogLevel::Debug, describe(it->second) + " left: " + std::string(to_string(cause)));
  forget(peer);
}

// Removes all traces of a peer. The room must be left while the record still exists, since
// leave_room works on it, and greeted_ falls only for peers that on_hello counted, or the unsigned
// count would wrap below zero.
void RoomAuthority::forget(PeerId id) {
  auto it = peers_.find(id);
  if (it == peers_.end()) return;
  Peer& peer = it->second;
  if (peer.room) leave_room(peer, false);
  lobby_.erase(id);
  if (peer.greeted) --greeted_;
  peers_.erase(it);
}

// Destroys the Peer behind the reference, so a caller must return at once and not touch peer
// again. The order matters too: the goodbye is sent first, then the peer is forgotten, then
// closed, as AuthorityOutput::close expects.
void RoomAuthority::refuse(Peer& peer, DisconnectCause cause, const std::string& detail) {
  ++stats_.refused_peers;
  log(LogLevel::Warn,
      "refused " + describe(peer) + ": " + std::string(to_string(cause)) + ": " + detail);
  send(peer.id, Disconnect{static_cast<std::uint16_t>(cause), truncate_utf8(detail, kMaxErrorBytes)});
  // Copied because peer is gone after forget, while close still needs the id.
  const PeerId id = peer.id;
  forget(id);
  out_.close(id, cause);
}

void RoomAuthority::refuse_peer(PeerId id, DisconnectCause cause, const std::string& detail) {
  if (auto it = peers_.find(id); it != peers_.end()) refuse(it->second, cause, detail);
}

void RoomAuthority::received(PeerId id, Channel channel, std::span<const std::uint8_t> packet,
                             Clock::time_point now) {
  auto it = peers_.find(id);
  if (it == peers_.end()) return;  // already refused; the transport is closing it
  Peer& peer = it->second;
  ++stats_.packets;

  // Refills the bucket for the time since the last packet, up to the burst size. With the default
  // rate of 300 and burst of 600, a client that has spent everything has 150 tokens again after
  // half a second. Running dry is not throttled but ends the connection. The token is taken before
  // the packet is looked at, so malformed packets cost one as well.
  const double elapsed = std::chrono::duration<double>(now - peer.refilled_at).count();
  peer.refilled_at = now;
  peer.tokens = std::min(config_.message_burst, peer.tokens + elapsed * config_.message_rate);
  if (peer.tokens < 1.0) {
    return refuse(peer, DisconnectCause::RateLimit,
                  "more than " + std::to_string(static_cast<int>(config_.message_rate)) +
                      " messages per second");
  }
  peer.tokens -= 1.0;

  if (packet.size() > kMaxClientPacket) {
    return refuse(peer, DisconnectCause::ProtocolViolation,
                  "packet of " + std::to_string(packet.size()) + " bytes");
  }
  // A client of another protocol generation gets a clear answer, not a
  // violation, so that its player can be told to update.
  if (!peer.greeted && !packet.empty() && packet[0] != kProtocolVersion) {
    return refuse(peer, DisconnectCause::ProtocolVersion,
                  "server speaks protocol " + std::to_string(kProtocolVersion));
  }
  // The version byte has been compared before this point, because a packet of another protocol
  // generation might not decode and would then be reported as malformed.
  DecodeResult decoded = decode(packet, kMaxClientPacket);
  if (!decoded.message) {
    // State travels unreliably and may be mangled only by a broken or hostile
    // client, so malformed state is as much a breach as anything else.
    return refuse(peer, DisconnectCause::ProtocolViolation, "malformed message: " + decoded.error);
  }
  // The message lives in decoded until received returns, so handlers that take it by non-const
  // reference may move its contents out.
  Message& message = *decoded.message;
  if (!is_client_message(message)) {
    return refuse(peer, DisconnectCause::ProtocolViolation,
                  std::string("server message ") + message_name(message));
  }
  // The channel is fixed by the message type, the same rule by which send picks one, so a client
  // cannot choose another delivery mode for a message.
  if (channel_of(message) != channel) {
    return refuse(peer, DisconnectCause::ProtocolViolation,
                  std::string(message_name(message)) + " on the wrong channel");
  }
  handle(peer, message, now);
}

void RoomAuthority::handle(Peer& peer, Message& message, Clock::time_point) {
  if (!peer.greeted) {
    if (auto* hello = std::get_if<Hello>(&message)) return on_hello(peer, *hello);
    return refuse(peer, DisconnectCause::ProtocolViolation,
                  std::string(message_name(message)) + " before hello");
  }
  // A new message type counts as needing a room unless it is added to this list.
  const bool needs_room = !std::holds_alternative<Hello>(message) &&
                          !std::holds_alternative<JoinLobby>(message) &&
                          !std::holds_alternative<CreateRoom>(message) &&
                          !std::holds_alternative<JoinRoom>(message);
  if (needs_room && !peer.room) {
    if (std::holds_alternative<StateUpdate>(message)) {
      // NOTE: state overtakes the reliable leave on its own channel; a late
      // update after leaving is a race, not a breach.
      ++stats_.states_dropped;
      return;
    }
    return refuse(peer, DisconnectCause::ProtocolViolation,
                  std::string(message_name(message)) + " outside a room");
  }
  // Server messages were turned away in received, so the chain has branches for client messages
  // alone. A type without a branch would be ignored silently.
  std::visit(
      [&](auto& m) {
        using M = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<M, Hello>) {
          refuse(peer, DisconnectCause::ProtocolViolation, "second hello");
        } else if constexpr (std::is_same_v<M, JoinLobby>) {
          on_join_lobby(peer);
        } else if constexpr (std::is_same_v<M, CreateRoom>) {
          on_create(peer, m);
        } else if constexpr (std::is_same_v<M, JoinRoom>) {
          on_join(peer, m);
        } else if constexpr (std::is_same_v<M, LeaveRoom>) {
          on_leave(peer);
        } else if constexpr (std::is_same_v<M, SetProperties>) {
          on_set_properties(peer, m);
        } else if constexpr (std::is_same_v<M, SetOpen>) {
          on_set_flags(peer, m.open, std::nullopt);
        } else if constexpr (std::is_same_v<M, SetVisible>) {
          on_set_flags(peer, std::nullopt, m.visible);
        } else if constexpr (std::is_same_v<M, Instantiate>) {
          on_instantiate(peer, m);
        } else if constexpr (std::is_same_v<M, Destroy>) {
          on_destroy(peer, m);
        } else if constexpr (std::is_same_v<M, TransferOwnership>) {
          on_transfer(peer, m);
        } else if constexpr (std::is_same_v<M, CallRequest>) {
          on_call(peer, m);
        } else if constexpr (std::is_same_v<M, StateUpdate>) {
          on_state(peer, m);
        }
      },
      message);
}

void RoomAuthority::on_hello(Peer& peer, const Hello& m) {
  if (m.version != kProtocolVersion) {
    return refuse(peer, DisconnectCause::ProtocolVersion,
                  "the room service speaks protocol " + std::to_string(kProtocolVersion) + ", the game protocol " +
                      std::to_string(m.version));
  }
  // The limit is on this node's greeted players; connections that have not said hello and players
  // on other nodes do not count towards it.
  if (greeted_ >= config_.max_players) {
    return refuse(peer, DisconnectCause::ServerFull,
                  std::to_string(config_.max_players) + " players online");
  }
  peer.greeted = true;
  peer.nickname = m.nickname;
  ++greeted_;
  log(LogLevel::Debug, describe(peer) + " said hello");
  // Sent after greeted_ went up, so the count the newcomer sees includes itself.
  send(peer.id, Welcome{peer.id, static_cast<std::uint32_t>(online_total())});
}

void RoomAuthority::on_join_lobby(Peer& peer) {
  if (peer.room) {
    send(peer.id, Refused{"cannot join the lobby from inside a room"});
    return;
  }
  // Outlives a stay in a room: enter_room takes the peer out of lobby_ but leaves this set, and
  // leave_room uses it to send the list again.
  peer.wants_lobby = true;
  send_lobby(peer);
}

// Subscribes the peer to changes and sends the current list in full. With 250 rooms it gets
// messages of 100, 100 and 50; with exactly 100 it gets one, and with none just LobbyJoined.
void RoomAuthority::send_lobby(Peer& peer) {
  lobby_.insert(peer.id);
  send(peer.id, LobbyJoined{static_cast<std::uint32_t>(online_total())});
  RoomList chunk;
  auto add = [&](RoomInfo info) {
    // Recorded so that tick knows the name has been shown and announces its removal later. This
    // must come before info is moved into the chunk.
    listed_.insert(info.name);
    chunk.rooms.push_back(std::move(info));
    if (chunk.rooms.size() == kRoomsPerListMessage) {
      send(peer.id, chunk);
      chunk.rooms.clear();
    }
  };
  for (const auto& [name, room] : rooms_) {
    if (room->visible) add(info_of(*room));
  }
  // An own room takes precedence over a remote one of the same name, even when the own room is
  // hidden, in agreement with lobby_entry.
  for (const auto& [name, remote] : remote_) {
    if (!rooms_.contains(name)) add(remote.info);
  }
  if (!chunk.rooms.empty()) send(peer.id, chunk);
}

// Empty means that the lobby should not show the name. A hidden own room gives empty without
// falling back to a remote room of that name.
std::optional<RoomInfo> RoomAuthority::lobby_entry(const std::string& name) const {
  if (auto it = rooms_.find(name); it != rooms_.end()) {
    if (it->second->visible) return info_of(*it->second);
  } else if (auto r = remote_.find(name); r != remote_.end()) {
    return r->second.info;
  }
  return std::nullopt;
}

// Marks the differences before replacing the old set. The first loop finds rooms that went away or
// changed, the second those that are new: going from A and B to a changed B and C marks A and B,
// then C. Unchanged rooms are not announced again.
void RoomAuthority::set_remote_rooms(std::map<std::string, RemoteRoom> rooms) {
  for (const auto& [name, remote] : remote_) {
    auto it = rooms.find(name);
    if (it == rooms.end() || !(it->second == remote)) dirty_rooms_.insert(name);
  }
  for (const auto& [name, remote] : rooms) {
    if (!remote_.contains(name)) dirty_rooms_.insert(name);
  }
  remote_ = std::move(rooms);
}

std::vector<RoomInfo> RoomAuthority::listed_rooms() const {
  std::vector<RoomInfo> out;
  for (const auto& [name, room] : rooms_) {
    if (room->visible) out.push_back(info_of(*room));
  }
  return out;
}

RoomInfo RoomAuthority::info_of(const Room& room) const {
  RoomInfo info;
  info.name = room.name;
  info.player_count = static_cast<int>(room.players.size());
  info.max_players = room.max_players;
  info.is_open = room.open;
  info.is_visible = room.visible;
  // Just the properties named in lobby_keys reach the lobby; a key with no value in the room is
  // skipped.
  for (const std::string& key : room.lobby_keys) {
    if (auto it = room.properties.find(key); it != room.properties.end()) {
      info.custom_properties.insert(*it);
    }
  }
  return info;
}

// Checks everything before changing anything, so a refused request leaves no room behind. The
// creator then enters like any other player and gets Created followed by Joined.
void RoomAuthority::on_create(Peer& peer, CreateRoom& m) {
  auto fail = [&](RoomError code, const std::string& message) {
    log(LogLevel::Info, "create room " + quoted(m.name) + " refused for " + describe(peer) +
                            ": " + message);
    send(peer.id, CreateFailed{static_cast<std::uint16_t>(code), message});
  };
  if (peer.room) return fail(RoomError::AlreadyInRoom, "Already in a room");
  if (m.max_players < 1 || m.max_players > 2) {
    return fail(RoomError::InvalidOptions, "A room holds one or two players");
  }
  if (rooms_.contains(m.name) || remote_.contains(m.name)) {
    return fail(RoomError::NameTaken, "A room of this name exists");
  }
  if (rooms_.size() >= config_.max_rooms) return fail(RoomError::TooManyRooms, "Too many rooms");
  auto room = std::make_unique<Room>();
  room->name = m.name;
  room->max_players = m.max_players;
  room->properties = std::move(m.properties);
  room->lobby_keys = std::move(m.lobby_keys);
  // Taken before the pointer is moved into the map. The Room itself stays at its heap address,
  // which is why Peer::room can hold a plain pointer to it.
  Room& r = *room;
  rooms_.emplace(r.name, std::move(room));
  log(LogLevel::Debug, describe(peer) + " created room " + quoted(r.name));
  send(peer.id, Created{});
  enter_room(peer, r);
}

void RoomAuthority::on_join(Peer& peer, const JoinRoom& m) {
  auto fail = [&](RoomError code, const std::string& message) {
    log(LogLevel::Info, "join room " + quoted(m.name) + " refused for " + describe(peer) +
                            ": " + message);
    send(peer.id, JoinFailed{static_cast<std::uint16_t>(code), message});
  };
  if (peer.room) return fail(RoomError::AlreadyInRoom, "Already in a room");
  // Own rooms are looked up first; the remote set matters only when no own room has the name.
  auto it = rooms_.find(m.name);
  if (it == rooms_.end()) {
    if (auto r = remote_.find(m.name); r != remote_.end()) {
      // Held by another node: the client goes there. What the directory
      // already knows to fail, fails here without the trip.
      const RoomInfo& info = r->second.info;
      if (!info.is_open) return fail(RoomError::RoomClosed, "Room is closed");
      if (info.player_count >= info.max_players) return fail(RoomError::RoomFull, "Room is full");
      log(LogLevel::Debug, describe(peer) + " sent to " + r->second.host + ":" +
                               std::to_string(r->second.port) + " for room " + quoted(m.name));
      send(peer.id, Redirect{m.name, r->second.host, r->second.port});
      return;
    }
  }
  // A hidden room gets the same answer as a missing one, and gets it before the open and full
  // checks.
  if (it == rooms_.end() || !it->second->visible) {
    return fail(RoomError::RoomNotFound, "Room does not exist");
  }
  Room& room = *it->second;
  if (!room.open) return fail(RoomError::RoomClosed, "Room is closed");
  if (static_cast<int>(room.players.size()) >= room.max_players) {
    return fail(RoomError::RoomFull, "Room is full");
  }
  // Each entry uses up a block of view ids, even when the same player comes back, so a long-lived
  // room can run out of them.
  if (room.next_block > kMaxViewBlock) return fail(RoomError::RoomFull, "Room is worn out");
  enter_room(peer, room);
}

// Callers have checked that the peer is in no room and that there is space. The peer joins the
// player list before the snapshot is built, so Joined names the newcomer too, and front() is valid
// even in a new room, where the creator becomes master.
void RoomAuthority::enter_room(Peer& peer, Room& room) {
  lobby_.erase(peer.id);
  peer.room = &room;
  peer.objects = 0;
  // Blocks are handed out upwards from 1 and not reused within a room: the first entrant gets
  // block 1, the second block 2, and a player who returns gets block 3. New ids therefore cannot
  // collide with those of an earlier stay.
  peer.view_base = static_cast<ViewId>(room.next_block++) * kViewIdsPerPlayer;
  room.players.push_back(peer.id);
  dirty_rooms_.insert(room.name);

  Joined joined;
  joined.name = room.name;
  joined.max_players = static_cast<std::uint8_t>(room.max_players);
  joined.open = room.open;
  joined.visible = room.visible;
  joined.master = room.players.front();
  joined.view_base = peer.view_base;
  joined.properties = room.properties;
  joined.lobby_keys = room.lobby_keys;
  // The lookup with at() relies on forget taking a peer out of its room before erasing the record.
  for (PeerId member : room.players) joined.players.push_back({member, peers_.at(member).nickname});
  for (const auto& [id, o] : room.objects) {
    joined.objects.push_back(
        {o.view_id, o.owner, o.creator, o.epoch, o.template_name, o.position, o.rotation});
  }
  send(peer.id, joined);
  send_room(room, PlayerEntered{{peer.id, peer.nickname}}, peer.id);
}

void RoomAuthority::on_leave(Peer& peer) { leave_room(peer, true); }

// Needs peer.room to be set. With answer false, as from forget, the departing peer is sent
// nothing.
void RoomAuthority::leave_room(Peer& peer, bool answer) {
  Room& room = *peer.room;
  peer.room = nullptr;
  // Removed first, so the notices below skip the departing peer and front() already names the new
  // master.
  std::erase(room.players, peer.id);

  std::vector<Message> notices;
  for (auto it = room.objects.begin(); it != room.objects.end();) {
    Object& o = it->second;
    // Creation decides, not ownership. If player 7 leaves, an object 7 created goes even if 9 owns
    // it now, while one that 9 created and 7 owned returns to 9. That creator must still be
    // present, since its own leaving would have removed the object.
    if (!is_scene_view(o.view_id) && o.creator == peer.id) {
      notices.push_back(ObjectDestroyed{o.view_id});
      it = room.objects.erase(it);
      continue;
    }
    if (o.owner == peer.id) {
      // Scene objects fall back to the scene, objects to their creator.
      o.owner = is_scene_view(o.view_id) ? 0 : o.creator;
      ++o.epoch;
      // The next controller numbers its updates afresh, so the old sequence must not be compared
      // with them.
      o.has_state = false;
      notices.push_back(OwnershipChanged{o.view_id, o.owner, o.epoch});
    }
    ++it;
  }
  if (room.players.empty()) {
    dirty_rooms_.insert(room.name);
    log(LogLevel::Debug, "room " + quoted(room.name) + " closed");
    const std::string name = room.name;  // the key must outlive the room it names
    // Destroys the room, so the room reference must not be used after this. It also has to happen
    // before send_lobby, or the departing peer would be shown the closed room.
    rooms_.erase(name);
  } else {
    for (const Message& m : notices) send_room(room, m);
    send_room(room, PlayerLeft{peer.id, room.players.front()});
    dirty_rooms_.insert(room.name);
  }
  if (answer) {
    send(peer.id, Left{});
    if (peer.wants_lobby) send_lobby(peer);
  }
}

// Applies the whole update or none of it. Only new keys count towards the limit: if that were 20
// and the room held 19, an update with one existing and one new key would pass, and one with two
// new keys would be refused.
void RoomAuthority::on_set_properties(Peer& peer, const SetProperties& m) {
  Room& room = *peer.room;
  std::size_t added = 0;
  for (const auto& [key, value] : m.properties) added += room.properties.contains(key) ? 0 : 1;
  if (room.properties.size() + added > kMaxProperties) {
    send(peer.id, Refused{"a room holds at most " + std::to_string(kMaxProperties) +
                          " properties"});
    return;
  }
  bool listed_changed = false;
  for (const auto& [key, value] : m.properties) {
    room.properties[key] = value;
    listed_changed |= std::find(room.lobby_keys.begin(), room.lobby_keys.end(), key) !=
                      room.lobby_keys.end();
  }
  // Properties outside lobby_keys are not shown in the lobby, so changing them causes no list
  // message.
  if (listed_changed) dirty_rooms_.insert(room.name);
  send_room(room, PropertiesChanged{m.properties});
}

// An empty optional leaves that flag as it is. The notice carries both flags in either case, and
// hiding a room makes the next tick take it off the list.
void RoomAuthority::on_set_flags(Peer& peer, std::optional<bool> open,
                                 std::optional<bool> visible) {
  Room& room = *peer.room;
  if (open) room.open = *open;
  if (visible) room.visible = *visible;
  dirty_rooms_.insert(room.name);
  send_room(room, FlagsChanged{room.open, room.visible});
}

// Owner 0 means that nobody owns the object; the master, the longest-present player, then controls
// it.
bool RoomAuthority::controls(const Room& room, const Object& object, PlayerId player) const {
  if (object.owner == player) return true;
  return object.owner == 0 && !room.players.empty() && room.players.front() == player;
}

void RoomAuthority::on_instantiate(Peer& peer, const Instantiate& m) {
  Room& room = *peer.room;
  // The half-open range is the block assigned in enter_room. Since blocks do not overlap, two
  // players cannot pick the same id.
  if (m.view_id < peer.view_base || m.view_id >= peer.view_base + kViewIdsPerPlayer) {
    return refuse(peer, DisconnectCause::ProtocolViolation,
                  "view id " + std::to_string(m.view_id) + " outside its own block");
  }
  if (room.objects.contains(m.view_id)) {
    return refuse(peer, DisconnectCause::ProtocolViolation,
                  "view id " + std::to_string(m.view_id) + " already in use");
  }
  if (peer.objects >= kMaxObjectsPerPlayer) {
    return refuse(peer, DisconnectCause::ProtocolViolation,
                  "more than " + std::to_string(kMaxObjectsPerPlayer) + " objects");
  }
  if (!is_allowed_template(m.template_name)) {
    return refuse(peer, DisconnectCause::ProtocolViolation,
                  "template not allowed: " + m.template_name);
  }
  // The index operator inserts a record, so it has to follow all the checks. The epoch starts at
  // 0, the value sent in ObjectCreated.
  Object& o = room.objects[m.view_id];
  o.view_id = m.view_id;
  o.owner = peer.id;
  o.creator = peer.id;
  o.template_name = m.template_name;
  o.position = m.position;
  o.rotation = m.rotation;
  ++peer.objects;
  send_room(room,
            ObjectCreated{{o.view_id, o.owner, o.creator, 0, o.template_name, o.position,
                           o.rotation}},
            peer.id);
}

void RoomAuthority::on_destroy(Peer& peer, const Destroy& m) {
  Room& room = *peer.room;
  if (is_scene_view(m.view_id)) {
    return refuse(peer, DisconnectCause::ProtocolViolation, "destroy of a scene object");
  }
  auto it = room.objects.find(m.view_id);
  // NOTE: an object can vanish with its leaving creator while its owner's
  // destroy is on the way; that is a race, not a breach.
  if (it == room.objects.end()) return;
  if (it->second.owner != peer.id) {
    return refuse(peer, DisconnectCause::ProtocolViolation,
                  "destroy of view " + std::to_string(m.view_id) + " it does not own");
  }
  // The count belongs to the creator, who may not be the one destroying: if 7 created the object
  // and 9 owns it, 9's destroy lowers 7's count. This reads the record, so it precedes the erase.
  if (auto creator = peers_.find(it->second.creator); creator != peers_.end()) --creator->second.objects;
  room.objects.erase(it);
  send_room(room, ObjectDestroyed{m.view_id}, peer.id);
}

void RoomAuthority::on_transfer(Peer& peer, const TransferOwnership& m) {
  Room& room = *peer.room;
  Object* object = nullptr;
  if (auto it = room.objects.find(m.view_id); it != room.objects.end()) {
    object = &it->second;
  } else if (is_scene_view(m.view_id)) {
    // Scene objects have no record until somebody sends state for them or transfers them. A fresh
    // one has owner 0 and epoch 0, so controls grants it to the master.
    object = &room.objects[m.view_id];
    object->view_id = m.view_id;
  } else {
    return;  // gone with its creator; see on_destroy
  }
  if (!controls(room, *object, peer.id)) {
    if (object->owner == 0 && object->epoch == 0) room.objects.erase(m.view_id);
    return refuse(peer, DisconnectCause::ProtocolViolation,
                  "transfer of view " + std::to_string(m.view_id) + " it does not own");
  }
  if (std::find(room.players.begin(), room.players.end(), m.new_owner) == room.players.end()) {
    send(peer.id, Refused{"player " + std::to_string(m.new_owner) + " is not in the room"});
    return;
  }
  object->owner = m.new_owner;
  // Raised even when the new owner is the old one. The notice goes to the whole room, the sender
  // included, because the new owner must put this epoch in its updates for on_state to accept
  // them.
  ++object->epoch;
  object->has_state = false;
  send_room(room, OwnershipChanged{object->view_id, object->owner, object->epoch});
}

// Relays a call whose method and argument types are on the allowlist. The check needs no
// ownership, just that the object exists or is a scene object, which may have no record yet.
void RoomAuthority::on_call(Peer& peer, CallRequest& m) {
  Room& room = *peer.room;
  if (!method_signature(m.method)) {
    return refuse(peer, DisconnectCause::ProtocolViolation, "method not allowed: " + m.method);
  }
  if (!matches_signature(m.method, m.args)) {
    return refuse(peer, DisconnectCause::ProtocolViolation,
                  "wrong arguments for " + m.method);
  }
  if (!is_scene_view(m.view_id) && !room.objects.contains(m.view_id)) return;  // see on_destroy
  // The sender's id comes from the connection, not from the message. Method and arguments are
  // moved out here, so m must not be read for them afterwards.
  CallEvent event{m.view_id, peer.id, std::move(m.method), std::move(m.args)};
  switch (m.target) {
    case RpcTarget::All:
      send_room(room, event);
      // Counts deliveries, not requests: in a room of two, a call to All adds 2 and one to Others
      // adds 1.
      stats_.calls_relayed += room.players.size();
      break;
    case RpcTarget::Others:
      send_room(room, event, peer.id);
      stats_.calls_relayed += room.players.size() - 1;
      break;
    case RpcTarget::Player:
      // A player who has just left is a race; a player who never was here is
      // not worth a refusal either, as nobody else sees the call.
      if (std::find(room.players.begin(), room.players.end(), m.target_player) !=
          room.players.end()) {
        send(m.target_player, event);
        ++stats_.calls_relayed;
      }
      break;
  }
}

void RoomAuthority::on_state(Peer& peer, const StateUpdate& m) {
  Room& room = *peer.room;
  auto it = room.objects.find(m.view_id);
  // The record is created on the master's first update. That update must carry epoch 0, since a
  // new record starts there.
  if (it == room.objects.end()) {
    // A scene object that nobody took over yet is controlled by the master.
    if (!is_scene_view(m.view_id) || room.players.front() != peer.id || m.epoch != 0) {
      ++stats_.states_dropped;
      return;
    }
    it = room.objects.emplace(m.view_id, Object{}).first;
    it->second.view_id = m.view_id;
  }
  // With epoch 3 and last sequence 41, an update with epoch 3 and sequence 42 passes, while
  // sequence 41 is a repeat and epoch 2 is from before a transfer, whatever its sequence. After
  // the next transfer the epoch is 4 and has_state is false, so the new owner may begin at any
  // sequence.
  Object& o = it->second;
  // NOTE: the old owner's updates may still be under way after a transfer;
  // the epoch tells them apart from the new owner's.
  if (!controls(room, o, peer.id) || m.epoch != o.epoch ||
      (o.has_state && m.sequence <= o.last_sequence)) {
    ++stats_.states_dropped;
    return;
  }
  o.has_state = true;
  o.last_sequence = m.sequence;
  // Kept so that enter_room can give a later entrant the current pose instead of the one at
  // creation.
  o.position = m.position;
  o.rotation = m.rotation;
  send_room(room, m, peer.id);
  stats_.states_relayed += room.players.size() - 1;
}

void RoomAuthority::tick(Clock::time_point now) {
  // Walking every peer for late hellos is not worth doing on every batch.
  if (now - hellos_checked_at_ >= kHelloCheckInterval) {
    hellos_checked_at_ = now;
    // Collected first, because refuse erases from peers_ and would invalidate the iterator of the
    // loop.
    std::vector<PeerId> late;
    for (const auto& [id, peer] : peers_) {
      if (!peer.greeted && now - peer.connected_at > config_.hello_timeout) late.push_back(id);
    }
    for (PeerId id : late) {
      refuse(peers_.at(id), DisconnectCause::HelloTimeout,
             "no hello within " + std::to_string(config_.hello_timeout.count()) + " ms");
    }
  }

  if (!dirty_rooms_.empty()) {
    RoomList changes;
    // The set merges repeated changes, so a room that changed five times since the last tick is
    // sent once, in its present state.
    for (const std::string& name : dirty_rooms_) {
      if (auto entry = lobby_entry(name)) {
        changes.rooms.push_back(std::move(*entry));
        listed_.insert(name);
      } else if (listed_.erase(name) > 0) {
        RoomInfo gone;
        // A hidden room still exists, so its full entry is sent with the removal; for a closed one
        // the name is all that is left.
        if (auto it = rooms_.find(name); it != rooms_.end()) {
          gone = info_of(*it->second);
        } else {
          gone.name = name;
        }
        gone.removed_from_list = true;
        changes.rooms.push_back(std::move(gone));
      }
    }
    dirty_rooms_.clear();
    for (std::size_t start = 0; start < changes.rooms.size(); start += kRoomsPerListMessage) {
      RoomList chunk;
      const std::size_t end = std::min(changes.rooms.size(), start + kRoomsPerListMessage);
      chunk.rooms.assign(changes.rooms.begin() + static_cast<std::ptrdiff_t>(start),
                         changes.rooms.begin() + static_cast<std::ptrdiff_t>(end));
      const auto bytes = encode(chunk);
      for (PeerId id : lobby_) out_.send(id, Channel::Reliable, bytes);
    }
  }

  // Compares with the last count sent, at most once per interval: going from 10 to 12 and back to
  // 10 within a second sends nothing. Peers outside the lobby are not told; they get the present
  // count from send_lobby when they enter it.
  if (online_total() != online_sent_ && now - online_sent_at_ >= kOnlineInterval) {
    online_sent_ = online_total();
    online_sent_at_ = now;
    const auto bytes = encode(PlayersOnline{static_cast<std::uint32_t>(online_sent_)});
    for (PeerId id : lobby_) out_.send(id, Channel::Reliable, bytes);
  }
}

void RoomAuthority::shutdown() {
  const auto bytes = encode(Disconnect{static_cast<std::uint16_t>(DisconnectCause::ServerShutdown),
                                       "server shutting down"});
  // Copied because forget erases from peers_ during the loop. Each forget also leaves the peer's
  // room, so members closed later may still hear of the departure before their own goodbye.
  std::vector<PeerId> ids;
  for (const auto& [id, peer] : peers_) ids.push_back(id);
  for (PeerId id : ids) {
    out_.send(id, Channel::Reliable, bytes);
    forget(id);
    out_.close(id, DisconnectCause::ServerShutdown);
  }
}

}  // namespace kv::net
