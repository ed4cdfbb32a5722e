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
  int frames = 3;
  float frameTime = 0.07f;

 protected:
  void update() override {
    clock_ += world().time().delta_time;
    if (clock_ < frameTime) return;
    clock_ = 0.0f;
    if (auto* sprite = get_component<kv::SpriteRenderer>()) sprite->frame = (sprite->frame + 1) % frames;
  }

 private:
  float clock_ = 0.0f;
};

struct Ship {
  Player* player = nullptr;
  WeaponManager* weapons = nullptr;
  Weapon_Default* gun = nullptr;
};

Ship BuildShip(kv::World& world, kv::GameObject* arena, kv::GameObject* projectiles, const MatchContent& content,
               bool isRed) {
  const ShipContent& data = isRed ? content.red : content.blue;
  kv::GameObject* ship = world.create_object(isRed ? "Player Red" : "Player Blue", arena);
  ship->set_tag("Player");
  ship->transform().set_local_position({0.0f, isRed ? kRedY : kBlueY, 0.0f});

  // The model faces the middle (Blue's sprite is drawn pointing down). It
  // sits on a child: the tilt is the ship's own rotation.
  kv::GameObject* model = world.create_object("Model", ship);
  auto* sprite = model->add_component<kv::SpriteRenderer>();
  sprite->set_sprite(data.sprite);
  sprite->sorting_layer = kShips;

  kv::GameObject* flame = world.create_object("Flame", model);
  flame->transform().set_local_position({0.0f, isRed ? -78.0f : 78.0f, 0.0f});
  auto* flameSprite = flame->add_component<kv::SpriteRenderer>();
  flameSprite->set_sprite(isRed ? "ship_red_flame" : "ship_blue_flame");
  flameSprite->sorting_layer = kShips;
  flameSprite->order_in_layer = -1;
  flame->add_component<Flicker>();

  // A white silhouette over the model: invisible (its full alpha is 0), it
  // shows only when the effects flash the ship white as it gains a life.
  kv::GameObject* flashObject = world.create_object("Flash", model);
  if (!isRed) flashObject->transform().set_local_angle(180.0f);
  auto* flash = flashObject->add_component<kv::SpriteRenderer>();
  flash->set_sprite("ship_flash");
  flash->color = kv::Color(1.0f, 1.0f, 1.0f, 0.0f);
  flash->sorting_layer = kShips;
  flash->order_in_layer = 1;

  auto* box = ship->add_component<kv::BoxCollider>();
  box->size = data.box;

  auto* effects = ship->add_component<PlayerEffects>();
  effects->playerSprites.push_back({sprite, sprite->color, 1.0f});
  effects->playerSprites.push_back({flameSprite, flameSprite->color, 1.0f});
  effects->playerSprites.push_back({flash, flash->color, 0.0f});

  kv::GameObject* spawn = world.create_object("Projectile Spawn", ship);
  spawn->transform().set_local_position({0.0f, isRed ? data.spawnOffset : -data.spawnOffset, 0.0f});

  auto* manager = ship->add_component<WeaponManager>();
  manager->projectileTag = isRed ? "Projectile_Player_R" : "Projectile_Player_B";
  manager->projectileOwner = isRed ? ProjectileOwner::PlayerRed : ProjectileOwner::PlayerBlue;
  manager->projectileParent = projectiles;
  manager->projectileSpawnPosition = spawn;
  manager->projectileColor = data.shotColor;

  kv::GameObject* gunObject = world.create_object("Weapon Default", ship);
  auto* gun = gunObject->add_component<Weapon_Default>();
  gun->id = content.defaultWeapon.id;
  gun->reloadTime = content.defaultWeapon.reloadTime;
  gun->projectileTemplate = content.defaultWeapon.projectile;
  manager->weapons.emplace_back(gun);

  auto* player = ship->add_component<Player>();
  player->isRed = isRed;
  player->speed = data.speed;
  player->acceleration = data.acceleration;
  player->deceleration = data.deceleration;
  player->invincibleLength = content.invincibleLength;
  player->opponentTags = {"Projectile_Boss"};
  player->playerEffects = effects;
  player->weaponManager = manager;
  manager->player = player;
  return {player, manager, gun};
}

}  // namespace

void BuildShips(kv::World& world, MatchScene& scene) {
  const Ship red = BuildShip(world, scene.arena, scene.projectiles, scene.content, true);
  const Ship blue = BuildShip(world, scene.arena, scene.projectiles, scene.content, false);
  scene.red = red.player;
  scene.blue = blue.player;
  scene.redWeapons = red.weapons;
  scene.blueWeapons = blue.weapons;
  scene.redGun = red.gun;
  scene.blueGun = blue.gun;
}

}  // namespace korvane::match
