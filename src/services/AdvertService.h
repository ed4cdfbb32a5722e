#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/event.h"
#include "engine/world.h"

namespace kv {

enum class AdvertFormat { Interstitial, Rewarded };

// What a load asks the advertising network for: extra key-value parameters
// ("npa" = "1" asks for a non-personalised advert).
struct AdvertRequest {
  std::map<std::string, std::string> extras;
};

// One advert of one unit: load, ask whether it is loaded, show. Its reports
// arrive later, on the main thread, during the service's poll.
class Advert {
 public:
  virtual ~Advert() = default;

  const std::string& unit_id() const { return unit_id_; }
  AdvertFormat format() const { return format_; }

  virtual void load(const AdvertRequest& request) = 0;
  virtual bool is_loaded() const = 0;
  // From show() until the closed report.
  virtual bool is_showing() const = 0;
  // Shows a loaded advert; does nothing otherwise.
  virtual void show() = 0;

  Event<> on_loaded;
  Event<std::string> on_failed_to_load;  // the network's reason
  // A rewarded advert reports its reward before it reports the close.
  Event<> on_reward_earned;
  Event<> on_closed;

 protected:
  Advert(std::string unit_id, AdvertFormat format) : unit_id_(std::move(unit_id)), format_(format) {}

 private:
  std::string unit_id_;
  AdvertFormat format_;
};

// The mobile advertising service: the game's only way to adverts. Main
// thread only; a service may work elsewhere but delivers every report in
// poll(). Dropping an advert object cancels its reports.
class AdvertService : public Service {
 public:
  // Starts the service; `done` runs once it is ready.
  virtual void initialize(const std::string& app_id, std::function<void()> done) = 0;
  virtual std::shared_ptr<Advert> create(AdvertFormat format, const std::string& unit_id) = 0;

  // The world's service; a world without one gets the local service.
  // Install another with world.add_service<kv::AdvertService>(...).
  static AdvertService& Of(World& world);
};

}  // namespace kv
