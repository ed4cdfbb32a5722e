#pragma once

#include <filesystem>

#include "scenes/match_content.h"
#include "scenes/selection_content.h"
#include "scenes/weapon_content.h"

namespace kv {
class ParticleEmitter;
class GameObject;
class Image;
class World;
}  // namespace kv
struct BossContent;
class BossManager;
class Boundaries;
class ColliderManager;
class EarthShake;
class Explosion;
class GameModeManager;
class LevelManager;
class LifeManager;
class Player;
class PlayerControls;
class PlayerInterfaceManager;
class PlayerManager;
class PlayerSwitcher;
class ProjectileManager;
class SlowMotion;
class WeaponManager;
class Weapon_Default;
class Snowball_Weapon;
class SpaceshipManager;
class BackgroundManager;
class SelectableList;

namespace korvane {

// The match part of the main scene, as built; the pointers stay valid for
// the scene's life (every object here lives as long as the scene).
struct MatchScene {
  MatchContent content;
  WeaponsContent weapons;
  ShipsContent ships;
  BackgroundsContent backgrounds;
  kv::GameObject* canvas = nullptr;      // the match canvas, arena origin at its centre
  kv::GameObject* playground = nullptr;  // shaken, and turned by the player switch
  kv::GameObject* arena = nullptr;       // the plane ships, walls and shots share
  kv::GameObject* projectiles = nullptr; // parent of every shot
  kv::GameObject* interface = nullptr;
  Player* red = nullptr;
  Player* blue = nullptr;
  WeaponManager* redWeapons = nullptr;
  WeaponManager* blueWeapons = nullptr;
  Weapon_Default* redGun = nullptr;
  Weapon_Default* blueGun = nullptr;
  Snowball_Weapon* redSnowball = nullptr;
  Snowball_Weapon* blueSnowball = nullptr;
  SpaceshipManager* redShips = nullptr;
  SpaceshipManager* blueShips = nullptr;
  BackgroundManager* backgroundManager = nullptr;
  // Each player's ship and weapon lists (see selection_entries.h).
  SelectableList* redShipList = nullptr;
  SelectableList* redWeaponList = nullptr;
  SelectableList* blueShipList = nullptr;
  SelectableList* blueWeaponList = nullptr;
  kv::Image* borderLeft = nullptr;
  kv::Image* borderRight = nullptr;
  GameModeManager* modes = nullptr;
  ColliderManager* colliders = nullptr;
  SlowMotion* slowMotion = nullptr;
  EarthShake* earthShake = nullptr;
  Explosion* explosion = nullptr;
  PlayerManager* players = nullptr;
  PlayerInterfaceManager* playerInterface = nullptr;
  PlayerControls* controls = nullptr;
  LifeManager* lives = nullptr;
  LevelManager* levels = nullptr;
  PlayerSwitcher* switcher = nullptr;
  ProjectileManager* projectileManager = nullptr;
};

// Builds the arena (walls with their glowing borders, the two ships with
// their guns, explosion and shock waves), the players' interface (movement
// buttons, life rows, level banner and dots) and the match managers into
// the current scene of `world`. Loads data/match.json and
// data/projectiles/*.json from `dataDir`; throws ContentError when they are
// wrong. The ships wait off screen until PlayerInterfaceManager::ShowPlayers.
MatchScene BuildMatchScene(kv::World& world, const std::filesystem::path& dataDir = DefaultDataDir());

// The boss roster on the arena, under the ships and the shots, with the
// ticket particles a paying boss throws above them.
BossManager* BuildRoster(kv::World& world, const MatchScene& match, const BossContent& content);

// The names of the object templates and sprites the scene uses.
inline constexpr const char* kLifeTemplate = "Life Icon";
inline constexpr const char* kLifeBackgroundTemplate = "Life Background";

}  // namespace korvane
