#pragma once

#include <memory>
#include <vector>

#include "core/SoundPlayer.h"
#include "engine/audio_clip.h"
#include "engine/audio_source.h"
#include "engine/ref.h"
#include "engine/scene_singleton.h"

// Plays the match soundtrack (random tracks one after another, with fades),
// the menu music and the one-shot sounds that many objects share.
class MusicManager : public kv::SceneSingleton<MusicManager>, public SoundPlayer {
 public:
  kv::Ref<kv::AudioSource> explosionSound;
  kv::Ref<kv::AudioSource> bossHitSound;
  kv::Ref<kv::AudioSource> upgradeSound;
  kv::Ref<kv::AudioSource> gameoverSound;
  kv::Ref<kv::AudioSource> barrierSound;
  kv::Ref<kv::AudioSource> playerHitSound;
  std::vector<std::shared_ptr<const kv::AudioClip>> soundtrack;
  // The match music player; its own object's source when unset.
  kv::Ref<kv::AudioSource> audioSource;
  kv::Ref<kv::AudioSource> menuAudioSource;
  bool playMusic = false;
  bool decreaseVolume = false;
  bool increaseVolume = false;
  float defaultVolume = 1.0f;

  void StartMusic() override;
  void EndMusic() override;
  void StopMusic() override;
  // Pitch of both music players (the game-speed option).
  void SetPitch(float pitch);
  // Pitch of the match music and of the explosion sound (slow motion).
  void SetMusicPitch(float pitch) override;
  void PlaySound(std::string_view clip, float volume = 1.0f, float pitch = 1.0f) override;

  void BossExplode();
  void BossHit();
  void Upgrade();
  void GameOver();
  void Barrier();
  void PlayerHit();

  // The one-shot that a clip name stands for ("sfx_boss_hit"); false when
  // the name is not one of the six.
  bool PlayOneShot(std::string_view clipName);

 protected:
  void awake() override;
  void on_destroy() override;
  void start() override;
  void update() override;

 private:
  kv::AudioSource* Player();
  static void PlayFromStart(const kv::Ref<kv::AudioSource>& source);
};
