/*
 * Checks a typed player name and stores it once accepted. EnteredName tests length and words
 * locally, then CheckNameAvailability asks the database, and NameAvailable or NameNotAvailable
 * takes the result. checkingName lets one check run at a time, and checkedName_ keeps the text it
 * was started for. Accept stores only nameAvailable, which a passed check fills and the next run
 * of EnteredName empties.
 */
#include "backend/PlayerNameSettingManager.h"

#include "backend/DatabaseManager.h"
#include "core/Prefs.h"
#include "engine/log.h"
#include "shell/Stats.h"

namespace {

void SetInteractable(const kv::Ref<kv::Button>& button, bool on) {
  if (kv::Button* b = button.get()) b->interactable = on;
}

}  // namespace

bool PlayerNameSettingManager::ArrayHas(const std::vector<std::string>& array, std::string_view word) {
  return kv::NameRules::array_has(array, word);
}

const kv::NameRules& PlayerNameSettingManager::Rules() {
  // Parses the word list again only when badwords has changed; the flag forces the first build
  // even if both texts are already equal.
  if (!rulesBuilt_ || rulesSource_ != badwords) {
    rules_ = kv::NameRules(kv::NameRules::parse_word_list(badwords));
    rulesSource_ = badwords;
    rulesBuilt_ = true;
  }
  return rules_;
}

void PlayerNameSettingManager::start() {
  // A stored 0 means the change is used up; a missing key leaves it open.
  const bool changedThisWeek = Prefs::HasKey(Stats::kChangeName) && Prefs::GetInt(Stats::kChangeName) == 0;
  kv::set_active(changedNameGroup, changedThisWeek);
  kv::set_active(normalGroup, !changedThisWeek);
}

void PlayerNameSettingManager::HideAlerts() {
  for (const auto* alert : {&tooShort, &tooLong, &notAllowed, &available, &alreadyInUse, &acceptDenied})
    kv::set_active(*alert, false);
}

void PlayerNameSettingManager::Show(const kv::Ref<kv::GameObject>& alert) {
  HideAlerts();
  kv::set_active(alert, true);
}

void PlayerNameSettingManager::ShowSettings() {
  HideAlerts();
  if (kv::InputField* field = inputfield.get()) {
    // Set without notify, so that clearing the field does not count as typing.
    field->set_text_without_notify("");
    field->activate();  // the panel is there to type a name: the keyboard goes to it at once
  }
  if (kv::Text* label = displayedPlayername.get()) {
    const std::string name = Prefs::GetString(PlayerNameSettingManager::kName);
    label->text = DatabaseManager::IsNoName(name) ? std::string() : name;
  }
  SetInteractable(acceptButton, false);
}

void PlayerNameSettingManager::EnteredName() {
  const std::string input = inputfield ? inputfield->text() : std::string();
  HideAlerts();
  // Show hides this one too, so acceptDenied stays up only while an answer is awaited.
  kv::set_active(acceptDenied, true);
  SetInteractable(acceptButton, false);
  nameAvailable.clear();
  // Every keystroke runs these checks: their steps are debugging lines.
  kv::log_debug("++++ Checking Name..");

  switch (kv::NameRules::check_length(input)) {
    case kv::NameVerdict::too_short:
      Show(tooShort);
      return;
    case kv::NameVerdict::too_long:
      Show(tooLong);
      return;
    default:
      break;
  }
  kv::log_debug("++++ Not short/long..");
  // Nothing is queued here: with "Falco" under check and "Falcon" typed, the answer for "Falco"
  // makes InputChangedDuringCheck start the check of "Falcon".
  if (checkingName) return;

  // The offensive words, the reserved names and the character rules are the
  // ones the backend applies too.
  const bool reserved = ArrayHas(unavailableNames, input);
  if (reserved || !Rules().is_allowed(input)) {
    Show(notAllowed);
    return;
  }
  kv::log_debug("++++ No bad words!..");
  if (checkingName) return;
  CheckNameAvailability(input);
}

void PlayerNameSettingManager::CheckNameAvailability(const std::string& entered_name) {
  checkingName = true;
  checkedName_ = entered_name;
  kv::log_info("++++ Checking availability..");
  DatabaseManager* db = databaseManager ? databaseManager.get() : DatabaseManager::Instance();
  if (db == nullptr) {
    // A missing database counts as a refusal. The call also clears checkingName, without which
    // later input would get no further than the length check.
    NameNotAvailable();
    return;
  }
  db->IsNameAvailable(entered_name);
}

bool PlayerNameSettingManager::InputChangedDuringCheck() {
  const kv::InputField* field = inputfield.get();
  if (field == nullptr || field->text() == checkedName_) return false;
  // NOTE: the player typed on while the backend checked an older text; that
  // answer says nothing about the name now shown, so the shown one is checked.
  EnteredName();
  return true;
}

void PlayerNameSettingManager::NameAvailable(const std::string& acceptedName) {
  kv::log_info("++++ Available!..");
  // Must be cleared before InputChangedDuringCheck, whose EnteredName call would otherwise return
  // without a new check.
  checkingName = false;
  if (InputChangedDuringCheck()) return;
  HideAlerts();
  nameAvailable = acceptedName;
  kv::set_active(available, true);
  kv::set_active(acceptDenied, false);
  SetInteractable(acceptButton, true);
}

void PlayerNameSettingManager::NameNotAvailable() {
  kv::log_info("++++ Not available!..");
  checkingName = false;
  if (InputChangedDuringCheck()) return;
  Show(alreadyInUse);
}

void PlayerNameSettingManager::Accept() {
  if (nameAvailable.empty()) return;
  Prefs::SetInt(Stats::kChangeName, 0);
  // SetNewName is not passed the name, so it is stored in Prefs before that call.
  Prefs::SetString(PlayerNameSettingManager::kName, nameAvailable);
  DatabaseManager* db = databaseManager ? databaseManager.get() : DatabaseManager::Instance();
  if (db != nullptr) db->SetNewName();
  HideAlerts();
  kv::set_active(changedNameGroup, true);
  kv::set_active(normalGroup, false);
}

// Switches the panels only; the stored kChangeName stays, and start reads it again.
void PlayerNameSettingManager::AllowNameChange() {
  kv::set_active(normalGroup, true);
  kv::set_active(changedNameGroup, false);
}
