/*
 * Shows which maps are on offer and stores the chosen one. Open works the offers out anew from the
 * match and boss-win counts at each call. Switch checks only the range of the id, so what is
 * earned is decided by the objects Open shows.
 */
#include "shell/MapManager.h"

#include <string>

#include "core/Prefs.h"
#include "shell/Stats.h"

namespace {

// The two objects are opposites: showing the map hides its disabled version, and the reverse.
void Offer(const kv::Ref<kv::GameObject>& map, const kv::Ref<kv::GameObject>& disabled, bool offered) {
  if (kv::GameObject* o = map.get()) o->set_active(offered);
  if (kv::GameObject* o = disabled.get()) o->set_active(!offered);
}

}  // namespace

void MapManager::Open() {
  Stats* stats = Stats::Instance();
  const int played = stats != nullptr ? stats->GetMatchesPlayed() : 0;
  const int wins = stats != nullptr ? stats->GetDailyBossWins() : 0;
  const bool map1Offered = played >= kMatchesForMap1;
  Offer(map1, map1Disabled, map1Offered);
  // After 13 matches the text reads "Play 7 matches."; without a Stats instance the count is taken
  // as 0 and it asks for 20.
  if (!map1Offered)
    if (kv::Text* text = map1DisabledText.get()) text->set_text("Play " + std::to_string(kMatchesForMap1 - played) + " matches.");
  Offer(map2, map2Disabled, wins > 0);
}

void MapManager::Switch(int mapId) {
  if (mapId < 0 || mapId >= kMaps) return;
  for (int i = 0; i < kMaps; ++i) {
    kv::Image* edge = edges[static_cast<std::size_t>(i)].get();
    if (edge == nullptr) continue;
    if (i == mapId)
      edge->color = selectedColor;
    else
      edge->color = i == kChristmasMap ? christmasEdgeColor : defaultEdgeColor;
  }
  // LoadMap reads this key to restore the choice.
  Prefs::SetInt("Map", mapId);
  Prefs::SetInt("map_InUse", mapId);
}
