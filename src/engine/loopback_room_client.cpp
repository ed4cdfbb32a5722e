/*
 * Joins clients to a room authority in the same process by direct calls. A link hands its bytes to
 * the authority in send(), and the authority answers through Output, which looks the peer up in
 * links_ and appends an event to that link's inbox. Events wait there until the client calls
 * pump(). The hub holds raw pointers to attached links, so a link and the hub each tell the other
 * before going away.
 */
#include "engine/loopback_room_client.h"

namespace kv {

class LoopbackRoomHub::Link final : public EnetRoomClient::Transport {
 public:
  explicit Link(LoopbackRoomHub& hub) : hub_(&hub) {}
  ~Link() override {
    if (hub_ && attached_) {
      hub_->authority_.disconnected(id_, DisconnectCause::ClientRequest);
      hub_->detach(this);
    }
  }

  bool open(const RoomClientSettings&, std::string& error) override {
    if (!hub_) {
      error = "the hub is gone";
      return false;
    }
    hub_->attach(this);
    inbox_.push_back({Event::Kind::Connected, net::Channel::Reliable, {}, 0});
    return true;
  }

  void send(net::Channel channel, std::vector<std::uint8_t> bytes) override {
    if (!hub_ || !attached_) return;
    const auto now = net::Clock::now();
    hub_->authority_.received(id_, channel, bytes, now);
    if (hub_) hub_->authority_.tick(now);
  }

  void close(DisconnectCause) override {
    if (hub_ && attached_) {
      hub_->authority_.disconnected(id_, DisconnectCause::ClientRequest);
      hub_->detach(this);
    }
    inbox_.push_back({Event::Kind::Closed, net::Channel::Reliable, {}, 0});
  }

  void pump(std::vector<Event>& out) override {
    // Ticking before the inbox is drained lets messages produced by this tick leave in the same
    // call.
    if (hub_) hub_->authority_.tick(net::Clock::now());
    for (Event& e : inbox_) out.push_back(std::move(e));
    inbox_.clear();
  }

  void deliver(Event event) { inbox_.push_back(std::move(event)); }
  void hub_gone() {
    hub_ = nullptr;
    attached_ = false;
  }

  LoopbackRoomHub* hub_;
  net::PeerId id_ = 0;
  bool attached_ = false;
  std::vector<Event> inbox_;
};

void LoopbackRoomHub::Output::send(net::PeerId peer, net::Channel channel,
                                   std::span<const std::uint8_t> bytes) {
  auto it = hub_.links_.find(peer);
  if (it == hub_.links_.end()) return;
  it->second->deliver({EnetRoomClient::Transport::Event::Kind::Received, channel,
                       {bytes.begin(), bytes.end()}, 0});
}

void LoopbackRoomHub::Output::close(net::PeerId peer, DisconnectCause cause) {
  auto it = hub_.links_.find(peer);
  if (it == hub_.links_.end()) return;
  Link* link = it->second;
  // Detached before Closed is queued, so a later close() or the link's destructor does not report
  // the disconnect to the authority a second time.
  hub_.detach(link);
  link->deliver({EnetRoomClient::Transport::Event::Kind::Closed, net::Channel::Reliable, {},
                 static_cast<std::uint32_t>(cause)});
}

LoopbackRoomHub::LoopbackRoomHub(net::AuthorityConfig config)
    : output_(*this), authority_(config, output_, nullptr) {}

LoopbackRoomHub::~LoopbackRoomHub() {
  // Links belong to whoever took them from make_link() and may outlive the hub; without its
  // pointer a link sends nothing and open() fails.
  for (auto& [id, link] : links_) link->hub_gone();
}

std::unique_ptr<EnetRoomClient::Transport> LoopbackRoomHub::make_link() {
  return std::make_unique<Link>(*this);
}

void LoopbackRoomHub::attach(Link* link) {
  link->id_ = next_id_++;
  link->attached_ = true;
  // The link must be registered before connected() runs, or an answer sent from inside that call
  // would find no peer and be dropped.
  links_[link->id_] = link;
  authority_.connected(link->id_, "loopback:" + std::to_string(link->id_), net::Clock::now());
}

void LoopbackRoomHub::detach(Link* link) {
  links_.erase(link->id_);
  link->attached_ = false;
}

LoopbackRoomClient::LoopbackRoomClient(LoopbackRoomHub& hub)
    : EnetRoomClient([&hub] { return hub.make_link(); }) {}

}  // namespace kv
