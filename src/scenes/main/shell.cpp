/*
 * Creates the App object with the components that serve the whole scene, and the music and sound
 * sources beneath it. The returned Shell carries that object and the ticket manager to the other
 * builders. The options add their components to the same object, and the shop looks up the
 * advertisement manager on it, so this has to run before both.
 */
#include <tuple>

#include "core/AutoAudioGameSpeedAdjuster.h"
#include "economy/TicketManager.h"
#include "engine/audio_service.h"
#include "engine/audio_source.h"
#include "engine/world.h"
#include "scenes/main/main_parts.h"
#include "services/AdvertisementManager.h"
#include "services/NotificationManager.h"
#include "shell/Manager.h"
#include "shell/MusicManager.h"
#include "shell/PerformanceManager.h"
#include "shell/Stats.h"

namespace korvane::main_scene {

namespace {

// Makes a source for the clip and stores it in the slot, which is taken by reference so that the
// manager's own field is filled.
void AddSource(kv::GameObject* object, kv::Ref<kv::AudioSource>& slot, const char* clip) {
  auto* source = object->add_component<kv::AudioSource>();
  source->set_clip(clip);
  slot = source;
}

void BuildMusic(kv::World& world, kv::GameObject* app) {
  const ui::Kit ui(world, 0);
  kv::GameObject* musicObject = ui.Node(app, "Music");
  auto* music = musicObject->add_component<MusicManager>();
  music->audioSource = musicObject->add_component<kv::AudioSource>();
  kv::AudioService& audio = kv::AudioService::Of(world);
  // A track whose clip is not found is left out, so the soundtrack can hold fewer than three
  // entries, or none.
  for (const char* track : {"music_match_1", "music_match_2", "music_match_3"})
    if (auto clip = audio.clip(track)) music->soundtrack.push_back(clip);
  AddSource(ui.Node(musicObject, "Menu Music"), music->menuAudioSource, "music_menu");
  music->menuAudioSource->loop = true;
  music->menuAudioSource->play_on_awake = true;
  kv::GameObject* sounds = ui.Node(musicObject, "Sounds");
  // The explosion follows the music's pitch; the other one-shots take the
  // game speed's pitch of their own.
  AddSource(ui.Node(sounds, "Explosion"), music->explosionSound, "sfx_boss_explosion");
  // The slots travel as pointers because the tuples are copied; writing through them reaches the
  // fields of the music manager. All rows must keep the same tuple type for the braced list to
  // compile.
  for (auto [name, slot, clip] : {std::tuple{"Boss Hit", &music->bossHitSound, "sfx_boss_hit"},
                                  std::tuple{"Upgrade", &music->upgradeSound, "sfx_upgrade"},
                                  std::tuple{"Game Over", &music->gameoverSound, "sfx_gameover"},
                                  std::tuple{"Barrier", &music->barrierSound, "sfx_barrier"},
                                  std::tuple{"Player Hit", &music->playerHitSound, "sfx_player_hit"}}) {
    kv::GameObject* source = ui.Node(sounds, name);
    AddSource(source, *slot, clip);
    source->add_component<AutoAudioGameSpeedAdjuster>();
  }
}

}  // namespace

Shell BuildShell(kv::World& world) {
  Shell shell;
  shell.app = world.create_object("App");
  // Stats fills in the missing keys before anything else of the scene reads them.
  shell.app->add_component<Stats>();
  shell.app->add_component<Manager>();
  shell.tickets = shell.app->add_component<TicketManager>();
  BuildMusic(world, shell.app);
  auto* performance = shell.app->add_component<PerformanceManager>();
  // Both fields take names as plain text, so renaming either object means changing it here too.
  performance->lowPerformanceProjectile = "Boss Shot";
  performance->bestPerformanceProjectile = "Boss Shot Light";
  shell.app->add_component<AdvertisementManager>();
  shell.app->add_component<NotificationManager>();
  return shell;
}

}  // namespace korvane::main_scene
