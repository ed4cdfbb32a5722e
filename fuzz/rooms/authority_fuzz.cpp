// Packets from three peers into the room authority, as korvane-rooms would
// feed them. The input is a sequence of records: u8 peer and channel, u16
// length, then that many bytes. A greeting and a room for everyone come first,
// so that the fuzzer reaches the room rules quickly.

#include <cstdint>
#include <cstring>

#include "net/room_authority.h"

namespace {

struct NullOutput final : kv::net::AuthorityOutput {
  void send(kv::net::PeerId, kv::net::Channel, std::span<const std::uint8_t> bytes) override {
    if (bytes.empty()) __builtin_trap();  // the authority must only send what encodes
  }
  void close(kv::net::PeerId, kv::DisconnectCause) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kv::net;
  NullOutput out;
  kv::net::AuthorityConfig config;
  RoomAuthority authority(config, out, nullptr);
  auto now = Clock::now();
  for (PeerId p = 1; p <= 3; ++p) {
    authority.connected(p, "fuzz", now);
    authority.received(p, Channel::Reliable, encode(Hello{kProtocolVersion, "p"}), now);
  }
  authority.received(1, Channel::Reliable, encode(CreateRoom{"r", 2, {{"roomtype", "versus"}}, {"roomtype"}}), now);
  authority.received(2, Channel::Reliable, encode(JoinRoom{"r"}), now);

  std::size_t pos = 0;
  while (pos + 4 <= size) {
    const PeerId peer = 1 + data[pos] % 3;
    const auto channel = static_cast<Channel>(data[pos + 1] & 1);
    std::uint16_t length = 0;
    std::memcpy(&length, data + pos + 2, 2);
    pos += 4;
    if (length > size - pos) length = static_cast<std::uint16_t>(size - pos);
    authority.received(peer, channel, {data + pos, length}, now);
    pos += length;
    now += std::chrono::milliseconds(length % 50);
    authority.tick(now);
  }
  authority.shutdown();
  return 0;
}
