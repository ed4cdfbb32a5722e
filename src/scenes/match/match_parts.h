#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/ref.h"
#include "scenes/match_scene.h"
#include "scenes/ui/kit.h"

namespace kv {
class Animator;
class Text;
}  // namespace kv
class Snowball_Weapon;
class WeaponManager;

// The builders of the match part of the main scene, called in this order by
// BuildMatchScene.
namespace korvane::match {

// Drawing layers of the match, back to front.
enum Layer : int {
  kBackground = 0,
  kBorders = 2,
  kShips = 5,
  kShots = 10,
  kEffects = 14,
  kInterface = 20,
};

struct Walls {
  kv::GameObject* left = nullptr;
  kv::GameObject* right = nullptr;
};

// The canvas, its background, the playground and the arena with its walls
// and their glowing borders.
Walls BuildArena(kv::World& world, MatchScene& scene);

// Both ships with their guns, on the arena.
void BuildShips(kv::World& world, MatchScene& scene);

// The templates the player weapon family creates in the arena: the
// barrier (its life in seconds) and the disc.
inline constexpr const char* kBarrierTemplate = "Barrier";
inline constexpr const char* kDiscTemplate = "Collectable Disc";
inline constexpr const char* kSnowballTemplate = "Projectile Snowball";
// The laser's beams (a player's, and the versus beam spent after six ticks)
// and the bouncing ball, with what they deal per tick or per hit.
inline constexpr const char* kLaserTemplate = "Projectile Laser";
inline constexpr const char* kLaserVersusTemplate = "Projectile Laser VS";
inline constexpr const char* kBallTemplate = "Projectile Ball";
inline constexpr float kBeamWidth = 150.0f;    // at x scale 1; a standing beam is 0.35 of it
// From the nose (560 short of the middle line) to just past the other
// ship's line (720 beyond it), clear of both players' life rows.
inline constexpr float kBeamNear = 560.0f;
inline constexpr float kBeamFar = 720.0f;
inline constexpr float kLaserDamage = 4.6f;
inline constexpr float kLaserLife = 1.7f;        // three ticks
inline constexpr float kLaserVersusLife = 4.3f;  // harmless for 1 s, then its six ticks
inline constexpr float kBallDamage = 8.0f;
inline constexpr float kBallSpeed = 1100.0f;
struct BeamLook {
  float damage;
  bool isVersus;
  float lifeTime;
};
void RegisterWeaponTemplates(kv::World& world, float barrierTime);

// Every weapon of the family that the content lists, on one ship, after
// its plain gun, and the ship's Christmas snowball.
Snowball_Weapon* BuildWeaponFamily(kv::World& world, kv::GameObject* ship, WeaponManager* manager,
                                   const WeaponsContent& content);
// The chosen background behind the arena: its field, pattern and blur
// layers, and the BackgroundManager that draws them from the content.
void BuildBackground(kv::World& world, MatchScene& scene);

// The snowball buttons on the players' interface.
void BuildSnowballButtons(kv::World& world, MatchScene& scene);

// The explosion and its shock waves.
Explosion* BuildExplosion(kv::World& world, kv::GameObject* arena, const MatchContent& content);

// What the match managers are wired to of the players' interface.
struct InterfaceParts {
  kv::GameObject* redControls = nullptr;
  kv::GameObject* blueControls = nullptr;
  kv::Image* redLeft = nullptr;
  kv::Image* redRight = nullptr;
  kv::Image* blueLeft = nullptr;
  kv::Image* blueRight = nullptr;
  kv::GameObject* redSlots = nullptr;
  kv::GameObject* redIcons = nullptr;
  kv::GameObject* blueSlots = nullptr;
  kv::GameObject* blueIcons = nullptr;
  kv::Text* soloText = nullptr;
  kv::Text* blueText = nullptr;
  kv::Text* redText = nullptr;
  kv::Animator* soloAnimator = nullptr;
  kv::Animator* blueAnimator = nullptr;
  kv::Animator* redAnimator = nullptr;
  kv::GameObject* dotRow = nullptr;
  std::vector<kv::Ref<kv::Image>> dots;
  kv::GameObject* endlessRow = nullptr;
  kv::Text* endlessText = nullptr;
  kv::GameObject* countdown = nullptr;
  kv::Text* switchRed = nullptr;
  kv::Text* switchBlue = nullptr;
};

// One movement button: pressing holds the move (`move(true)`), lifting lets
// go (`move(false)`). The local ships' and the online relays' buttons.
kv::Image* BuildMoveButton(const ui::Kit& ui, kv::GameObject* parent, const std::string& name, glm::vec2 at,
                           float angle, bool pointsRight, std::function<void(bool held)> move);
inline constexpr glm::vec2 kMoveButtonsAt{400.0f, -860.0f};

// The object templates of the life rows; before the scope of the build.
void RegisterLifeTemplates(kv::World& world);

// Movement buttons, life rows, level banners and dots, the switch countdown.
InterfaceParts BuildPlayerInterface(kv::World& world, MatchScene& scene);

// The match managers, the player switcher and the keyboard.
void BuildMatchManagers(kv::World& world, MatchScene& scene, const Walls& walls, const InterfaceParts& parts);

}  // namespace korvane::match
