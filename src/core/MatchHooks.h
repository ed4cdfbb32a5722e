#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "engine/ref.h"
#include "engine/world.h"

class GameMode;
class Entity;
class BossSpecialAttack;
class Projectile;
namespace kv {
class GameObject;
}

// What the match core needs from subsystems built later (app manager,
// music, room manager, boss roster, special attacks, online ships,
// advertising). Each of them fills in its part when it comes alive; until
// then the defaults below stand for an offline match at normal speed.
struct MatchHooks : kv::Service {
  // App manager: the chosen game speed (1, 1.5 or 3), the pause flag and
  // the vibration option.
  float gameTimescale = 1.0f;
  bool paused = false;
  bool vibration = false;

  // Online room manager: the arena is turned half a turn (joiner, or the
  // player switch).
  bool isFlipped = false;

  // Mode singletons that other Parts compare the current mode with.
  kv::Ref<GameMode> localVersusMode;
  kv::Ref<GameMode> dailyBossMode;
  kv::Ref<GameMode> onlineBossFightMode;
  kv::Ref<GameMode> onlineVersusMode;

  // Boss roster: the bosses of the current level, and those of the online
  // roster (their order names a boss across devices).
  std::vector<kv::Ref<Entity>> currentBosses;
  std::vector<kv::Ref<Entity>> onlineCurrentBosses;

  // Music manager: pitch of the music and of its explosion sound; one-shot
  // sounds by name ("sfx_player_hit").
  std::function<void(float)> setMusicPitch;
  std::function<void(std::string_view)> playSound;
  // The same with a volume and a pitch (a shot's firing sound); when unset,
  // playSound stands in.
  std::function<void(std::string_view, float volume, float pitch)> playSoundWith;
  // Sound sources: the pitch of the source on an object.
  std::function<void(kv::GameObject&, float)> setSourcePitch;
  // Device: vibrate once.
  std::function<void()> vibrate;
  // Advertising and seasonal event: a match proper begins.
  std::function<void()> onGameModeBegin;
  // Special attacks: the attack a hitting object carries, or null.
  std::function<BossSpecialAttack*(kv::GameObject&)> specialAttackOf;
  // Boss entity: remove a blown-up boss (its Delete).
  std::function<void(Entity&)> deleteBoss;
  // Online ships: a shot of this device overlapped a boss or an online ship.
  std::function<void(Projectile& shot, kv::GameObject& target)> reportOnlineHit;

  // The hooks of a world, made on first use.
  static MatchHooks& Of(kv::World& world);
  static MatchHooks& Current();
};
