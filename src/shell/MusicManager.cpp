/*
 * Keeps the match and menu music going, plays the shared effect sources, and offers itself to
 * other code as the SoundPlayer service from awake() to on_destroy(). StartMusic(), EndMusic() and
 * StopMusic() set flags and stop sources; update() reads those flags each frame, starts the next
 * track and moves the volume. A sound asked for by name tries the shared sources first and falls
 * back to the mixer.
 */
#include "shell/MusicManager.h"

#include <string_view>

#include "core/MatchMath.h"
#include "engine/audio_service.h"
#include "engine/game_object.h"

void MusicManager::awake() { Services::Provide<SoundPlayer>(*this, *this); }

void MusicManager::on_destroy() { Services::Withdraw<SoundPlayer>(*this, *this); }

void MusicManager::PlaySound(std::string_view clip, float volume, float pitch) {
  // A sound without a shared source of its own plays straight on the mixer.
  if (PlayOneShot(clip)) return;
  // Volume and pitch count only on this path; a shared source plays with its own settings.
  kv::AudioService::Of(world()).play(clip, volume, pitch);
}

void MusicManager::SetMusicPitch(float pitch) {
  SetPitch(pitch);
  // SetPitch() leaves the explosion source alone, so slow motion must also be ended through this
  // method.
  if (kv::AudioSource* explosion = explosionSound.get()) explosion->set_pitch(pitch);
}

void MusicManager::start() {
  // Read before update() begins to fade, since this is the level that a later fade-in returns to.
  if (kv::AudioSource* player = Player()) defaultVolume = player->volume;
}

kv::AudioSource* MusicManager::Player() {
  // NOTE: the options panel sets the pitch at the scene's start, before
  // this manager's start(), so the player is found on first use.
  if (!audioSource) audioSource = get_component<kv::AudioSource>();
  return audioSource.get();
}

void MusicManager::update() {
  kv::AudioSource* player = Player();
  if (player == nullptr) return;
  if (!player->is_playing() && playMusic && !soundtrack.empty()) {
    // Tracks follow each other at random; a repeat is allowed.
    player->clip = soundtrack[static_cast<std::size_t>(world().random().range(0, static_cast<int>(soundtrack.size())))];
    player->play();
  }
  // Scaled time: the fades follow the game speed.
  const float dt = world().time().delta_time;
  // Each frame covers the fraction dt of the remaining distance, so the fade slows as it nears its
  // goal: at dt 0.02 a volume of 1.0 goes to 0.98, then 0.9604.
  if (decreaseVolume) player->set_volume(match::Lerp(player->volume, 0.0f, dt));
  if (increaseVolume) player->set_volume(match::Lerp(player->volume, defaultVolume, dt));
}

void MusicManager::StartMusic() {
  if (decreaseVolume) {
    decreaseVolume = false;
    increaseVolume = true;
    // Stopping the faded track makes update() pick a new one, which then rises from the volume the
    // fade had reached.
    if (kv::AudioSource* player = Player()) player->stop();
  }
  if (kv::AudioSource* menu = menuAudioSource.get()) menu->stop();
  playMusic = true;
}

void MusicManager::EndMusic() {
  // playMusic stays set, so tracks keep following each other while the volume sinks.
  decreaseVolume = true;
  increaseVolume = false;
}

void MusicManager::StopMusic() {
  // Without this, update() would find the player silent and start another track.
  playMusic = false;
  if (kv::AudioSource* player = Player()) player->stop();
}

void MusicManager::SetPitch(float pitch) {
  if (kv::AudioSource* player = Player()) player->set_pitch(pitch);
  if (kv::AudioSource* menu = menuAudioSource.get()) menu->set_pitch(pitch);
}

void MusicManager::PlayFromStart(const kv::Ref<kv::AudioSource>& source) {
  if (kv::AudioSource* s = source.get()) s->play();
}

void MusicManager::BossExplode() { PlayFromStart(explosionSound); }
void MusicManager::BossHit() { PlayFromStart(bossHitSound); }
void MusicManager::Upgrade() { PlayFromStart(upgradeSound); }
void MusicManager::GameOver() { PlayFromStart(gameoverSound); }
void MusicManager::Barrier() { PlayFromStart(barrierSound); }
void MusicManager::PlayerHit() { PlayFromStart(playerHitSound); }

bool MusicManager::PlayOneShot(std::string_view clipName) {
  struct OneShot {
    std::string_view clip;
    kv::Ref<kv::AudioSource> MusicManager::*source;
  };
  static constexpr OneShot kOneShots[] = {
      {"sfx_boss_explosion", &MusicManager::explosionSound}, {"sfx_boss_hit", &MusicManager::bossHitSound},
      {"sfx_upgrade", &MusicManager::upgradeSound},          {"sfx_gameover", &MusicManager::gameoverSound},
      {"sfx_barrier", &MusicManager::barrierSound},          {"sfx_player_hit", &MusicManager::playerHitSound},
  };
  for (const OneShot& shot : kOneShots) {
    if (shot.clip != clipName) continue;
    const kv::Ref<kv::AudioSource>& source = this->*shot.source;
    // An unset source counts as not played, which lets PlaySound() use the mixer instead.
    if (!source) return false;
    PlayFromStart(source);
    return true;
  }
  return false;
}
