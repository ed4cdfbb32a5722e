#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/button.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/input_field.h"
#include "engine/ref.h"
#include "engine/text.h"
#include "name_rules.h"

class DatabaseManager;

// The name panel: checks a typed name against the local rules, asks the
// backend whether it is free, and stores it once the player accepts.
class PlayerNameSettingManager : public kv::Component {
 public:
  // The stored public name; whether it may be changed this week is
  // Stats::kChangeName.
  static constexpr const char* kName = "name";
  kv::Ref<DatabaseManager> databaseManager;
  kv::Ref<kv::Text> displayedPlayername;
  kv::Ref<kv::InputField> inputfield;
  // The refused words, one per line.
  std::string badwords;
  kv::Ref<kv::GameObject> tooShort, tooLong, notAllowed, available, alreadyInUse, acceptDenied;
  kv::Ref<kv::Button> acceptButton;
  bool checkingName = false;
  std::string nameAvailable;
  std::vector<std::string> unavailableNames = kv::NameRules::unavailable_names();
  kv::Ref<kv::GameObject> normalGroup, changedNameGroup;

  void ShowSettings();
  void EnteredName();
  void Accept();
  void AllowNameChange();
  void CheckNameAvailability(const std::string& entered_name);
  void NameAvailable(const std::string& acceptedName);
  void NameNotAvailable();

  static bool ArrayHas(const std::vector<std::string>& array, std::string_view word);

 protected:
  void start() override;

 private:
  void HideAlerts();
  void Show(const kv::Ref<kv::GameObject>& alert);
  const kv::NameRules& Rules();
  bool InputChangedDuringCheck();

  kv::NameRules rules_;
  std::string rulesSource_;  // the badwords text the rules were built from
  bool rulesBuilt_ = false;
  std::string checkedName_;  // the text the running or last check was sent for
};
