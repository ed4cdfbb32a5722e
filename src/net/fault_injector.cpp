/*
 * Sits in an ENet host's intercept hook and drops, delays or reorders incoming datagrams by draws
 * from a seeded generator. Each one passes the loss, delay and reorder stages in that order and
 * then any earlier hook; returning 1 swallows it, returning 0 lets ENet process whatever
 * receivedData now points to. ENet calls the hook only when something arrives, so a waker thread
 * sends one-byte nudges to the host's socket when delayed datagrams fall due. The thread shares
 * the delay line and the nudge count with the hook under delay_mutex_.
 */
#include "net/fault_injector.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>
#include <unordered_map>

namespace kv::net {
namespace {

std::mutex g_mutex;
// ENet's hook receives only the host, so this map leads back to the injector. Callers hold
// g_mutex.
std::unordered_map<ENetHost*, FaultInjector*>& registry() {
  static std::unordered_map<ENetHost*, FaultInjector*> map;
  return map;
}

// Without this limit, a reorder chance of 1 would keep a held datagram back forever.
constexpr int kMaxOvertakes = 3;
// How often the waker looks for datagrams that fell due.
constexpr auto kWakerTick = std::chrono::milliseconds(1);
// A nudge that never arrived is sent again after this long.
constexpr auto kNudgeRetry = std::chrono::milliseconds(20);

bool same(const ENetAddress& a, const ENetAddress& b) { return a.host == b.host && a.port == b.port; }

constexpr long kMaxDelayMs = 10000;

}  // namespace

std::optional<FaultInjector::Settings> FaultInjector::parse(std::string_view text, std::string& error) {
  Settings settings;
  std::set<std::string, std::less<>> seen;
  if (text.empty()) {
    error = "empty fault list";
    return std::nullopt;
  }
  while (true) {
    const std::size_t comma = text.find(',');
    const std::string_view item = text.substr(0, comma);
    const std::size_t eq = item.find('=');
    // This also refuses the empty item that a trailing comma leaves, as in "loss=0.1,".
    if (eq == std::string_view::npos || eq == 0 || eq + 1 == item.size()) {
      error = "expected KEY=VALUE, got \"" + std::string(item) + "\"";
      return std::nullopt;
    }
    const std::string key(item.substr(0, eq));
    const std::string_view value = item.substr(eq + 1);
    if (!seen.insert(key).second) {
      error = key + " given twice";
      return std::nullopt;
    }
    const char* first = value.data();
    const char* last = value.data() + value.size();
    if (key == "loss" || key == "reorder") {
      double chance = 0.0;
      const auto [end, ec] = std::from_chars(first, last, chance);
      // Parsing stops at the first foreign character, so "0.5x" fails on end != last. "nan" parses
      // and would slip past both range comparisons, hence the isfinite test.
      if (ec != std::errc{} || end != last || !std::isfinite(chance) || chance < 0.0 || chance > 1.0) {
        error = key + " must be a chance from 0 to 1, got \"" + std::string(value) + "\"";
        return std::nullopt;
      }
      (key == "loss" ? settings.loss : settings.reorder) = chance;
    } else if (key == "delay" || key == "jitter") {
      long ms = 0;
      const auto [end, ec] = std::from_chars(first, last, ms);
      if (ec != std::errc{} || end != last || ms < 0 || ms > kMaxDelayMs) {
        error = key + " must be whole milliseconds from 0 to " + std::to_string(kMaxDelayMs) + ", got \"" +
                std::string(value) + "\"";
        return std::nullopt;
      }
      (key == "delay" ? settings.delay : settings.jitter) = std::chrono::milliseconds(ms);
    } else if (key == "seed") {
      std::uint64_t seed = 0;
      const auto [end, ec] = std::from_chars(first, last, seed);
      if (ec != std::errc{} || end != last) {
        error = "seed must be a whole number, got \"" + std::string(value) + "\"";
        return std::nullopt;
      }
      settings.seed = seed;
    } else {
      error = "unknown fault \"" + key + "\" (loss, reorder, delay, jitter, seed)";
      return std::nullopt;
    }
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return settings;
}

FaultInjector::FaultInjector(ENetHost* host, Settings settings)
    : host_(host), previous_(host->intercept), settings_(std::move(settings)),
      state_(settings_.seed * 0x9E3779B97F4A7C15ull + 1) {
  if (delaying()) {
    enet_socket_get_address(host->socket, &host_address_);
    // A host bound to every interface reports no address to send to, so nudges go through
    // loopback.
    if (host_address_.host == ENET_HOST_ANY) enet_address_set_host_ip(&host_address_, "127.0.0.1");
    waker_ = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    ENetAddress bind_to{};
    bind_to.host = host_address_.host;
    bind_to.port = 0;
    if (waker_ != ENET_SOCKET_NULL && enet_socket_bind(waker_, &bind_to) == 0 &&
        enet_socket_get_address(waker_, &waker_address_) == 0) {
      waker_thread_ = std::thread([this] { wake_loop(); });
    }
  }
  std::lock_guard lock(g_mutex);
  // The entry goes in before the hook is set, so the hook's first call finds it.
  registry()[host_] = this;
  host_->intercept = &FaultInjector::intercept;
}

FaultInjector::~FaultInjector() {
  {
    // NOTE: the host may be gone already, so it is not touched; a host that
    // outlives its injector finds no entry and passes every datagram through.
    std::lock_guard lock(g_mutex);
    auto it = registry().find(host_);
    // If a later injector has taken over this host's entry, the entry is left alone.
    if (it != registry().end() && it->second == this) registry().erase(it);
  }
  stopping_ = true;
  wake_.notify_all();
  // The thread sends through the waker socket, so it must end before the socket is destroyed.
  if (waker_thread_.joinable()) waker_thread_.join();
  if (waker_ != ENET_SOCKET_NULL) enet_socket_destroy(waker_);
}

FaultInjector::Clock::time_point FaultInjector::now() const {
  return settings_.clock ? settings_.clock() : Clock::now();
}

double FaultInjector::next_unit() {
  // xorshift64*: reproducible from the seed, independent of the standard library.
  state_ ^= state_ >> 12;
  state_ ^= state_ << 25;
  state_ ^= state_ >> 27;
  // The top 53 bits scaled by 2^-53 give a value from 0 to just below 1, so with "<" a chance of 0
  // never hits and a chance of 1 always does.
  return static_cast<double>((state_ * 0x2545F4914F6CDD1Dull) >> 11) * 0x1.0p-53;
}

int ENET_CALLBACK FaultInjector::intercept(ENetHost* host, ENetEvent* event) {
  FaultInjector* self = nullptr;
  {
    std::lock_guard lock(g_mutex);
    auto it = registry().find(host);
    if (it != registry().end()) self = it->second;
  }
  if (!self) return 0;
  if (self->on_datagram(host) != 0) return 1;
  return self->previous_ ? self->previous_(host, event) : 0;
}

int FaultInjector::on_datagram(ENetHost* host) {
  const bool nudge = delaying() && same(host->receivedAddress, waker_address_);
  // Nudges skip the draw as well as the loss: their number depends on timing and would shift the
  // random sequence for real datagrams.
  if (!nudge && next_unit() < settings_.loss) {
    ++dropped_;
    return 1;
  }
  if (delaying() && delay_stage(host) != 0) return 1;
  return reorder_stage(host);
}

int FaultInjector::delay_stage(ENetHost* host) {
  std::lock_guard lock(delay_mutex_);
  if (host_address_.port == 0) {
    // A client's socket gets its port only at its first send, which came
    // before anything could arrive.
    ENetAddress bound{};
    if (enet_socket_get_address(host->socket, &bound) == 0) host_address_.port = bound.port;
  }
  const Clock::time_point at = now();
  if (same(host->receivedAddress, waker_address_)) {
    nudges_in_flight_ = std::max(0, nudges_in_flight_ - 1);
  } else {
    auto spread = std::chrono::duration<double, std::milli>(settings_.delay);
    // With delay 50, jitter 20 and a draw of 0.75 the hold is 50 + 20 * 0.5 = 60 ms. Where jitter
    // exceeds delay, the line below cuts negative holds to zero.
    spread += std::chrono::duration<double, std::milli>(settings_.jitter) * (2.0 * next_unit() - 1.0);
    const auto hold = std::max(Clock::duration::zero(), std::chrono::duration_cast<Clock::duration>(spread));
    Held held{{host->receivedData, host->receivedData + host->receivedDataLength}, host->receivedAddress};
    line_.emplace(at + hold, std::move(held));
    ++delayed_;
  }
  // At most one datagram leaves per call. If none is due, the arrival is swallowed, having been
  // queued above or being only a nudge.
  if (line_.empty() || line_.begin()->first > at) return 1;
  // The earliest one due goes in place of what arrived.
  auto first = line_.begin();
  // The bytes move into a member because ENet reads them after this returns, when the queue entry
  // is already erased.
  delayed_out_.swap(first->second.bytes);
  host->receivedAddress = first->second.from;
  line_.erase(first);
  host->receivedData = delayed_out_.data();
  host->receivedDataLength = delayed_out_.size();
  return 0;
}

void FaultInjector::wake_loop() {
  const enet_uint8 nudge_byte = 0;
  // Retries are timed by the real clock, not by now(), since a clock supplied in the settings may
  // stand still.
  auto last_sent = Clock::now();
  std::unique_lock lock(delay_mutex_);
  while (!stopping_) {
    wake_.wait_for(lock, kWakerTick);
    if (stopping_) break;
    const Clock::time_point at = now();
    int due = 0;
    for (auto it = line_.begin(); it != line_.end() && it->first <= at; ++it) ++due;
    if (host_address_.port == 0) continue;
    // Each nudge lets out one datagram, so those under way are subtracted: 5 due with 2 in flight
    // sends 3.
    int to_send = due - nudges_in_flight_;
    // A lost nudge would stay counted as in flight and block its datagram, so after the retry time
    // one more goes out.
    if (due > 0 && to_send <= 0 && Clock::now() - last_sent > kNudgeRetry) to_send = 1;
    for (int i = 0; i < to_send; ++i) {
      ENetBuffer buffer{};
      buffer.data = const_cast<enet_uint8*>(&nudge_byte);
      buffer.dataLength = 1;
      if (enet_socket_send(waker_, &host_address_, &buffer, 1) <= 0) break;
      ++nudges_in_flight_;
      last_sent = Clock::now();
    }
  }
}

// One slot holds a datagram back while later ones pass. With a reorder chance of 1, A is held, B,
// C and D overtake it, and E's arrival releases A and takes the slot.
int FaultInjector::reorder_stage(ENetHost* host) {
  const enet_uint8* data = host->receivedData;
  const std::size_t size = host->receivedDataLength;
  if (!holding_) {
    if (next_unit() >= settings_.reorder) return 0;
    held_.assign(data, data + size);
    held_from_ = host->receivedAddress;
    holding_ = true;
    overtaken_ = 0;
    return 1;
  }
  // This datagram overtakes the held one, or the held one goes in its place
  // and this one is held back in turn.
  if (overtaken_ < kMaxOvertakes && next_unit() < settings_.reorder) {
    ++overtaken_;
    ++reordered_;
    return 0;
  }
  // The old bytes must leave held_ before the new arrival is copied in. They stay in released_
  // because ENet still has to read them.
  released_.swap(held_);
  const ENetAddress released_from = held_from_;
  held_.assign(data, data + size);
  held_from_ = host->receivedAddress;
  overtaken_ = 0;
  host->receivedData = released_.data();
  host->receivedDataLength = released_.size();
  host->receivedAddress = released_from;
  return 0;
}

}  // namespace kv::net
