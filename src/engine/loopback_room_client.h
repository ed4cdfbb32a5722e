#pragma once
// Two or more game worlds in one process, meeting without a socket: every
// LoopbackRoomClient of one LoopbackRoomHub talks to the hub's room authority
// (the same one korvane-rooms runs) through memory, speaking the real
// protocol. Nothing is lost or reordered, and everything runs on the calling
// thread, so tests of online play are deterministic.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/enet_room_client.h"
#include "net/room_authority.h"

namespace kv {

class LoopbackRoomHub {
 public:
  explicit LoopbackRoomHub(net::AuthorityConfig config = {});
  ~LoopbackRoomHub();
  LoopbackRoomHub(const LoopbackRoomHub&) = delete;
  LoopbackRoomHub& operator=(const LoopbackRoomHub&) = delete;

  const net::RoomAuthority& authority() const { return authority_; }

 private:
  friend class LoopbackRoomClient;
  class Link;
  class Output final : public net::AuthorityOutput {
   public:
    explicit Output(LoopbackRoomHub& hub) : hub_(hub) {}
    void send(net::PeerId peer, net::Channel channel, std::span<const std::uint8_t> bytes) override;
    void close(net::PeerId peer, DisconnectCause cause) override;

   private:
    LoopbackRoomHub& hub_;
  };

  std::unique_ptr<EnetRoomClient::Transport> make_link();
  void attach(Link* link);
  void detach(Link* link);

  Output output_;
  net::RoomAuthority authority_;
  std::unordered_map<net::PeerId, Link*> links_;
  net::PeerId next_id_ = 1;
};

class LoopbackRoomClient final : public EnetRoomClient {
 public:
  // The hub must outlive the client.
  explicit LoopbackRoomClient(LoopbackRoomHub& hub);
};

}  // namespace kv
