#include "economy/TicketManager.h"
#include "engine/audio_service.h"
#include "engine/audio_source.h"
#include "engine/world.h"
#include "scenes/main/main_parts.h"
#include "services/AdvertisementManager.h"
#include "shell/Manager.h"
#include "shell/MusicManager.h"
#include "shell/PerformanceManager.h"
#include "shell/Stats.h"

namespace korvane::main_scene {

namespace {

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
  for (const char* track : {"music_match_1", "music_match_2", "music_match_3"})
    if (auto clip = audio.clip(track)) music->soundtrack.push_back(clip);
  AddSource(ui.Node(musicObject, "Menu Music"), music->menuAudioSource, "music_menu");
  music->menuAudioSource->loop = true;
  music->menuAudioSource->play_on_awake = true;
  kv::GameObject* sounds = ui.Node(musicObject, "Sounds");
  AddSource(ui.Node(sounds, "Explosion"), music->explosionSound, "sfx_boss_explosion");
  AddSource(ui.Node(sounds, "Boss Hit"), music->bossHitSound, "sfx_boss_hit");
  AddSource(ui.Node(sounds, "Upgrade"), music->upgradeSound, "sfx_upgrade");
  AddSource(ui.Node(sounds, "Game Over"), music->gameoverSound, "sfx_gameover");
  AddSource(ui.Node(sounds, "Barrier"), music->barrierSound, "sfx_barrier");
  AddSource(ui.Node(sounds, "Player Hit"), music->playerHitSound, "sfx_player_hit");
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
  performance->lowPerformanceProjectile = "Boss Shot";
  performance->bestPerformanceProjectile = "Boss Shot Light";
  shell.app->add_component<AdvertisementManager>();
  return shell;
}

}  // namespace korvane::main_scene
