#pragma once

#include <string>
#include <utility>
#include <vector>

// What a redeem code does, as data/redeem_codes.json gives it.
enum class RedeemAction : int {
  None = 0,
  ScheduleDailyReminder,  // the daily reminder in one hour
  DailyBossAvailable,     // the daily boss may be fought again
  ShowOnlinePlayers,      // the online screen's player count label
  LogWeaponDps,           // every weapon's stored damage per second to the log
  Vibrate,
};

struct RedeemCodeEntry {
  // Tickets and tokens given once: only while `onceKey` is missing, which
  // the grant then stores. Without a key it is given each time the code runs.
  struct Grant {
    std::string onceKey;
    int tickets = 0;
    int tokens = 0;
  };

  std::string code;
  // A developer's code, taken only while the setting allows them.
  bool developer = false;
  // Works only while the Christmas event runs; otherwise does nothing at all.
  bool christmasOnly = false;
  // The whole code works only while this key is missing, and stores it.
  std::string onceKey;
  std::vector<Grant> grants;
  // Stored every time the code runs, after the grants.
  std::vector<std::pair<std::string, int>> setInts;
  std::vector<std::pair<std::string, std::string>> setTexts;
  RedeemAction action = RedeemAction::None;
  // Shows the "redeemed" notice.
  bool showRedeemed = true;
};
