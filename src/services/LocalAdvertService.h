#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "services/AdvertService.h"

namespace kv {

class GameObject;

// The advertising service of this build: no network. An advert loads after
// a short delay (or fails, when told to) and shows as a full-screen panel
// over the game for a few seconds with a close control. A rewarded advert
// earns its reward only when it runs to its end; closing it early forfeits
// the reward. All timing is real time, read from the world's clock.
class LocalAdvertService : public AdvertService {
 public:
  struct Options {
    double load_seconds = 1.0;
    double show_seconds = 5.0;
  };

  LocalAdvertService();
  explicit LocalAdvertService(Options options);
  ~LocalAdvertService() override;

  void initialize(const std::string& app_id, std::function<void()> done) override;
  std::shared_ptr<Advert> create(AdvertFormat format, const std::string& unit_id) override;
  void poll(World& world) override;

  // Loads fail from now on (every unit, or one unit) until told otherwise.
  // The world's advert service when it is this local one, else null.
  static LocalAdvertService* Find(World& world);

  void set_fail_loads(bool fail) { fail_all_ = fail; }
  void set_fail_unit(const std::string& unit_id, bool fail);
  Options& options() { return options_; }

  bool initialized() const { return initialized_; }
  // The advert on screen, or null.
  Advert* showing() const;
  // Closes the advert on screen as its close control does.
  void close_showing();
  // Every load asked for, in order, with its request (for inspection).
  struct LoadRecord {
    std::string unit_id;
    AdvertRequest request;
  };
  const std::vector<LoadRecord>& loads() const { return loads_; }

  // Object name of the full-screen panel.
  static constexpr const char* kPanelName = "Advert Panel";

 private:
  class LocalAdvert;
  friend class LocalAdvert;

  void start_load(LocalAdvert& advert, const AdvertRequest& request);
  void start_show(LocalAdvert& advert);
  void finish_show(bool completed);
  void build_panel(World& world, LocalAdvert& advert);
  void remove_panel();

  Options options_;
  bool fail_all_ = false;
  std::set<std::string> failing_units_;
  bool initialized_ = false;
  bool initialize_pending_ = false;
  bool announced_ = false;  // once per run, not at every menu
  std::function<void()> initialize_done_;
  std::vector<std::weak_ptr<LocalAdvert>> adverts_;
  std::weak_ptr<LocalAdvert> showing_;
  bool panel_pending_ = false;
  bool close_requested_ = false;
  double show_until_ = 0;
  double now_ = 0;
  World* world_ = nullptr;
  struct Panel;
  std::unique_ptr<Panel> panel_;
  std::vector<LoadRecord> loads_;
};

}  // namespace kv
