/*
 * Shares one ENet initialisation between counted guards and converts between text and ENet
 * addresses.
 */
#include "net/enet_support.h"

#include <charconv>
#include <mutex>

namespace kv::net {
namespace {

std::mutex g_mutex;
int g_users = 0;
bool g_ok = false;

}  // namespace

EnetLibrary::EnetLibrary() {
  std::lock_guard lock(g_mutex);
  // The first guard initialises; later ones copy its result, and a failure is retried only after
  // the count has returned to zero.
  if (g_users++ == 0) g_ok = enet_initialize() == 0;
  ok_ = g_ok;
}

EnetLibrary::~EnetLibrary() {
  std::lock_guard lock(g_mutex);
  if (--g_users == 0 && g_ok) {
    enet_deinitialize();
    g_ok = false;
  }
}

std::optional<HostPort> parse_host_port(std::string_view text, bool allow_any_port) {
  const auto colon = text.rfind(':');
  // The last colon splits, so a host may itself contain colons; an empty host is refused.
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  const std::string_view port_text = text.substr(colon + 1);
  unsigned value = 0;
  const auto* end = port_text.data() + port_text.size();
  auto [ptr, ec] = std::from_chars(port_text.data(), end, value);
  // The whole port text must be digits: "80x" stops early, and 70000 parses but exceeds 65535.
  if (port_text.empty() || ec != std::errc() || ptr != end || value > 65535) return std::nullopt;
  if (value == 0 && !allow_any_port) return std::nullopt;
  HostPort hp;
  hp.host = std::string(text.substr(0, colon));
  hp.port = static_cast<std::uint16_t>(value);
  return hp;
}

bool resolve(const HostPort& where, ENetAddress& address) {
  address.port = where.port;
  if (where.host == "*" || where.host == "0.0.0.0") {
    address.host = ENET_HOST_ANY;
    return true;
  }
  return enet_address_set_host(&address, where.host.c_str()) == 0;
}

std::string to_string(const ENetAddress& address) {
  char ip[64] = {};
  // A failed conversion still yields the port.
  if (enet_address_get_host_ip(&address, ip, sizeof ip) != 0) return "?:" + std::to_string(address.port);
  return std::string(ip) + ":" + std::to_string(address.port);
}

}  // namespace kv::net
