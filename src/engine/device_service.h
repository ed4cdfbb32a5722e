#pragma once

#include <memory>

#include "engine/device.h"
#include "engine/settings.h"
#include "engine/world.h"

namespace kv {

// The device facilities of a world. A world without one (a unit test) gets
// a device with an empty id whose launcher and vibration do nothing.
class DeviceService : public Service {
 public:
  explicit DeviceService(Device device) : device_(std::move(device)) {}
  Device& device() { return device_; }

  static Device& Of(World& world) {
    if (auto* s = world.service<DeviceService>()) return s->device();
    auto& added = world.add_service(std::make_unique<DeviceService>(Device()));
    added.device().set_launcher([](const std::string&) { return false; });
    return added.device();
  }

 private:
  Device device_;
};

// The settings a world runs with (addresses, advert units, links, font).
class SettingsService : public Service {
 public:
  explicit SettingsService(Settings settings) : settings_(std::move(settings)) {}
  const Settings& settings() const { return settings_; }

  static const Settings& Of(World& world) {
    if (auto* s = world.service<SettingsService>()) return s->settings();
    return world.add_service(std::make_unique<SettingsService>(Settings())).settings();
  }

 private:
  Settings settings_;
};

}  // namespace kv
