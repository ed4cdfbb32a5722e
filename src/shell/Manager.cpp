#include "shell/Manager.h"

#include <cstdio>
#include <memory>

#include "core/LocalNotifications.h"
#include "core/Prefs.h"
#include "core/Window.h"
#include "economy/FewMoreTickets.h"
#include "economy/TicketManager.h"
#include "engine/device_service.h"
#include "engine/log.h"
#include "engine/store_service.h"
#include "shell/PerformanceManager.h"

namespace {
constexpr int kVibrationMilliseconds = 200;

// Present once RunOnStart has handed this world's quit step to the device.
struct QuitStepRegistered : kv::Service {};
}  // namespace

void Manager::awake() {
  Prefs::SetString("ver", update);
  Services::Provide<MatchOptions>(*this, *this);
  Services::Provide<CouponHint>(*this, *this);
}

void Manager::on_destroy() {
  Services::Withdraw<MatchOptions>(*this, *this);
  Services::Withdraw<CouponHint>(*this, *this);
}

void Manager::on_enable() {
  // NOTE: the start-up steps run once; the manager's object may be shown
  // and hidden again while the scene lives.
  if (startedUp_) return;
  startedUp_ = true;

  const std::string version = "Ver " + update;
  if (kv::Text* label = versionText.get()) label->set_text(version);
  if (kv::Text* label = versionTextUpdate.get()) label->set_text(version);
  // The menu runs paused; every match sets its own time scale when it starts.
  world().time().time_scale = 0.0f;

  if (!Prefs::HasKey("Update_" + updateWindowPref))
    if (Window* window = updateWindow.get()) window->Appear();
  if (!Prefs::HasKey(Manager::kRateUs) && Prefs::GetInt("menuOpens") > 6 && Prefs::GetInt(Manager::kPreviousGameTime) != 0)
    if (Window* window = rateWindow.get()) window->Appear();

  AccountPlayTime(world());
  RefreshFewTickets();
}

bool Manager::BestPerformance() const {
  const PerformanceManager* performance = PerformanceManager::InstanceIn(world());
  return performance != nullptr && performance->isBestPerformance;
}

void Manager::VibrateOnce() { kv::DeviceService::Of(world()).vibrate(kVibrationMilliseconds); }

void Manager::AccountPlayTime(kv::World& world) {
  kv::Store& store = kv::StoreService::Of(world);
  const int previous = store.get_int(Manager::kPreviousGameTime);
  // Game time stands still while the time scale is 0, so menus add nothing.
  const int now = static_cast<int>(world.time().time);
  store.set_int(Manager::kPreviousGameTime, now);
  store.add_int(Manager::kGameTime, now - previous);
}

void Manager::RefreshFewTickets() {
  kv::GameObject* hint = onlyFewTickets.get();
  if (hint == nullptr) return;
  const bool close = FewMoreTickets::IsCloseToCoupon(Prefs::GetInt(TicketManager::kTickets));
  hint->set_active(close);
  // A hint that counts the missing tickets keeps its number current.
  if (close)
    if (auto* few = hint->get_component<FewMoreTickets>()) few->SetTickets();
}

// Ends the pause that on_enable set, using the chosen speed instead of a plain 1.
void Manager::StartTimescale() { world().time().time_scale = gameTimescale; }

void Manager::SetPlayerSwitch(bool value) { playerSwitch = value; }

void Manager::ReloadMenu() { world().load_scene(kMainScene); }

void Manager::ClosedUpdate() { Prefs::SetInt("Update_" + updateWindowPref, 1); }

void Manager::ClosedRate() { Prefs::SetInt(Manager::kRateUs, 1); }

void Manager::Rate() {
  Prefs::SetInt(Manager::kRateUs, 1);
  OpenLink(kv::SettingsService::Of(world()).links.store_page);
}

void Manager::OpenStore() { OpenLink(kv::SettingsService::Of(world()).links.other_game_store_page); }
void Manager::OpenSoundCloud() { OpenLink(kv::SettingsService::Of(world()).links.music_page); }
void Manager::OpenDiscord() { OpenLink(kv::SettingsService::Of(world()).links.community_chat_invite); }
void Manager::OpenPrivacyPolicy() { OpenLink(kv::SettingsService::Of(world()).links.privacy_policy); }
void Manager::OpenDonation() { OpenLink(kv::SettingsService::Of(world()).links.donation_page); }

void Manager::OpenEmail() { SendEmail(); }

void Manager::SendEmail() { OpenLink(EmailLink(kv::SettingsService::Of(world()).links.contact_address)); }

void Manager::OpenLink(std::string_view url) {
  // The device refuses anything but web and mail addresses.
  kv::DeviceService::Of(world()).open_url(url);
}

std::string Manager::MyEscapeURL(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (const char c : text) {
    // The cast matters where char is signed: a byte above 127 would be negative, and the shift
    // below would index outside kHex.
    const auto byte = static_cast<unsigned char>(c);
    const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                            (byte >= '0' && byte <= '9') || byte == '-' || byte == '_' || byte == '.' ||
                            byte == '~';
    if (unreserved) {
      out += c;
    } else if (byte == ' ') {
      // Form escaping writes a space as "+"; mail programs want "%20".
      out += "%20";
    } else {
      out += '%';
      // High half first, then low half: "&" is 0x26 and becomes "%26". A UTF-8 letter of two bytes
      // becomes two such groups.
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    }
  }
  return out;
}

std::string Manager::EmailLink(std::string_view contactAddress) {
  return "mailto:" + std::string(contactAddress) + "?subject=" + MyEscapeURL("Korvane") + "&body=" + MyEscapeURL("");
}

int Manager::CouponReminderHours(int tickets, int localHour) {
  if (!FewMoreTickets::IsCloseToCoupon(tickets)) return -1;
  // Hour 41 counted from today's midnight is 17:00 tomorrow. A quit at 10 gives 31 hours and a
  // quit at 23 gives 18, so the result never collides with the -1 for no reminder.
  return 41 - localHour;
}

void Manager::RunOnStart(kv::World& world) {
  if (world.service<QuitStepRegistered>() != nullptr) return;
  world.add_service(std::make_unique<QuitStepRegistered>());
  kv::World* w = &world;
  kv::DeviceService::Of(world).add_quit_handler([w] { Quit(*w); });
}

void Manager::Quit(kv::World& world) {
  // NOTE: runs after the frame loop, when no world is current, so it reads
  // the store of its own world rather than through Prefs.
  const int tickets = kv::StoreService::Of(world).get_int(TicketManager::kTickets);
  const int hours = CouponReminderHours(tickets, kv::DeviceService::Of(world).local_now().hour);
  if (hours < 0) return;
  if (LocalNotifications* notifications = LocalNotifications::In(world)) notifications->ScheduleCouponReminder(hours);
}
