#pragma once
// Small helpers around ENet shared by korvane-rooms, the client and the tools.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <enet/enet.h>

namespace kv::net {

// ENet wants one enet_initialize per process before any host exists and one
// enet_deinitialize after the last; servers and clients in one process (tests,
// the probe) share it through this counted guard.
class EnetLibrary {
 public:
  EnetLibrary();
  ~EnetLibrary();
  EnetLibrary(const EnetLibrary&) = delete;
  EnetLibrary& operator=(const EnetLibrary&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
};

struct HostPort {
  std::string host;
  std::uint16_t port = 0;
};

// "HOST:PORT" (IPv4 address or name); the port must be 1..65535, or 0 when
// allow_any_port is set (an ephemeral port for listening).
std::optional<HostPort> parse_host_port(std::string_view text, bool allow_any_port = false);

// Resolves host into an ENet address; false when the name does not resolve.
bool resolve(const HostPort& where, ENetAddress& address);

std::string to_string(const ENetAddress& address);

}  // namespace kv::net
