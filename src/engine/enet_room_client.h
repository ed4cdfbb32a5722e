#pragma once
// The room client of the game: speaks the room protocol to korvane-rooms over
// ENet. The protocol logic sits on a small Transport, so that the loopback
// client can run the very same logic through memory.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/room_client.h"
#include "net/fault_injector.h"
#include "net/protocol.h"

struct _ENetHost;

namespace kv {

class EnetRoomClient : public RoomClient {
 public:
  // The link under the protocol.
  class Transport {
   public:
    struct Event {
      enum class Kind { Connected, Received, Closed } kind = Kind::Received;
      net::Channel channel = net::Channel::Reliable;
      std::vector<std::uint8_t> bytes;
      // For Closed: the cause the far end gave, or 0.
      std::uint32_t data = 0;
    };
    virtual ~Transport() = default;
    virtual bool open(const RoomClientSettings& settings, std::string& error) = 0;
    virtual void send(net::Channel channel, std::vector<std::uint8_t> bytes) = 0;
    // Says goodbye; a Closed event follows from pump().
    virtual void close(DisconnectCause cause) = 0;
    virtual void pump(std::vector<Event>& out) = 0;
    virtual _ENetHost* native_host() { return nullptr; }
  };

  EnetRoomClient();
  ~EnetRoomClient() override;
  EnetRoomClient(const EnetRoomClient&) = delete;
  EnetRoomClient& operator=(const EnetRoomClient&) = delete;

  void set_listener(RoomListener* listener) override { listener_ = listener; }
  bool connect(const std::string& nickname, const RoomClientSettings& settings) override;
  void disconnect() override;
  // Also while following a redirect to another node: the game stays connected
  // to the service as a whole.
  bool is_connected() const override { return state_ == State::Connected || (hop_ && state_ != State::Disconnected); }
  void poll() override;

  const RoomPlayer& local_player() const override { return local_; }
  int players_online() const override { return players_online_; }

  bool join_lobby() override;
  bool in_lobby() const override { return in_lobby_; }
  std::vector<RoomInfo> room_list() const override;

  bool create_room(const std::string& name, const RoomOptions& options) override;
  bool join_room(const std::string& name) override;
  bool leave_room() override;
  const CurrentRoom* current_room() const override { return room_ ? &*room_ : nullptr; }
  bool is_master() const override;
  bool set_room_properties(const RoomProperties& properties) override;
  bool set_room_open(bool open) override;
  bool set_room_visible(bool visible) override;

  ViewId instantiate(const std::string& template_name, const glm::vec3& position,
                     const glm::quat& rotation) override;
  bool destroy(ViewId view_id) override;
  std::optional<NetObject> find_object(ViewId view_id) const override;
  bool is_mine(ViewId view_id) const override;
  PlayerId owner(ViewId view_id) const override;
  bool transfer_ownership(ViewId view_id, PlayerId new_owner) override;
  bool remote_call(ViewId view_id, std::string_view method, RpcTarget target,
                   std::span<const RpcArg> args, PlayerId target_player = 0) override;
  bool set_transform(ViewId view_id, const glm::vec3& position,
                     const glm::quat& rotation) override;

  // Traffic figures, for load tools and diagnostics.
  struct Counters {
    std::uint64_t transforms_sent = 0;
    std::uint64_t transforms_received = 0;
    std::uint64_t transforms_stale = 0;  // arrived after a newer one
    std::uint64_t calls_sent = 0;
    std::uint64_t calls_received = 0;
  };
  const Counters& counters() const { return counters_; }

  // A bad network under every link opened from now on (a developer setting:
  // only the datagrams this game receives are spoilt).
  void set_faults(std::optional<net::FaultInjector::Settings> faults) { faults_ = std::move(faults); }

  // The ENet host while connecting or connected, for fault-injection tests.
  _ENetHost* native_host() { return transport_ ? transport_->native_host() : nullptr; }

 protected:
  using TransportFactory = std::function<std::unique_ptr<Transport>()>;
  explicit EnetRoomClient(TransportFactory factory);

 private:
  enum class State { Disconnected, Connecting, Greeting, Connected, Closing };
  using Clock = std::chrono::steady_clock;

  struct View {
    NetObject object;
    std::uint32_t epoch = 0;
    // Latest accepted incoming state, (epoch, sequence).
    std::uint32_t state_epoch = 0;
    std::uint32_t state_sequence = 0;
    bool has_state = false;
    // Outgoing state of an owned object.
    std::uint32_t send_sequence = 0;
    bool transform_pending = false;
    Clock::time_point last_sent{};
  };

  // A join answered by another node of the service: the client moves there
  // and joins, and the game sees only the join's outcome.
  struct Hop {
    std::string room;
    bool lobby = false;  // was in the lobby, so returns to it after the room
  };
  void follow(const net::Redirect& redirect);

  bool refuse(const std::string& why);
  bool ready_for_room_request(const char* what);
  bool in_room_now(const char* what);
  bool send(const net::Message& message);
  void handle(net::Message& message);
  void closed(std::uint32_t data);
  void reset_session();
  void send_transform(ViewId id, View& view, Clock::time_point now);
  void flush_transforms(Clock::time_point now);
  View* view(ViewId id);
  const View* view(ViewId id) const;
  bool controls(const View* view, ViewId id) const;
  template <class F> void emit(F&& f) {
    if (listener_) f(*listener_);
  }

  std::optional<net::FaultInjector::Settings> faults_;
  TransportFactory factory_;
  std::unique_ptr<Transport> transport_;
  std::uint64_t links_opened_ = 0;  // tells a batch of the old link from the new one
  RoomListener* listener_ = nullptr;
  RoomClientSettings settings_;
  State state_ = State::Disconnected;
  Clock::time_point connect_deadline_{};
  DisconnectCause cause_ = DisconnectCause::None;
  std::string cause_detail_;
  bool disconnect_requested_ = false;
  // Errors found outside poll(), delivered at the next poll().
  std::vector<std::string> deferred_errors_;
  // A disconnect that happened outside poll(): a connection that could not
  // start, or one cut short by connecting again.
  std::optional<std::pair<DisconnectCause, std::string>> pending_disconnect_;

  RoomPlayer local_;
  int players_online_ = 0;
  bool in_lobby_ = false;
  std::map<std::string, RoomInfo> lobby_rooms_;
  bool room_request_pending_ = false;
  bool leave_pending_ = false;
  std::optional<CurrentRoom> room_;
  std::optional<Hop> hop_;
  ViewId view_base_ = 0;
  ViewId next_view_ = 0;
  std::map<ViewId, View> views_;
  Counters counters_;
};

}  // namespace kv
