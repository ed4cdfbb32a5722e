/*
 * Runs the game's side of a room session over one link at a time. The game's requests pass a state
 * check, go through send() to be encoded and leave by the transport; poll() drains the transport,
 * decodes each packet and gives it to handle(), which updates the session before telling the
 * listener. Refused requests and links that could not start are queued and told by a later poll(),
 * so the game has to keep calling it. connect() comes first, and room requests wait until the
 * server's Welcome makes the state Connected. A redirect swaps the link underneath while hop_
 * hides the move from the game.
 */
#include "engine/enet_room_client.h"

#include <algorithm>

#include <enet/enet.h>

#include "net/allowlist.h"
#include "net/enet_support.h"

namespace kv {
namespace {

using Clock = std::chrono::steady_clock;

// How long a goodbye may wait for its acknowledgement before the link is cut.
constexpr auto kGoodbyeGrace = std::chrono::milliseconds(500);

// One ENet link, used once. peer_ doubles as the sign that the link is alive: it is nulled
// wherever the end of the link is noted, so pump() reports Closed at most once and then stays
// silent.
class EnetTransport final : public EnetRoomClient::Transport {
 public:
  explicit EnetTransport(std::optional<net::FaultInjector::Settings> faults) : fault_settings_(std::move(faults)) {}
  ~EnetTransport() override {
    // The injector was built on host_, so it has to go before the host is destroyed below.
    faults_.reset();
    // Dropped without a goodbye round trip: tell the server at once, unreliably,
    // rather than leave it to time the peer out.
    if (peer_ && peer_->state != ENET_PEER_STATE_DISCONNECTED) {
      enet_peer_disconnect_now(peer_, static_cast<enet_uint32>(DisconnectCause::ClientRequest));
    }
    // The peer lives inside the host, so this frees it too.
    if (host_) enet_host_destroy(host_);
  }

  // Only starts the connection; success shows up later as a Connected event from pump(). On
  // failure, whatever was already created is left to the destructor.
  bool open(const RoomClientSettings& settings, std::string& error) override {
    if (!library_.ok()) {
      error = "cannot initialise ENet";
      return false;
    }
    ENetAddress address{};
    if (!net::resolve({settings.host, settings.port}, address)) {
      error = "cannot resolve " + settings.host;
      return false;
    }
    // No address means a host that accepts no incoming connections. It has room for one peer, and
    // the two zeros mean no bandwidth limits.
    host_ = enet_host_create(nullptr, 1, net::kChannelCount, 0, 0);
    if (!host_) {
      error = "cannot open a socket";
      return false;
    }
    // ENet refuses anything larger before it is assembled, so an oversized packet does not get as
    // far as the decoder.
    host_->maximumPacketSize = net::kMaxServerPacket;
    if (fault_settings_) faults_ = std::make_unique<net::FaultInjector>(host_, *fault_settings_);
    peer_ = enet_host_connect(host_, &address, net::kChannelCount, 0);
    if (!peer_) {
      error = "cannot start a connection";
      return false;
    }
    const auto timeout = static_cast<enet_uint32>(settings.timeout.count());
    // With minimum and maximum equal, the peer is dropped once a reliable packet has gone
    // unacknowledged for that long, whatever the retry limit (0 keeps ENet's default). A timeout
    // of zero would likewise select ENet's own defaults.
    enet_peer_timeout(peer_, 0, timeout, timeout);
    // Sends the connection request now instead of at the first pump().
    enet_host_flush(host_);
    return true;
  }

  // Drops the bytes silently unless the peer is fully connected. After close() the peer has left
  // that state, so nothing can be queued behind the goodbye.
  void send(net::Channel channel, std::vector<std::uint8_t> bytes) override {
    if (!peer_ || peer_->state != ENET_PEER_STATE_CONNECTED) return;
    // Unsequenced packets may arrive in any order and ENet does not sort them, which is why state
    // updates carry an epoch and a sequence of their own.
    const enet_uint32 flags = channel == net::Channel::Reliable ? ENET_PACKET_FLAG_RELIABLE
                                                                : ENET_PACKET_FLAG_UNSEQUENCED;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
    // ENet takes over the packet only when the send succeeds; after a failure it is still ours to
    // free.
    if (packet && enet_peer_send(peer_, static_cast<enet_uint8>(channel), packet) != 0) {
      enet_packet_destroy(packet);
    }
    // NOTE: the main loop polls once per frame; without this a call made
    // during the frame would wait for the next poll to leave.
    enet_host_flush(host_);
  }

  // A connected peer gets a goodbye and pump() waits for the answer. Any other peer has nobody to
  // say goodbye to and is reset at once, as when the game disconnects while still connecting. A
  // second close() during the goodbye also takes that path and ends the wait.
  void close(DisconnectCause cause) override {
    if (!peer_) return;
    if (peer_->state == ENET_PEER_STATE_CONNECTED) {
      // The "later" form lets packets already queued go out before the goodbye.
      enet_peer_disconnect_later(peer_, static_cast<enet_uint32>(cause));
      enet_host_flush(host_);
      goodbye_deadline_ = Clock::now() + kGoodbyeGrace;
    } else {
      enet_peer_reset(peer_);
      peer_ = nullptr;
      // ENet raises no event for a peer that was reset, so pump() has to make up the Closed event
      // itself.
      closed_pending_ = true;
    }
  }

  // Never waits: the zero timeout takes what has arrived and returns. The events are only
  // collected here, so no listener callback can destroy the transport while ENet is being
  // serviced.
  void pump(std::vector<Event>& out) override {
    if (closed_pending_) {
      closed_pending_ = false;
      out.push_back({Event::Kind::Closed, net::Channel::Reliable, {}, 0});
      return;
    }
    if (!host_ || !peer_) return;
    ENetEvent event;
    // peer_ is tested again on each round because a disconnect event clears it.
    while (peer_ && enet_host_service(host_, &event, 0) > 0) {
      switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT:
          out.push_back({Event::Kind::Connected, net::Channel::Reliable, {}, 0});
          break;
        case ENET_EVENT_TYPE_RECEIVE:
          // The bytes are copied because the packet is destroyed right after.
          out.push_back({Event::Kind::Received, static_cast<net::Channel>(event.channelID),
                         {event.packet->data, event.packet->data + event.packet->dataLength},
                         0});
          enet_packet_destroy(event.packet);
          break;
        case ENET_EVENT_TYPE_DISCONNECT:
          out.push_back({Event::Kind::Closed, net::Channel::Reliable, {}, event.data});
          peer_ = nullptr;
          break;
        case ENET_EVENT_TYPE_NONE: break;
      }
    }
    // The far end did not confirm the goodbye in time. If close() ran at 0 ms, the first pump()
    // from 500 ms on gives up and reports Closed with no cause.
    if (peer_ && goodbye_deadline_ && Clock::now() >= *goodbye_deadline_) {
      enet_peer_reset(peer_);
      peer_ = nullptr;
      out.push_back({Event::Kind::Closed, net::Channel::Reliable, {}, 0});
    }
  }

  _ENetHost* native_host() override { return host_; }

 private:
  // Members are destroyed after the destructor's body has run, so the library outlives the host.
  net::EnetLibrary library_;
  std::optional<net::FaultInjector::Settings> fault_settings_;
  std::unique_ptr<net::FaultInjector> faults_;
  ENetHost* host_ = nullptr;
  ENetPeer* peer_ = nullptr;
  // Set only when close() finds a connected peer; empty means that no goodbye is under way.
  std::optional<Clock::time_point> goodbye_deadline_;
  bool closed_pending_ = false;
};

}  // namespace

// Fills in only the host and port; the other settings keep their defaults. Text that does not
// parse gives nullopt.
std::optional<RoomClientSettings> RoomClientSettings::parse(std::string_view host_port) {
  auto hp = net::parse_host_port(host_port);
  if (!hp) return std::nullopt;
  RoomClientSettings settings;
  settings.host = hp->host;
  settings.port = hp->port;
  return settings;
}

// The factory reads faults_ each time it is called, not once here, so set_faults() affects the
// next link opened. Capturing this holds because the client cannot be copied.
EnetRoomClient::EnetRoomClient()
    : EnetRoomClient([this] { return std::make_unique<EnetTransport>(faults_); }) {}

EnetRoomClient::EnetRoomClient(TransportFactory factory) : factory_(std::move(factory)) {}

EnetRoomClient::~EnetRoomClient() = default;

// Returns false so that callers can refuse and return in one statement. The error is queued rather
// than told here, which keeps the listener from being called in the middle of the game's own
// request.
bool EnetRoomClient::refuse(const std::string& why) {
  deferred_errors_.push_back(why);
  return false;
}

// Fails in two ways: a call that is not allowed now is told through on_error, a link that cannot
// be opened through on_disconnected, both at a later poll(). True means only that the attempt has
// begun.
bool EnetRoomClient::connect(const std::string& nickname, const RoomClientSettings& settings) {
  // Only a close the game asked for may be cut short. When the client is closing for another
  // reason, connecting is refused until that end has been reported.
  if (state_ == State::Closing && disconnect_requested_) {
    // Reconnecting right after a disconnect: the old goodbye need not finish.
    transport_.reset();
    state_ = State::Disconnected;
    reset_session();
    // The transport that would have reported the end of the old session is gone, so the news is
    // queued for the next poll().
    pending_disconnect_ = {DisconnectCause::ClientRequest,
                           std::string(to_string(DisconnectCause::ClientRequest))};
  }
  if (state_ != State::Disconnected) return refuse("already connected or connecting");
  // The limit counts bytes, so a name with non-ASCII letters reaches it with fewer characters.
  if (nickname.empty() || nickname.size() > net::kMaxNameBytes || !net::is_valid_utf8(nickname)) {
    return refuse("the nickname must be 1 to 64 bytes of UTF-8");
  }
  reset_session();
  settings_ = settings;
  // The id stays 0, meaning no player yet, until the Welcome assigns one.
  local_ = {0, nickname};
  transport_ = factory_();
  // Counted even if open() fails, since the old link is gone either way.
  ++links_opened_;
  std::string error;
  if (!transport_->open(settings, error)) {
    transport_.reset();
    // Told like a connection that timed out, so the game has one path for both.
    pending_disconnect_ = {DisconnectCause::ConnectFailed,
                           "cannot connect to " + settings.host + ":" +
                               std::to_string(settings.port) + ": " + error};
    return false;
  }
  state_ = State::Connecting;
  // One deadline covers both the connection and the wait for the Welcome; reaching Greeting does
  // not extend it.
  connect_deadline_ = Clock::now() + settings.connect_timeout;
  cause_ = DisconnectCause::None;
  cause_detail_.clear();
  disconnect_requested_ = false;
  return true;
}

// Only begins the end: on_disconnected follows once poll() sees the Closed event. Does nothing
// when already disconnected or closing.
void EnetRoomClient::disconnect() {
  if (state_ == State::Disconnected || state_ == State::Closing) return;
  // Without a hop, is_connected() turns false at once and closed() does not report a failed join
  // on top of the disconnect.
  hop_.reset();
  disconnect_requested_ = true;
  state_ = State::Closing;
  transport_->close(DisconnectCause::ClientRequest);
}

// Forgets what belongs to one session but keeps the nickname. hop_ is left alone because closed()
// still looks at it after this call.
void EnetRoomClient::reset_session() {
  local_.id = 0;
  players_online_ = 0;
  in_lobby_ = false;
  lobby_rooms_.clear();
  room_request_pending_ = false;
  leave_pending_ = false;
  room_.reset();
  view_base_ = next_view_ = 0;
  views_.clear();
}

// True means the message was valid and handed to the transport, not that it arrived. An empty
// encoding is how an invalid message shows itself.
bool EnetRoomClient::send(const net::Message& message) {
  auto bytes = net::encode(message);
  if (bytes.empty()) return refuse(std::string("invalid ") + net::message_name(message));
  if (bytes.size() > net::kMaxClientPacket) {
    return refuse(std::string(net::message_name(message)) + " is larger than 4 KiB");
  }
  transport_->send(net::channel_of(message), std::move(bytes));
  return true;
}

// Order matters here: queued news first, since it may exist without a transport, then the
// connection deadline, then incoming events, and outgoing transforms last.
void EnetRoomClient::poll() {
  if (!deferred_errors_.empty()) {
    // Emptied before the callbacks run: a listener that makes another refused call adds to the
    // fresh list, which waits for the next poll().
    auto errors = std::move(deferred_errors_);
    deferred_errors_.clear();
    for (const std::string& e : errors) emit([&](RoomListener& l) { l.on_error(e); });
  }
  if (pending_disconnect_) {
    // Taken out first, because the listener may call connect() and queue a new disconnect here.
    const auto pending = std::move(*pending_disconnect_);
    pending_disconnect_.reset();
    emit([&](RoomListener& l) { l.on_disconnected(pending.first, pending.second); });
  }
  if (!transport_) return;

  if ((state_ == State::Connecting || state_ == State::Greeting) &&
      Clock::now() >= connect_deadline_) {
    // Recorded now because closed() prefers this cause over its own deductions. If the link never
    // came up, the pump() below reports Closed in this same poll.
    cause_ = DisconnectCause::ConnectFailed;
    cause_detail_ = "no answer from " + settings_.host + ":" + std::to_string(settings_.port);
    state_ = State::Closing;
    transport_->close(DisconnectCause::ClientRequest);
  }

  std::vector<Transport::Event> events;
  transport_->pump(events);
  // A callback may connect anew; the rest of the batch belongs to the old link.
  const std::uint64_t link = links_opened_;
  for (Transport::Event& event : events) {
    if (links_opened_ != link || !transport_) return;
    switch (event.kind) {
      case Transport::Event::Kind::Connected:
        if (state_ == State::Connecting) {
          state_ = State::Greeting;
          // The server answers the Hello with a Welcome; until then no request is let through.
          send(net::Hello{net::kProtocolVersion, local_.nickname});
        }
        break;
      case Transport::Event::Kind::Received: {
        if (state_ == State::Closing) break;  // nothing more is delivered once closing
        auto decoded = net::decode(event.bytes, net::kMaxServerPacket);
        // StateUpdate travels both ways, so it is accepted here even when it counts as a client
        // message.
        const bool from_server =
            decoded.message && (!net::is_client_message(*decoded.message) ||
                                std::holds_alternative<net::StateUpdate>(*decoded.message));
        // The first byte is the protocol version, and it is looked at only once decoding has
        // failed. An empty packet has no such byte and falls through to the violation below.
        if (!decoded.message && !event.bytes.empty() && event.bytes[0] != net::kProtocolVersion) {
          // Its goodbye, most likely; either way the two cannot talk.
          cause_ = DisconnectCause::ProtocolVersion;
          cause_detail_ = "the room service speaks protocol " + std::to_string(event.bytes[0]) +
                          ", this game protocol " + std::to_string(net::kProtocolVersion);
          state_ = State::Closing;
          transport_->close(DisconnectCause::ProtocolVersion);
          break;
        }
        if (!from_server) {
          // A server that speaks nonsense cannot be trusted with the session.
          cause_ = DisconnectCause::ProtocolViolation;
          cause_detail_ = "bad message from the server: " +
                          (decoded.message ? std::string("client message") : decoded.error);
          state_ = State::Closing;
          transport_->close(DisconnectCause::ProtocolViolation);
          break;
        }
        handle(*decoded.message);
        break;
      }
      case Transport::Event::Kind::Closed:
        closed(event.data);
        return;  // the transport is gone; later events belong to nothing
    }
  }
  // The last callback may have dropped or replaced the link, and so does a redirect followed in
  // handle().
  if (links_opened_ != link || !transport_) return;
  // Comes after the incoming events, so an ownership change in this batch already stops transforms
  // for that object.
  if (state_ == State::Connected) flush_transforms(Clock::now());
}

// Picks the cause in order: one recorded earlier, the game's own request, a link that never came
// up, the far end's number if it is known, else a timeout. A Connected session that closes with
// data 0 is therefore a Timeout.
void EnetRoomClient::closed(std::uint32_t data) {
  const State was = state_;
  DisconnectCause cause = cause_;
  // Copied because a callback below may connect again, which clears the members.
  std::string detail = cause_detail_;
  if (cause == DisconnectCause::None) {
    if (disconnect_requested_) {
      cause = DisconnectCause::ClientRequest;
    } else if (was == State::Connecting) {
      cause = DisconnectCause::ConnectFailed;
    } else if (data != 0 && data <= kLastDisconnectCause) {
      cause = static_cast<DisconnectCause>(data);
    } else {
      cause = DisconnectCause::Timeout;
    }
  }
  if (detail.empty()) detail = std::string(to_string(cause));
  // Everything is reset before the listener hears of it, so it may call connect() from
  // on_disconnected.
  state_ = State::Disconnected;
  transport_.reset();
  reset_session();
  // The link was lost in the middle of a redirect: the game is still waiting for its join, so that
  // is answered before the disconnect.
  if (hop_) {
    hop_.reset();
    emit([&](RoomListener& l) {
      l.on_join_room_failed(static_cast<int>(RoomError::RoomNotFound), "the room's server cannot be reached");
    });
  }
  emit([&](RoomListener& l) { l.on_disconnected(cause, detail); });
}

// Applies one server message. Session state is changed before the listener is called, so a
// callback that queries the client sees the new state. Messages that do not fit the current state
// are mostly dropped without an error.
void EnetRoomClient::handle(net::Message& message) {
  using namespace net;
  std::visit(
      [&](auto& m) {
        using M = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<M, Welcome>) {
          if (state_ != State::Greeting) return;
          local_.id = m.player_id;
          players_online_ = static_cast<int>(m.players_online);
          state_ = State::Connected;
          if (hop_) {
            // Connected all along as far as the game knows: straight on to the room.
            if (hop_->lobby) send(JoinLobby{});
            // hop_ stays set until the join is answered, which keeps on_connected and
            // on_joined_lobby from being told a second time.
            if (send(JoinRoom{hop_->room})) room_request_pending_ = true;
            return;
          }
          emit([](RoomListener& l) { l.on_connected(); });
        } else if constexpr (std::is_same_v<M, PlayersOnline>) {
          players_online_ = static_cast<int>(m.count);
        } else if constexpr (std::is_same_v<M, LobbyJoined>) {
          in_lobby_ = true;
          lobby_rooms_.clear();
          players_online_ = static_cast<int>(m.players_online);
          if (!hop_) emit([](RoomListener& l) { l.on_joined_lobby(); });
        } else if constexpr (std::is_same_v<M, RoomList>) {
          // The message holds changes, not the whole list: removed rooms are erased, others added
          // or overwritten. The listener gets just the changes; room_list() gives the merged
          // result.
          for (const RoomInfo& info : m.rooms) {
            if (info.removed_from_list) lobby_rooms_.erase(info.name);
            else lobby_rooms_[info.name] = info;
          }
          emit([&](RoomListener& l) { l.on_room_list_update(m.rooms); });
        } else if constexpr (std::is_same_v<M, Created>) {
          // The request stays pending here; the Joined message is what ends it.
          emit([](RoomListener& l) { l.on_created_room(); });
        } else if constexpr (std::is_same_v<M, CreateFailed>) {
          room_request_pending_ = false;
          emit([&](RoomListener& l) { l.on_create_room_failed(m.code, m.message); });
        } else if constexpr (std::is_same_v<M, JoinFailed>) {
          room_request_pending_ = false;
          hop_.reset();
          emit([&](RoomListener& l) { l.on_join_room_failed(m.code, m.message); });
        } else if constexpr (std::is_same_v<M, Redirect>) {
          // A redirect makes sense only as the answer to an outstanding request.
          if (!room_request_pending_ || room_) return;
          if (hop_) {
            // Sent on again: the directory is behind. One hop is all a join gets.
            hop_.reset();
            room_request_pending_ = false;
            emit([](RoomListener& l) {
              l.on_join_room_failed(static_cast<int>(RoomError::RoomNotFound), "Room does not exist");
            });
            return;
          }
          follow(m);
        } else if constexpr (std::is_same_v<M, Joined>) {
          room_request_pending_ = false;
          hop_.reset();
          in_lobby_ = false;
          CurrentRoom room;
          room.name = m.name;
          room.max_players = m.max_players;
          room.is_open = m.open;
          room.is_visible = m.visible;
          room.master = m.master;
          room.custom_properties = m.properties;
          room.lobby_properties = m.lobby_keys;
          room.players = m.players;
          room_ = std::move(room);
          // New objects take their ids from here upwards; see instantiate().
          view_base_ = m.view_base;
          next_view_ = m.view_base;
          views_.clear();
          // All views are stored before the first callback, so on_joined_room can already look up
          // every object. has_state stays false, so the first update for each is accepted whatever
          // its numbers.
          for (const ObjectRecord& o : m.objects) {
            View& v = views_[o.view_id];
            v.object = {o.view_id, o.owner, o.creator, o.template_name, o.position, o.rotation};
            v.epoch = o.epoch;
            v.state_epoch = o.epoch;
          }
          emit([](RoomListener& l) { l.on_joined_room(); });
          // Walks the message rather than views_, which the callbacks may change. Scene objects
          // get no creation news.
          for (const ObjectRecord& o : m.objects) {
            if (is_scene_view(o.view_id)) continue;
            const View* v = view(o.view_id);
            if (!v) continue;  // destroyed by a callback above
            // A copy, since the callback may destroy the view it came from.
            const NetObject object = v->object;
            emit([&](RoomListener& l) { l.on_object_created(object); });
          }
        } else if constexpr (std::is_same_v<M, PlayerEntered>) {
          if (!room_) return;
          room_->players.push_back(m.player);
          emit([&](RoomListener& l) { l.on_player_entered(m.player); });
        } else if constexpr (std::is_same_v<M, PlayerLeft>) {
          if (!room_) return;
          // A player missing from the list is still reported, with the id alone.
          RoomPlayer left{m.player_id, {}};
          auto it = std::find_if(room_->players.begin(), room_->players.end(),
                                 [&](const RoomPlayer& p) { return p.id == m.player_id; });
          if (it != room_->players.end()) {
            left = *it;
            room_->players.erase(it);
          }
          // Updated before the callback, so is_master() is already right when the game reacts to
          // the departure.
          room_->master = m.master;
          emit([&](RoomListener& l) { l.on_player_left(left); });
        } else if constexpr (std::is_same_v<M, PropertiesChanged>) {
          if (!room_) return;
          // Merges: keys that are not mentioned keep their values.
          for (const auto& [key, value] : m.properties) room_->custom_properties[key] = value;
          emit([&](RoomListener& l) { l.on_room_properties_changed(m.properties); });
        } else if constexpr (std::is_same_v<M, FlagsChanged>) {
          if (!room_) return;
          room_->is_open = m.open;
          room_->is_visible = m.visible;
        } else if constexpr (std::is_same_v<M, Left>) {
          leave_pending_ = false;
          room_.reset();
          views_.clear();
          emit([](RoomListener& l) { l.on_left_room(); });
        } else if constexpr (std::is_same_v<M, ObjectCreated>) {
          // Once a leave has been sent, the game hears no more about objects, even though the room
          // stands until Left arrives.
          if (!room_ || leave_pending_) return;
          const ObjectRecord& o = m.object;
          View& v = views_[o.view_id];
          // Clears the sequence numbers and pending transform of any earlier view under this id.
          v = View{};
          v.object = {o.view_id, o.owner, o.creator, o.template_name, o.position, o.rotation};
          v.epoch = o.epoch;
          const NetObject object = v.object;
          emit([&](RoomListener& l) { l.on_object_created(object); });
        } else if constexpr (std::is_same_v<M, ObjectDestroyed>) {
          // Our own destroy() has already erased the view, so news of it ends here without a
          // callback.
          if (views_.erase(m.view_id) == 0) return;
          emit([&](RoomListener& l) { l.on_object_destroyed(m.view_id); });
        } else if constexpr (std::is_same_v<M, OwnershipChanged>) {
          if (!room_ || leave_pending_) return;
          View& v = views_[m.view_id];
          v.object.view_id = m.view_id;
          // If we held epoch 4 and gave the object away, we are at 5: a late message with 4 is
          // dropped, while one with 5 is taken and calls the listener only if it names another
          // owner.
          if (m.epoch < v.epoch) return;  // our own prediction is already newer
          const bool changed = v.object.owner != m.owner;
          v.object.owner = m.owner;
          v.epoch = m.epoch;
          v.transform_pending = false;
          if (changed) emit([&](RoomListener& l) { l.on_ownership_changed(m.view_id, m.owner); });
        } else if constexpr (std::is_same_v<M, CallEvent>) {
          if (!room_ || leave_pending_) return;
          ++counters_.calls_received;
          RemoteCall call{m.view_id, m.sender, std::move(m.method), std::move(m.args)};
          emit([&](RoomListener& l) { l.on_remote_call(call); });
        } else if constexpr (std::is_same_v<M, StateUpdate>) {
          if (!room_ || leave_pending_) return;
          View* v = view(m.view_id);
          // Scene objects exist without a creation message, so their view is made at the first
          // update. For other ids an unknown view means the update is ignored.
          if (!v && is_scene_view(m.view_id)) {
            v = &views_[m.view_id];
            v->object.view_id = m.view_id;
          }
          // For an object we control, the local position is the source and is not overwritten.
          if (!v || controls(v, m.view_id)) return;
          // Later (epoch, sequence) wins; anything older is stale.
          if (v->has_state && (m.epoch < v->state_epoch ||
                               (m.epoch == v->state_epoch && m.sequence <= v->state_sequence))) {
            ++counters_.transforms_stale;
            return;
          }
          ++counters_.transforms_received;
          v->has_state = true;
          v->state_epoch = m.epoch;
          v->state_sequence = m.sequence;
          // No callback: the game reads the new position through find_object().
          v->object.position = m.position;
          v->object.rotation = m.rotation;
        } else if constexpr (std::is_same_v<M, Refused>) {
          emit([&](RoomListener& l) { l.on_error(m.message); });
        } else if constexpr (std::is_same_v<M, Disconnect>) {
          // A number beyond the known causes is reported as a protocol violation instead of being
          // cast to a value that does not exist.
          cause_ = m.cause <= kLastDisconnectCause ? static_cast<DisconnectCause>(m.cause)
                                                   : DisconnectCause::ProtocolViolation;
          cause_detail_ = m.detail;
          // The server has forgotten us already; waiting for its goodbye to
          // arrive would only delay the news.
          state_ = State::Closing;
          transport_->close(DisconnectCause::ClientRequest);
        }
      },
      message);
}

bool EnetRoomClient::join_lobby() {
  if (state_ != State::Connected) return refuse("join lobby: not connected");
  if (room_ || room_request_pending_) return refuse("join lobby: in a room");
  return send(net::JoinLobby{});
}

// A snapshot in order of room name, as the map keeps it.
std::vector<RoomInfo> EnetRoomClient::room_list() const {
  std::vector<RoomInfo> rooms;
  rooms.reserve(lobby_rooms_.size());
  for (const auto& [name, info] : lobby_rooms_) rooms.push_back(info);
  return rooms;
}

// Moves the session to the server named in the redirect. What must survive is copied first,
// because connect() resets the session and overwrites the nickname and settings.
void EnetRoomClient::follow(const net::Redirect& redirect) {
  Hop hop{redirect.room, in_lobby_};
  const std::string nickname = local_.nickname;
  RoomClientSettings next = settings_;
  next.host = redirect.host;
  next.port = redirect.port;
  transport_.reset();  // its goodbye goes out at once
  // connect() would refuse in any other state.
  state_ = State::Disconnected;
  // The join is reported as failed now; connect() has queued the disconnect, which follows at the
  // next poll().
  if (!connect(nickname, next)) {
    emit([](RoomListener& l) {
      l.on_join_room_failed(static_cast<int>(RoomError::RoomNotFound), "the room's server cannot be reached");
    });
    return;
  }
  // Set only once the new link is opening. From here is_connected() stays true although the state
  // is back to Connecting.
  hop_ = std::move(hop);
}

// Shared check for creating and joining: one request at a time, and none until a leave has been
// confirmed.
bool EnetRoomClient::ready_for_room_request(const char* what) {
  if (state_ != State::Connected) return refuse(std::string(what) + ": not connected");
  if (room_ || room_request_pending_ || leave_pending_) {
    return refuse(std::string(what) + ": already in a room");
  }
  return true;
}

// A room being left counts as left, though current_room() still returns it.
bool EnetRoomClient::in_room_now(const char* what) {
  if (state_ != State::Connected || !room_ || leave_pending_) {
    return refuse(std::string(what) + ": not in a room");
  }
  return true;
}

bool EnetRoomClient::create_room(const std::string& name, const RoomOptions& options) {
  if (!ready_for_room_request("create room")) return false;
  if (options.max_players < 1 || options.max_players > 2) {
    return refuse("create room: a room holds one or two players");
  }
  net::CreateRoom m{name, static_cast<std::uint8_t>(options.max_players), options.custom_properties,
                    options.lobby_properties};
  if (!send(m)) return false;
  // Set only after a successful send; otherwise a rejected message would block later requests with
  // no answer to clear it.
  room_request_pending_ = true;
  return true;
}

bool EnetRoomClient::join_room(const std::string& name) {
  if (!ready_for_room_request("join room")) return false;
  if (!send(net::JoinRoom{name})) return false;
  room_request_pending_ = true;
  return true;
}

bool EnetRoomClient::leave_room() {
  if (!in_room_now("leave room")) return false;
  if (!send(net::LeaveRoom{})) return false;
  leave_pending_ = true;
  for (auto& [id, v] : views_) v.transform_pending = false;
  return true;
}

bool EnetRoomClient::is_master() const {
  return room_ && local_.id != 0 && room_->master == local_.id;
}

// Nothing changes locally until the server's PropertiesChanged arrives, unlike the open and
// visible flags below.
bool EnetRoomClient::set_room_properties(const RoomProperties& properties) {
  if (!in_room_now("set room properties")) return false;
  return send(net::SetProperties{properties});
}

bool EnetRoomClient::set_room_open(bool open) {
  if (!in_room_now("set room open")) return false;
  // Shown at once; a FlagsChanged from the server overwrites it.
  room_->is_open = open;
  return send(net::SetOpen{open});
}

bool EnetRoomClient::set_room_visible(bool visible) {
  if (!in_room_now("set room visible")) return false;
  room_->is_visible = visible;
  return send(net::SetVisible{visible});
}

// Returns null for an unknown id and adds nothing, where views_[id] would create an entry.
// Pointers stay valid until that view is erased.
EnetRoomClient::View* EnetRoomClient::view(ViewId id) {
  auto it = views_.find(id);
  return it == views_.end() ? nullptr : &it->second;
}

const EnetRoomClient::View* EnetRoomClient::view(ViewId id) const {
  auto it = views_.find(id);
  return it == views_.end() ? nullptr : &it->second;
}

// A view is ours if we own it, or if it is an unowned scene object and we are the master. v may be
// null for a scene object not heard of yet, which counts as unowned.
bool EnetRoomClient::controls(const View* v, ViewId id) const {
  if (!room_ || local_.id == 0) return false;
  const PlayerId owner = v ? v->object.owner : 0;
  if (owner == local_.id) return true;
  return owner == 0 && is_scene_view(id) && room_->master == local_.id;
}

// Returns the new id, or 0 on failure. The object exists locally at once and no on_object_created
// is called from here.
ViewId EnetRoomClient::instantiate(const std::string& template_name, const glm::vec3& position,
                                   const glm::quat& rotation) {
  if (!in_room_now("instantiate")) return 0;
  if (!net::is_allowed_template(template_name)) {
    refuse("instantiate: template not allowed: " + template_name);
    return 0;
  }
  // If the base were 1000 with 100 ids per player, 1000 to 1099 could be used. Destroying an
  // object does not give its id back.
  if (next_view_ >= view_base_ + kViewIdsPerPlayer) {
    refuse("instantiate: no view ids left");
    return 0;
  }
  const ViewId id = next_view_;
  if (!send(net::Instantiate{id, template_name, position, rotation})) return 0;
  // Advanced only after the send, so a rejected message uses up no id.
  ++next_view_;
  View& v = views_[id];
  v.object = {id, local_.id, local_.id, template_name, position, rotation};
  return id;
}

// Only the owner may destroy, and scene objects cannot be destroyed at all, not even by the
// master.
bool EnetRoomClient::destroy(ViewId id) {
  if (!in_room_now("destroy")) return false;
  const View* v = view(id);
  if (!v || is_scene_view(id) || v->object.owner != local_.id) {
    return refuse("destroy: view " + std::to_string(id) + " is not ours");
  }
  if (!send(net::Destroy{id})) return false;
  views_.erase(id);
  return true;
}

std::optional<NetObject> EnetRoomClient::find_object(ViewId id) const {
  if (const View* v = view(id)) return v->object;
  if (room_ && is_scene_view(id)) {
    // A scene object nobody has moved or transferred has no view yet, so a default one is returned
    // with just its id.
    NetObject scene;
    scene.view_id = id;
    return scene;
  }
  return std::nullopt;
}

bool EnetRoomClient::is_mine(ViewId id) const {
  const View* v = view(id);
  if (!v && !is_scene_view(id)) return false;
  return controls(v, id);
}

// 0 stands for both an unknown view and an unowned one.
PlayerId EnetRoomClient::owner(ViewId id) const {
  const View* v = view(id);
  return v ? v->object.owner : 0;
}

bool EnetRoomClient::transfer_ownership(ViewId id, PlayerId new_owner) {
  if (!in_room_now("transfer ownership")) return false;
  View* v = view(id);
  if (!v && !is_scene_view(id)) return refuse("transfer ownership: no view " + std::to_string(id));
  if (!controls(v, id)) return refuse("transfer ownership: view " + std::to_string(id) + " is not ours");
  // The new owner has to be in the room's player list, which includes whoever the server put there
  // at the join.
  const bool member = std::any_of(room_->players.begin(), room_->players.end(),
                                  [&](const RoomPlayer& p) { return p.id == new_owner; });
  if (!member) return refuse("transfer ownership: player " + std::to_string(new_owner) + " is not in the room");
  if (!send(net::TransferOwnership{id, new_owner})) return false;
  // Take the answer for granted, so that nothing more goes out as the owner.
  View& owned = views_[id];
  owned.object.view_id = id;
  owned.object.owner = new_owner;
  // Raising the epoch makes older ownership messages lose against this change.
  ++owned.epoch;
  owned.transform_pending = false;
  return true;
}

// Checks the method and its arguments before sending. Nothing is run locally here; on_remote_call
// comes only from a CallEvent. target_player is ignored unless the target is a single player.
bool EnetRoomClient::remote_call(ViewId id, std::string_view method, RpcTarget target,
                                 std::span<const RpcArg> args, PlayerId target_player) {
  if (!in_room_now("remote call")) return false;
  if (!net::method_signature(method)) return refuse("remote call: method not allowed: " + std::string(method));
  if (!net::matches_signature(method, args)) {
    return refuse("remote call: wrong arguments for " + std::string(method));
  }
  if (!view(id) && !is_scene_view(id)) return refuse("remote call: no view " + std::to_string(id));
  if (!send(net::CallRequest{id, target, target == RpcTarget::Player ? target_player : 0,
                             std::string(method), {args.begin(), args.end()}})) {
    return false;
  }
  ++counters_.calls_sent;
  return true;
}

// The local position changes at once, but sending is limited to transform_send_rate. At 20 per
// second the gap is 50 ms: after a send at 0, calls at 16 and 33 ms are only stored, and the first
// poll() from 50 ms on sends the latest. True is returned in either case.
bool EnetRoomClient::set_transform(ViewId id, const glm::vec3& position, const glm::quat& rotation) {
  if (!in_room_now("set transform")) return false;
  View* v = view(id);
  if (!controls(v, id)) return refuse("set transform: view " + std::to_string(id) + " is not ours");
  if (!v) {
    v = &views_[id];
    v->object.view_id = id;
  }
  v->object.position = position;
  v->object.rotation = rotation;
  v->transform_pending = true;
  const auto now = Clock::now();
  if (now - v->last_sent >= std::chrono::duration<double>(1.0 / settings_.transform_send_rate)) {
    send_transform(id, *v, now);
  }
  return true;
}

void EnetRoomClient::send_transform(ViewId id, View& v, Clock::time_point now) {
  // Cleared before sending, so a transform that cannot be encoded is not retried at each poll().
  v.transform_pending = false;
  v.last_sent = now;
  if (send(net::StateUpdate{id, v.epoch, ++v.send_sequence, v.object.position, v.object.rotation})) {
    ++counters_.transforms_sent;
  }
}

// Sends the last position of objects whose calls came too soon after the previous send. Control is
// checked again because the master or owner may have changed since set_transform().
void EnetRoomClient::flush_transforms(Clock::time_point now) {
  if (!room_ || leave_pending_) return;
  const std::chrono::duration<double> interval(1.0 / settings_.transform_send_rate);
  for (auto& [id, v] : views_) {
    if (v.transform_pending && now - v.last_sent >= interval && controls(&v, id)) {
      send_transform(id, v, now);
    }
  }
}

}  // namespace kv
