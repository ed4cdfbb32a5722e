/*
 * Keeps the mute choice in Prefs and applies it to the mixer and the two button faces.
 */
#include "shell/SoundManager.h"

#include "core/Prefs.h"
#include "engine/audio_service.h"

void SoundManager::on_enable() {
  if (!Prefs::HasKey("isMuted")) Prefs::SetInt("isMuted", 0);
  isMuted = Prefs::GetInt("isMuted") > 0;
  Apply();
}

void SoundManager::Toggle() {
  isMuted = !isMuted;
  Prefs::SetInt("isMuted", isMuted ? 1 : 0);
  Apply();
}

// Both callers set isMuted first; exactly one face is then active.
void SoundManager::Apply() {
  kv::AudioService::Of(world()).mixer().set_master_volume(isMuted ? 0.0f : 1.0f);
  if (kv::GameObject* face = muted.get()) face->set_active(isMuted);
  if (kv::GameObject* face = notMuted.get()) face->set_active(!isMuted);
}
