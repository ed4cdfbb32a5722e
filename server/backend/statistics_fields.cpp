/*
 * Builds the ordered list of statistics field names once and answers whether a name is in it.
 * build() appends the names group by group, statistics_fields() keeps the result for the life of
 * the process, and is_statistics_field() looks names up in a hash set made from that same list.
 */
#include "statistics_fields.h"

#include <unordered_set>

namespace kv::backend {

namespace {

std::vector<std::string> build() {
  std::vector<std::string> f = {"appOpens",       "gametime",        "bossFight_1p",     "bossFight_2p",
                                "endless_1p",     "endless_2p",      "versus_Plays",     "dailyBoss_1p",
                                "dailyBoss_2p",   "online_bossFight", "online_versus"};
  // Both ends are included: ("boss", 1, 10, "_record") appends boss1_record to boss10_record.
  auto numbered = [&](const std::string& prefix, int from, int to, const std::string& suffix = "") {
    for (int i = from; i <= to; ++i) f.push_back(prefix + std::to_string(i) + suffix);
  };
  numbered("boss", 1, 10, "_record");
  for (const char* s : {"endless_record", "dailyBoss_Wins", "bossFight_revives", "endless_revives",
                        "dailyBoss_revives"}) {
    f.push_back(s);
  }
  numbered("owned_background", 1, 13);
  numbered("used_background", 0, 13);
  // Owned and used ranges differ on purpose of order and content: there is owned_ship5 but no
  // owned_ship4, while used_ship starts at 1.
  numbered("owned_ship", 5, 21);
  numbered("used_ship", 1, 21);
  for (const char* s : {"owned_upgrade_life", "owned_upgrade_weapon", "owned_upgrade_inactiveshots",
                        "used_upgrade_size", "used_upgrade_speed", "used_upgrade_life", "used_upgrade_weapon",
                        "used_upgrade_inactiveshots"}) {
    f.push_back(s);
  }
  numbered("owned_weapon", 2, 9);
  numbered("used_weapon", 1, 9);
  numbered("versus_Gun", 1, 9);
  for (const char* s : {"option_normal", "option_hard", "option_gamespeed", "option_playerswitch",
                        "option_lastchance", "option_sharedlife", "option_bestperformance",
                        "watched_dailyticket", "watched_dailyboss", "watched_vip", "watched_revive",
                        "received_dailyticket"}) {
    f.push_back(s);
  }
  // Kept apart from the earlier boss records because position in the list matters; merging the two
  // runs would shift the fields between them.
  numbered("boss", 1, 10, "_record_hard");
  for (const char* s : {"endless_record_hard", "dailyBoss_Tries_boss1", "dailyBoss_Tries_boss2",
                        "dailyBoss_Wins_boss1", "dailyBoss_Wins_boss2"}) {
    f.push_back(s);
  }
  return f;
}

}  // namespace

const std::vector<std::string>& statistics_fields() {
  static const std::vector<std::string> fields = build();
  return fields;
}

bool is_statistics_field(const std::string& name) {
  // Both calls return the same static vector, so begin() and end() belong together; returning it
  // by value would break this. The lookup is exact, letter case included.
  static const std::unordered_set<std::string> set(statistics_fields().begin(), statistics_fields().end());
  return set.count(name) != 0;
}

}  // namespace kv::backend
