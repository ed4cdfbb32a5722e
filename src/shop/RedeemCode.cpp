/*
 * Matches typed text against the list of codes and carries out the entry it finds. Redeem does the
 * matching, Run checks the conditions, gives the grants and stores the keys, and RunAction
 * performs the one extra action. Keys in Prefs remember what was already given, so the limits
 * outlast the session.
 */
#include "shop/RedeemCode.h"

#include <cctype>

#include "core/Prefs.h"
#include "core/SeasonalEvents.h"
#include "economy/TicketManager.h"
#include "engine/device_service.h"
#include "engine/log.h"
#include "modes/DailyBossSchedule.h"
#include "services/NotificationManager.h"
#include "shell/Manager.h"

// Only the exact value "off" disables the developers' codes; any other text leaves them on.
void RedeemCode::awake() { developerCodes = kv::SettingsService::Of(world()).developer_codes != "off"; }

std::string RedeemCode::Upper(std::string_view text) {
  std::string out(text);
  // std::toupper is undefined for negative values, which a plain char can hold, hence the cast to
  // unsigned char first.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

void RedeemCode::RedeemCode_Enter() {
  if (kv::InputField* field = redeemCodeField.get()) Redeem(field->text());
}

bool RedeemCode::Redeem(std::string_view text) {
  const std::string entered = Upper(text);
  // Keeps an empty box from matching an entry whose code is empty.
  if (entered.empty()) return false;
  for (const RedeemCodeEntry& entry : codes) {
    if (entry.developer && !developerCodes) continue;
    if (Upper(entry.code) != entered) continue;
    // The first matching entry ends the search. The result is true even if Run then declines, for
    // example because the code was already used.
    Run(entry);
    return true;
  }
  return false;
}

void RedeemCode::Run(const RedeemCodeEntry& entry) {
  if (entry.christmasOnly) {
    const SeasonalEvents* events = SeasonalEvents::In(world());
    if (events == nullptr || !events->ChristmasRuns()) return;
  }
  if (!entry.onceKey.empty() && Prefs::HasKey(entry.onceKey)) return;
  TicketManager* tickets = TicketManager::Instance();
  for (const RedeemCodeEntry::Grant& grant : entry.grants) {
    // Skips this one grant only: a code whose first grant was taken earlier can still give its
    // second.
    if (!grant.onceKey.empty() && Prefs::HasKey(grant.onceKey)) continue;
    if (tickets != nullptr) {
      if (grant.tickets != 0) tickets->AddTicket(grant.tickets, false);
      if (grant.tokens != 0) tickets->AddTokens(grant.tokens);
    }
    if (!grant.onceKey.empty()) Prefs::SetInt(grant.onceKey, 1);
  }
  if (!entry.onceKey.empty()) Prefs::SetInt(entry.onceKey, 1);
  // Written after the once-key, so an entry here with the same name replaces the 1 stored above.
  for (const auto& [key, value] : entry.setInts) Prefs::SetInt(key, value);
  for (const auto& [key, value] : entry.setTexts) Prefs::SetString(key, value);
  RunAction(entry.action);
  if (entry.showRedeemed)
    if (kv::GameObject* notice = codeRedeemed.get()) notice->set_active(true);
}

void RedeemCode::RunAction(RedeemAction action) {
  switch (action) {
    case RedeemAction::None: break;
    case RedeemAction::ScheduleDailyReminder:
      if (NotificationManager* notifications = NotificationManager::Instance())
        notifications->ScheduleLocalNotification_Daily(1);
      break;
    case RedeemAction::DailyBossAvailable:
      if (DailyBossSchedule* schedule = dailyBossSchedule.get()) schedule->DailyAvailable();
      break;
    case RedeemAction::ShowOnlinePlayers:
      if (kv::GameObject* label = onlinePlayerCount.get()) label->set_active(true);
      break;
    case RedeemAction::LogWeaponDps:
      // The same nine weapons whose keys the StoredKeys table lists.
      for (int id = 1; id <= 9; ++id) {
        const std::string key = Prefs::Key("weapon", id, "_dps");
        // NOTE: the keys start as the integer 0 and hold floats once a match wrote them.
        const float dps = Prefs::Store().type_of(key) == kv::StoreType::Int ? static_cast<float>(Prefs::GetInt(key))
                                                                             : Prefs::GetFloat(key);
        kv::log_info("{}: {}", key, dps);
      }
      break;
    case RedeemAction::Vibrate:
      if (Manager* manager = Manager::Instance()) manager->VibrateOnce();
      break;
  }
}
