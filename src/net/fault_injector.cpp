#include "net/fault_injector.h"

#include <mutex>
#include <unordered_map>

namespace kv::net {
namespace {

std::mutex g_mutex;
std::unordered_map<ENetHost*, FaultInjector*>& registry() {
  static std::unordered_map<ENetHost*, FaultInjector*> map;
  return map;
}

constexpr int kMaxOvertakes = 3;

}  // namespace

FaultInjector::FaultInjector(ENetHost* host, Settings settings)
    : host_(host), previous_(host->intercept), settings_(settings), state_(settings.seed * 0x9E3779B97F4A7C15ull + 1) {
  std::lock_guard lock(g_mutex);
  registry()[host_] = this;
  host_->intercept = &FaultInjector::intercept;
}

FaultInjector::~FaultInjector() {
  // NOTE: the host may be gone already, so it is not touched; a host that
  // outlives its injector finds no entry and passes every datagram through.
  std::lock_guard lock(g_mutex);
  auto it = registry().find(host_);
  if (it != registry().end() && it->second == this) registry().erase(it);
}

double FaultInjector::next_unit() {
  // xorshift64*: reproducible from the seed, independent of the standard library.
  state_ ^= state_ >> 12;
  state_ ^= state_ << 25;
  state_ ^= state_ >> 27;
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
  if (next_unit() < settings_.loss) {
    ++dropped_;
    return 1;
  }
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
