#include "modes/RecordLines.h"

#include "core/Prefs.h"
#include "engine/text.h"
#include "shell/Stats.h"

namespace {

// The highest level from `from` down to 1 whose key holds at least `least`.
int Highest(int from, const char* suffix, int least) {
  for (int n = from; n >= 1; --n)
    if (Prefs::GetInt(Prefs::Key(Stats::kBoss, n, suffix)) >= least) return n;
  return 0;
}

}  // namespace

std::string BossFightInfo::Record() {
  // NOTE: nothing writes the "_Defeats" keys; the won levels ("_record")
  // stand in, so a player who has beaten bosses never reads "-".
  int n = Highest(9, "_Defeats", 1);
  if (n == 0) n = Highest(10, Stats::kRecord, 1);
  return n == 0 ? "-" : std::to_string(n);
}

void BossFightInfo::Open() {
  if (kv::Text* t = matchesPlayedText.get()) t->text = std::to_string(Prefs::GetInt(Stats::kBossFightPlays));
  if (kv::Text* t = recordText.get()) t->text = Record();
}

std::string Stats_BF_Endless::CampaignRecord() {
  const int n = Highest(10, Stats::kRecord, 1);
  return n == 0 ? "-" : std::to_string(n);
}

void Stats_BF_Endless::Refresh() {
  kv::Text* t = recordText.get();
  if (t == nullptr) return;
  t->text = stat == 0 ? CampaignRecord() : std::to_string(Prefs::GetInt("endless_record"));
}
