#include <string>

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

kv::SpriteRenderer* AddSprite(kv::GameObject* object, const std::string& name, int order = 0) {
  auto* sprite = object->add_component<kv::SpriteRenderer>();
  sprite->set_sprite(name);
  sprite->sorting_layer = kShips;
  sprite->order_in_layer = order;
  return sprite;
}

// The model faces the middle (Blue's sprite is drawn pointing down). It sits
// on a child: the tilt is the ship's own rotation. The effects fade and
// flash its three sprites.
PlayerEffects* BuildModel(const ui::Kit& ui, kv::GameObject* ship, const ShipContent& data, bool isRed) {
  kv::GameObject* model = ui.Node(ship, "Model");
  kv::SpriteRenderer* sprite = AddSprite(model, data.sprite);
  kv::GameObject* flame = ui.Node(model, "Flame", {0.0f, isRed ? -78.0f : 78.0f});
  kv::SpriteRenderer* flameSprite = AddSprite(flame, isRed ? "ship_red_flame" : "ship_blue_flame", -1);
  flame->add_component<Flicker>();
  // A white silhouette over the model: invisible (its full alpha is 0), it
  // shows only when the effects flash the ship white as it gains a life.
  kv::SpriteRenderer* flash = AddSprite(ui.Node(model, "Flash", {0.0f, 0.0f}, isRed ? 0.0f : 180.0f), "ship_flash", 1);
  flash->color = kv::Color(1.0f, 1.0f, 1.0f, 0.0f);

  auto* box = ship->add_component<kv::BoxCollider>();
  box->set_size(data.box);
  auto* effects = ship->add_component<PlayerEffects>();
  effects->playerSprites.push_back({sprite, sprite->color, 1.0f});
  effects->playerSprites.push_back({flameSprite, flameSprite->color, 1.0f});
  effects->playerSprites.push_back({flash, flash->color, 0.0f});
  return effects;
}

Ship BuildShip(kv::World& world, kv::GameObject* arena, kv::GameObject* projectiles, const MatchContent& content,
               bool isRed) {
  const ui::Kit ui(world, kShips);
  const ShipContent& data = isRed ? content.red : content.blue;
  kv::GameObject* ship = ui.Node(arena, isRed ? "Player Red" : "Player Blue", {0.0f, isRed ? kRedY : kBlueY});
  ship->set_tag("Player");
  PlayerEffects* effects = BuildModel(ui, ship, data, isRed);

  kv::GameObject* spawn =
      ui.Node(ship, "Projectile Spawn", {0.0f, isRed ? data.spawnOffset : -data.spawnOffset});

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
