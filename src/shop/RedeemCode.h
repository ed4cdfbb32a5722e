#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/input_field.h"
#include "engine/ref.h"
#include "shop/RedeemCodeEntry.h"

class DailyBossSchedule;

// The redeem-code box: promotional codes that grant tickets, tokens or ships
// once, and the developers' codes. Codes are compared upper-cased, so case
// does not matter; an unknown code does nothing at all.
class RedeemCode : public kv::Component {
 public:
  kv::Ref<kv::InputField> redeemCodeField;
  kv::Ref<kv::GameObject> codeRedeemed;
  kv::Ref<DailyBossSchedule> dailyBossSchedule;
  // The online screen's player count, which a developer code shows.
  kv::Ref<kv::GameObject> onlinePlayerCount;
  std::vector<RedeemCodeEntry> codes;
  // Taken from the settings when the box is created.
  bool developerCodes = true;

  // Submits the text of the box.
  void RedeemCode_Enter();
  // Redeems `text` as if typed; false when no code matched.
  bool Redeem(std::string_view text);

  static std::string Upper(std::string_view text);

 protected:
  void awake() override;

 private:
  void Run(const RedeemCodeEntry& entry);
  void RunAction(RedeemAction action);
};
