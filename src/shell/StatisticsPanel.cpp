/*
 * Pairs each caption with a function that reads its figure from the stored statistics and returns
 * it as text. Open() refreshes the labels before it shows the window, and Refresh() matches rows
 * to labels by index alone. The helpers join counters, add up numbered keys and format times.
 */
#include "shell/StatisticsPanel.h"

#include <cmath>
#include <cstdio>

#include "core/Prefs.h"
#include "core/Window.h"
#include "engine/text.h"
#include "shell/AppOpenData.h"
#include "shell/Stats.h"

namespace {

std::string Count(const char* key) { return std::to_string(Prefs::GetInt(key)); }

// Both ends are included, so 1 to 10 reads ten keys, each built from prefix, number and suffix.
int Sum(const char* prefix, const char* suffix, int first, int last) {
  int total = 0;
  for (int n = first; n <= last; ++n) total += Prefs::GetInt(Prefs::Key(prefix, n, suffix));
  return total;
}

// The highest level won at least once, as the record lines show it.
std::string FurthestLevel() {
  // Searches downwards, so the first level with a record is the highest; gaps below it don't
  // matter.
  for (int level = 10; level >= 1; --level)
    if (Prefs::GetInt(Prefs::Key(Stats::kBoss, level, Stats::kRecord)) > 0) return std::to_string(level);
  return "-";
}

std::string Pair(int a, int b) { return std::to_string(a) + " / " + std::to_string(b); }

int MatchesPlayed() {
  if (Stats* stats = Stats::Instance()) return stats->GetMatchesPlayed();
  // The same three counters that Stats adds up, read directly when no Stats object exists.
  return Prefs::GetInt(Stats::kBossFightPlays) + Prefs::GetInt("versus_Plays") + Prefs::GetInt("dailyBoss_Tries");
}

}  // namespace

const std::vector<StatisticsPanel::Row>& StatisticsPanel::Rows() {
  // The table is built once, but it holds functions rather than results, so every call reads the
  // current values. The lambdas must stay without captures to convert to the plain function
  // pointer in Row. Moving a row here means moving its label in `values` too.
  static const std::vector<Row> rows = {
      {"TIME PLAYED", [] { return PlayTime(Prefs::GetInt("gametime")); }},
      {"MATCHES PLAYED", [] { return std::to_string(MatchesPlayed()); }},
      {"BOSS FIGHTS", [] { return Count(Stats::kBossFightPlays); }},
      {"FURTHEST LEVEL", [] { return FurthestLevel(); }},
      {"BOSSES BEATEN / HARD", [] { return Pair(Sum(Stats::kBoss, Stats::kRecord, 1, 10), Sum(Stats::kBoss, Stats::kRecordHard, 1, 10)); }},
      {"BEST TIME", [] { return BestTime(Prefs::GetFloat(Stats::kBossFightNormalTime, -1.0f)); }},
      {"BEST TIME HARD", [] { return BestTime(Prefs::GetFloat(Stats::kBossFightHardTime, -1.0f)); }},
      {"ENDLESS RECORD / HARD", [] { return Pair(Prefs::GetInt("endless_record"), Prefs::GetInt("endless_record_hard")); }},
      {"DAILY BOSS WINS / TRIES", [] { return Pair(Prefs::GetInt("dailyBoss_Wins"), Prefs::GetInt("dailyBoss_Tries")); }},
      {"VERSUS MATCHES", [] { return Count("versus_Plays"); }},
      {"ONLINE MATCHES", [] { return std::to_string(Prefs::GetInt("online_bossFight") + Prefs::GetInt("online_versus")); }},
      {"REVIVES", [] {
         return std::to_string(Prefs::GetInt(Stats::kBossFightRevives) + Prefs::GetInt("endless_revives") +
                               Prefs::GetInt("dailyBoss_revives"));
       }},
      {"UPGRADES CHOSEN", [] {
         int total = 0;
         for (const char* key : {"used_upgrade_size", "used_upgrade_speed", "used_upgrade_life", "used_upgrade_weapon",
                                 "used_upgrade_inactiveshots"})
           total += Prefs::GetInt(key);
         return std::to_string(total);
       }},
      {"APP STARTS", [] { return Count(AppOpenData::kStartups); }},
  };
  return rows;
}

std::string StatisticsPanel::PlayTime(int seconds) {
  if (seconds < 0) seconds = 0;
  char text[32];
  if (seconds >= 3600) {
    // The minutes are what is left after whole hours: 3900 s gives 1 and 65 % 60 = 5, shown as "1h
    // 05m". Seconds are dropped.
    std::snprintf(text, sizeof text, "%dh %02dm", seconds / 3600, seconds / 60 % 60);
  } else {
    std::snprintf(text, sizeof text, "%dm %02ds", seconds / 60, seconds % 60);
  }
  return text;
}

std::string StatisticsPanel::BestTime(float seconds) {
  // Written as a negation so that NaN also ends up as "-", along with the -1 that stands for no
  // time yet.
  if (!(seconds >= 0.0f)) return "-";
  // Rounds down first, so a time is never shown as longer than it was: 83.9 s becomes 83, shown as
  // "1:23".
  const long whole = std::lround(std::floor(seconds));
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
  return text;
}

void StatisticsPanel::Refresh() {
  const std::vector<Row>& rows = Rows();
  // Stops at the shorter list, so surplus rows or labels are left as they are.
  for (std::size_t i = 0; i < rows.size() && i < values.size(); ++i)
    if (kv::Text* label = values[i].get()) label->text = rows[i].value();
}

void StatisticsPanel::Open() {
  Refresh();
  if (Window* w = window.get()) w->Appear();
}
