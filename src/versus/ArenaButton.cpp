/*
 * Drives the arena's entry, the locked or available versus page and the win counters, all from
 * stored values. ArenaButton checks the stored number of boss fights at start, for the overlay and
 * the badge, and again on each tap. Stats_Versus shows the two win counts and can set them back to
 * zero.
 */
#include "versus/ArenaButton.h"

#include "core/Prefs.h"
#include "core/Warning.h"
#include "engine/button.h"
#include "engine/game_object.h"
#include "engine/text.h"
#include "engine/world.h"
#include "shell/Stats.h"

namespace {

constexpr const char* kArenaOpened = "Arena_Opened";
// VersusManager writes the two win keys under the same spelling when a match ends, so both places
// have to change together.
constexpr const char* kRedWins = "versus_RedWins";
constexpr const char* kBlueWins = "versus_BlueWins";

}  // namespace

bool ArenaButton::Unlocked() {
  return Prefs::HasKey(Stats::kBossFightPlays) && Prefs::GetInt(Stats::kBossFightPlays) >= kRequiredBossFights;
}

std::string ArenaButton::LockedWarning(int missingFights) {
  return "To unlock the Arena, play " + std::to_string(missingFights) + " more Boss Fights";
}

void ArenaButton::start() {
  // Begins with the locked look, which simply stays when too few fights were played.
  kv::set_active(hideLayer, true);
  kv::set_active(arenaNotification, false);
  if (!Unlocked()) return;
  kv::set_active(arenaNotification, !Prefs::HasKey(kArenaOpened));
  kv::set_active(hideLayer, false);
}

void ArenaButton::OpenArena() {
  if (!Unlocked()) {
    // With 3 boss fights played the warning asks for 5 - 3 = 2 more; without a stored count it
    // asks for all 5.
    const int played = Prefs::HasKey(Stats::kBossFightPlays) ? Prefs::GetInt(Stats::kBossFightPlays) : 0;
    if (Warning* warning = Warning::InstanceIn(world())) warning->ShowWarning(LockedWarning(kRequiredBossFights - played), true);
    return;
  }
  // Storing the key keeps start from showing the badge again.
  Prefs::SetInt(kArenaOpened, 1);
  kv::set_active(arenaNotification, false);
  if (kv::Button* button = arenaButton.get()) button->on_click.invoke();
}

void Versus_Requirement::Open() {
  const bool available = Prefs::GetInt("boss2_Defeats") > 0;
  kv::set_active(versusAvailable, available);
  kv::set_active(versusLocked, !available);
}

void Stats_Versus::start() { SetTexts(); }

void Stats_Versus::SetTexts() {
  if (kv::Text* red = redWinsText.get()) red->set_text(std::to_string(Prefs::GetInt(kRedWins)));
  if (kv::Text* blue = blueWinsText.get()) blue->set_text(std::to_string(Prefs::GetInt(kBlueWins)));
}

void Stats_Versus::ResetStats() {
  Prefs::SetInt(kRedWins, 0);
  Prefs::SetInt(kBlueWins, 0);
  SetTexts();
}
