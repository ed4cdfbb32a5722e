/*
 * Builds both player ships on the arena with one routine, in which isRed picks the content and the
 * direction: Red below facing up, Blue above facing down. Each ship carries its collider, one body
 * for every choice in the content, its weapons, and the Player and SpaceshipManager that are
 * linked to them. Order matters inside it, because the weapon family reads the manager's spawn
 * point and colour, and the player needs the finished manager. BuildShips then copies the results
 * into the scene, where the interface and the managers look for them.
 */
#include <string>

#include "economy/Spaceship.h"
#include "economy/SpaceshipManager.h"
#include "engine/box_collider.h"
#include "engine/sprite_renderer.h"
#include "engine/world.h"
#include "players/Player.h"
#include "players/PlayerEffects.h"
#include "scenes/match/match_parts.h"
#include "weapons/WeaponManager.h"
#include "weapons/Weapon_Default.h"

namespace korvane::match {

namespace {

constexpr float kRedY = -650.0f;
constexpr float kBlueY = 650.0f;

// Steps a sprite through the frames of its sequence (an engine flame).
class Flicker : public kv::Component {
 public:
  // Used as the divisor of the frame step, so it must stay above 0.
  int frames = 3;
  float frameTime = 0.07f;

 protected:
  void update() override {
    clock_ += world().time().delta_time;
    // The clock restarts from 0 and drops the surplus: at 60 updates a second the fifth one passes
    // 0.07, so a frame lasts about 0.083 s. A long pause still moves on by just one frame.
    if (clock_ < frameTime) return;
    clock_ = 0.0f;
    if (auto* sprite = get_component<kv::SpriteRenderer>()) sprite->frame = (sprite->frame + 1) % frames;
  }

 private:
  float clock_ = 0.0f;
};

// What one BuildShip call hands back. It is filled by position in the return statement, so the
// field order there and here must match.
struct Ship {
  Player* player = nullptr;
  WeaponManager* weapons = nullptr;
  Weapon_Default* gun = nullptr;
  Snowball_Weapon* snowball = nullptr;
  SpaceshipManager* ships = nullptr;
};

kv::SpriteRenderer* AddSprite(kv::GameObject* object, const std::string& name, int order = 0) {
  auto* sprite = object->add_component<kv::SpriteRenderer>();
  sprite->set_sprite(name);
  sprite->sorting_layer = kShips;
  sprite->order_in_layer = order;
  return sprite;
}

// One ship body under the ship's "Spaceships": the model faces the middle
// (Blue's sprite is drawn pointing down) and sits on a child, so the tilt
// is the ship's own rotation. The body's effects fade and flash its three
// sprites.
PlayerEffects* BuildBody(const ui::Kit& ui, kv::GameObject* bodies, const ShipChoiceContent& data, bool isRed) {
  kv::GameObject* object = ui.Node(bodies, "Spaceship " + std::to_string(data.id));
  auto* body = object->add_component<Spaceship>();
  body->id = data.id;
  body->offsetWidth = data.offset.x;
  body->offsetHeight = data.offset.y;
  body->colliderX = data.collider.x;
  body->colliderY = data.collider.y;
  kv::GameObject* model = ui.Node(object, "Model");
  kv::SpriteRenderer* sprite = AddSprite(model, isRed ? data.sprite : data.blueSprite);
  kv::GameObject* flame = ui.Node(model, "Flame", {0.0f, isRed ? -78.0f : 78.0f});
  kv::SpriteRenderer* flameSprite = AddSprite(flame, isRed ? "ship_red_flame" : "ship_blue_flame", -1);
  flame->add_component<Flicker>();
  // A white silhouette over the model: invisible (its full alpha is 0), it
  // shows only when the effects flash the ship white as it gains a life.
  kv::SpriteRenderer* flash =
      AddSprite(ui.Node(model, "Flash", {0.0f, 0.0f}, isRed ? 0.0f : 180.0f), data.flashSprite, 1);
  // Set before the list below is filled, since it stores each sprite's colour as it is at that
  // moment.
  flash->color = kv::Color(1.0f, 1.0f, 1.0f, 0.0f);
  auto* effects = object->add_component<PlayerEffects>();
  effects->playerSprites.push_back({sprite, sprite->color, 1.0f});
  effects->playerSprites.push_back({flameSprite, flameSprite->color, 1.0f});
  effects->playerSprites.push_back({flash, flash->color, 0.0f});
  body->playerEffects = effects;
  // Only the body with id 1 starts active, and BuildShip takes the player's effects from the same
  // id; without such an entry the effects stay null.
  object->set_active(data.id == 1);
  return effects;
}

Ship BuildShip(kv::World& world, const MatchScene& scene, bool isRed) {
  const MatchContent& content = scene.content;
  const ui::Kit ui(world, kShips);
  const ShipContent& data = isRed ? content.red : content.blue;
  kv::GameObject* ship = ui.Node(scene.arena, isRed ? "Player Red" : "Player Blue", {0.0f, isRed ? kRedY : kBlueY});
  ship->set_tag("Player");
  auto* box = ship->add_component<kv::BoxCollider>();
  box->set_size(data.box);
  kv::GameObject* bodies = ui.Node(ship, "Spaceships");
  PlayerEffects* effects = nullptr;
  for (const ShipChoiceContent& body : scene.ships.ships) {
    PlayerEffects* bodyEffects = BuildBody(ui, bodies, body, isRed);
    if (body.id == 1) effects = bodyEffects;
  }

  // The content gives a distance towards the middle, so Blue's sign is flipped. With 90, Red's
  // nose is at -650 + 90 = -560 and Blue's at 560, the distance kBeamNear counts on.
  kv::GameObject* spawn =
      ui.Node(ship, "Projectile Spawn", {0.0f, isRed ? data.spawnOffset : -data.spawnOffset});

  auto* manager = ship->add_component<WeaponManager>();
  manager->projectileTag = isRed ? "Projectile_Player_R" : "Projectile_Player_B";
  manager->projectileOwner = isRed ? ProjectileOwner::PlayerRed : ProjectileOwner::PlayerBlue;
  manager->projectileParent = scene.projectiles;
  // AddChargeGlow reads this and the colour below, so both must be set before BuildWeaponFamily is
  // called.
  manager->projectileSpawnPosition = spawn;
  manager->projectileColor = data.shotColor;

  kv::GameObject* gunObject = world.create_object("Weapon Default", ship);
  auto* gun = gunObject->add_component<Weapon_Default>();
  gun->id = content.defaultWeapon.id;
  gun->reloadTime = content.defaultWeapon.reloadTime;
  gun->projectileTemplate = content.defaultWeapon.projectile;
  // The plain gun goes in first, so the family's weapons follow it in the list.
  manager->weapons.emplace_back(gun);
  Snowball_Weapon* snowball = BuildWeaponFamily(world, ship, manager, scene.weapons);

  auto* player = ship->add_component<Player>();
  player->isRed = isRed;
  player->speed = data.speed;
  player->acceleration = data.acceleration;
  player->deceleration = data.deceleration;
  player->invincibleLength = content.invincibleLength;
  player->opponentTags = {"Projectile_Boss"};
  player->playerEffects = effects;
  player->weaponManager = manager;
  // The link back can only be made now: the manager had to exist before the weapons and the
  // player.
  manager->player = player;
  auto* ships = ship->add_component<SpaceshipManager>();
  ships->player = player;
  ships->playerCollider = box;
  ships->spaceshipsParent = bodies;
  player->spaceshipManager = ships;
  return {player, manager, gun, snowball, ships};
}

}  // namespace

void BuildShips(kv::World& world, MatchScene& scene) {
  const Ship red = BuildShip(world, scene, true);
  const Ship blue = BuildShip(world, scene, false);
  scene.red = red.player;
  scene.blue = blue.player;
  scene.redWeapons = red.weapons;
  scene.blueWeapons = blue.weapons;
  scene.redGun = red.gun;
  scene.blueGun = blue.gun;
  scene.redSnowball = red.snowball;
  scene.blueSnowball = blue.snowball;
  scene.redShips = red.ships;
  scene.blueShips = blue.ships;
}

}  // namespace korvane::match
