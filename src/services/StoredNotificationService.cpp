/*
 * Keeps the notification schedule in the store, so it survives a restart, and passes entries to a
 * DesktopNotifier when they fall due. Each change rewrites the whole stored schedule at once. The
 * schedule is read on first use, and entries that fell due while the game was closed are dropped.
 * Delivery happens only in poll(), so nothing appears while the game is not running.
 */
#include "services/StoredNotificationService.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/device_service.h"
#include "engine/log.h"
#include "engine/store_service.h"

namespace kv {

namespace {

// Whole seconds since the epoch; a fraction is cut off, so a reloaded entry may fall due up to a
// second earlier.
long long ToSeconds(std::chrono::system_clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

std::chrono::system_clock::time_point FromSeconds(long long s) {
  return std::chrono::system_clock::time_point(std::chrono::seconds(s));
}

}  // namespace

void LogNotifier::show(const NotificationContent& content) {
  log_info("Notification: {} - {}", content.title, content.body);
}

// Creates the fallback service on first use, so callers always get a reference.
NotificationService& NotificationService::Of(World& world) {
  if (auto* service = world.service<NotificationService>()) return *service;
  return world.add_service<NotificationService>(
      std::make_unique<StoredNotificationService>(world, std::make_unique<LogNotifier>()));
}

StoredNotificationService::StoredNotificationService(World& world, std::unique_ptr<DesktopNotifier> notifier)
    : world_(&world), notifier_(std::move(notifier)) {}

// All due times are set and compared with the device service's clock, so they stay consistent with
// each other.
std::chrono::system_clock::time_point StoredNotificationService::now() const {
  return DeviceService::Of(*world_).now();
}

void StoredNotificationService::initialize() {
  initialized_ = true;
  load();
}

void StoredNotificationService::load() {
  // Every operation on the schedule calls this first, so it works without initialize(), and only
  // the first call reads the store.
  if (loaded_) return;
  loaded_ = true;
  Store& store = StoreService::Of(*world_);
  if (!store.exists(kStoreKey)) return;
  // Parsing with exceptions off yields a discarded value for broken text, which then fails the
  // is_object() test.
  const nlohmann::json stored = nlohmann::json::parse(store.get_string(kStoreKey), nullptr, false);
  if (!stored.is_object() || !stored.contains("pending") || !stored["pending"].is_array()) {
    log_warn("Notifications: the stored schedule is unreadable and is dropped");
    save();
    return;
  }
  next_id_ = stored.value("next", 1LL);
  const auto moment = now();
  bool dropped = false;
  for (const nlohmann::json& entry : stored["pending"]) {
    if (!entry.is_object()) continue;
    PendingNotification n;
    n.id = entry.value("id", std::string());
    n.content = {entry.value("title", std::string()), entry.value("body", std::string()),
                 entry.value("category", std::string())};
    // An entry without a due time gets 0, the epoch, and is therefore dropped as missed.
    n.due = FromSeconds(entry.value("due", 0LL));
    if (n.due <= moment) {
      // The desktop cannot show it while the game is closed, and showing it
      // now would only tell the player to come back to where they are.
      log_info("Notification missed while the game was closed: {}", n.content.title);
      dropped = true;
      continue;
    }
    pending_.push_back(std::move(n));
  }
  if (dropped) save();
}

void StoredNotificationService::save() {
  nlohmann::json list = nlohmann::json::array();
  for (const PendingNotification& n : pending_)
    list.push_back({{"id", n.id},
                    {"title", n.content.title},
                    {"body", n.content.body},
                    {"category", n.content.category},
                    {"due", ToSeconds(n.due)}});
  // The next id is stored along with the list, so numbering continues after a restart and ids are
  // not handed out twice.
  const nlohmann::json stored = {{"next", next_id_}, {"pending", std::move(list)}};
  StoreService::Of(*world_).set_string(kStoreKey, stored.dump());
}

void StoredNotificationService::cancel_all() {
  // Loading first keeps the stored id counter, which the save below would otherwise overwrite, and
  // stops a later load from bringing the old entries back.
  load();
  pending_.clear();
  save();
}

std::string StoredNotificationService::schedule(const NotificationContent& content, std::chrono::seconds delay) {
  load();
  PendingNotification n;
  n.id = std::to_string(next_id_++);
  n.content = content;
  n.due = now() + delay;
  pending_.push_back(n);
  save();
  return n.id;
}

std::vector<PendingNotification> StoredNotificationService::pending() {
  load();
  return pending_;
}

void StoredNotificationService::poll(World&) {
  // Comes before the early returns, because the notifier may still have queued work when nothing
  // is pending here.
  notifier_->poll();
  if (!loaded_ || pending_.empty()) return;
  const auto moment = now();
  std::vector<PendingNotification> due;
  std::erase_if(pending_, [&](const PendingNotification& n) {
    if (n.due > moment) return false;
    due.push_back(n);
    return true;
  });
  if (due.empty()) return;
  // Saved before showing, so a run that ends right after does not find these entries still
  // pending.
  save();
  // pending_ is in the order of scheduling, not of due times, and several entries can fall due
  // within one poll.
  std::sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a.due < b.due; });
  for (const PendingNotification& n : due) notifier_->show(n.content);
}

}  // namespace kv
