/*
 * Fills the mode hooks of a world, so that the modes can ask for music, sounds, adverts and event
 * counts without knowing the services behind them. Managers are looked up at each call, not when
 * the hooks are filled, so they may be created later, and a missing one turns the call into
 * nothing. The lambdas that capture the world keep a raw pointer, so it must outlive them.
 */
#include <string_view>

#include "backend/EventManager.h"
#include "backend/GameEvent_Christmas.h"
#include "backend/GameEvent_Halloween.h"
#include "core/MatchHooks.h"
#include "engine/world.h"
#include "modes/ModeHooks.h"
#include "modes/Warning.h"
#include "scenes/main/main_parts.h"
#include "services/AdvertisementManager.h"
#include "shell/MusicManager.h"

namespace korvane::main_scene {

void FillHooks(kv::World& world) {
  ModeHooks& hooks = ModeHooks::Of(world);
  kv::World* w = &world;
  hooks.startMusic = [w] {
    if (MusicManager* m = MusicManager::InstanceIn(*w)) m->StartMusic();
  };
  hooks.endMusic = [w] {
    if (MusicManager* m = MusicManager::InstanceIn(*w)) m->EndMusic();
  };
  hooks.gameOverMusic = [w] {
    if (MusicManager* m = MusicManager::InstanceIn(*w)) {
      m->StopMusic();
      m->GameOver();
    }
  };
  hooks.playSound = [w](std::string_view clip) {
    // Sounds pass on to the match's own hook, which may be unset and is therefore tested before
    // the call.
    const MatchHooks& match = MatchHooks::Of(*w);
    if (match.playSound) match.playSound(clip);
  };
  hooks.showInterstitial = [w] {
    if (AdvertisementManager* a = AdvertisementManager::InstanceIn(*w)) a->ShowInterstitialAD();
  };
  hooks.showReviveVideo = [w] {
    AdvertisementManager* a = AdvertisementManager::InstanceIn(*w);
    if (a != nullptr && a->IsReady_Revive()) a->ShowVideoAD_Revive();
    else if (Warning* warning = Warning::InstanceIn(*w)) warning->ShowWarning_Buttons("Try again later");
  };
  // The seasonal events count the ships used and the fourth boss beaten while they run.
  hooks.reportUsedShip = [](int shipId) {
    // Halloween is asked first, so a ship counts for one event at most, even if both were
    // available.
    if (GameEvent_Halloween* halloween = EventManager::Halloween()) halloween->SelectedSpaceship(shipId);
    else if (GameEvent_Christmas* christmas = EventManager::Christmas()) christmas->SelectedSpaceship(shipId);
  };
  hooks.reportBoss4Defeated = [] {
    if (GameEvent_Halloween* halloween = EventManager::Halloween()) halloween->DefeatedBoss4();
  };
}

}  // namespace korvane::main_scene
