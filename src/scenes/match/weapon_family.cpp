/*
 * Gives a ship the weapons listed in the content and registers the templates for what some of them
 * send into the arena: beams, balls, barriers and discs. A weapon holds only a template's name;
 * the registered function runs later, once for each object created, so what it captures has to
 * last until then. BuildWeaponFamily puts each weapon on its own child of the ship and in the
 * manager's list, then sets what only that kind needs. The snowball stays outside that list and
 * gets its own button, which is built after the ships and the interface and then linked back to
 * the weapon.
 */
#include <string>

#include "engine/animator.h"
#include "engine/box_collider.h"
#include "engine/button.h"
#include "engine/canvas_group.h"
#include "engine/image.h"
#include "engine/text.h"
#include "engine/sprite_renderer.h"
#include "engine/world.h"
#include "modes/Collectable_Disc.h"
#include "players/Player.h"
#include "scenes/match/match_parts.h"
#include "weapons/Barrier.h"
#include "weapons/Projectile_Weapon_BallBouncer.h"
#include "weapons/Projectile_Weapon_Laser.h"
#include "weapons/Weapon_BallBouncer.h"
#include "weapons/Weapon_Laser.h"
#include "weapons/WeaponManager.h"
#include "weapons/Weapon_BarrierMaker.h"
#include "weapons/Weapon_ChargedShot.h"
#include "weapons/Weapon_DiscLauncher.h"
#include "weapons/Weapon_DoubleShots.h"
#include "weapons/Weapon_RapidShots.h"
#include "weapons/Weapon_ScatterShots.h"
#include "weapons/Snowball_Weapon.h"

namespace korvane::match {

namespace {

kv::SpriteRenderer* AddSprite(kv::GameObject* object, const char* name, int layer) {
  auto* sprite = object->add_component<kv::SpriteRenderer>();
  sprite->set_sprite(name);
  sprite->sorting_layer = layer;
  return sprite;
}

// Sets what the weapons here share and adds each to the manager's list; the caller fills the rest
// through the returned pointer. W must have these four fields, so a new weapon class needs no
// change here if it does.
template <class W>
W* AddWeapon(kv::World& world, kv::GameObject* ship, WeaponManager* manager, const WeaponChoiceContent& data) {
  kv::GameObject* object = world.create_object("Weapon " + data.name, ship);
  auto* weapon = object->add_component<W>();
  weapon->id = data.id;
  weapon->speed = data.speed;
  weapon->reloadTime = data.reloadTime;
  weapon->projectileTemplate = data.projectile;
  manager->weapons.emplace_back(weapon);
  return weapon;
}

// The glow at the nose that grows while a weapon charges, about a ship wide
// when the charge is full.
kv::GameObject* AddChargeGlow(kv::World& world, kv::GameObject* ship, WeaponManager* manager, float fullScale) {
  constexpr float kGlowPixels = 9.0f;
  constexpr float kFullWidth = 100.0f;
  kv::GameObject* spawn = manager->projectileSpawnPosition.get();
  kv::GameObject* glow = world.create_object("Charge Glow", spawn != nullptr ? spawn : ship);
  auto* sprite = AddSprite(glow, "charge_glow", kShots);
  // Chosen so that 9 pixels come out 100 wide at full charge. With fullScale 2 a pixel is 100 / (9
  // x 2) = 5.56 units, and 9 x 5.56 x 2 gives 100. A full scale of 0 would divide by zero, so it
  // takes 1 instead.
  sprite->units_per_pixel = fullScale > 0.0f ? kFullWidth / (kGlowPixels * fullScale) : 1.0f;
  sprite->color = manager->projectileColor;
  glow->transform().set_local_scale({0.0f, 0.0f, 1.0f});
  return glow;
}

// A beam: a column of the beam profile from its ship's nose to past the
// other ship, on the shots' layer. Its colours are those of its player.
void RegisterBeam(kv::World& world, const char* name, const BeamLook& look) {
  // look is copied because the caller passes a temporary. name is kept as a bare pointer, so it
  // must be a constant such as kLaserTemplate, not a string built for the call.
  world.register_template(name, [name, look](kv::World& w, kv::GameObject* parent) {
    kv::GameObject* object = w.create_object(name, parent);
    auto* sprite = AddSprite(object, "laser_beam", kShots);
    sprite->size = {kBeamWidth, kBeamNear + kBeamFar};
    sprite->order_in_layer = -1;  // under the other shots
    auto* box = object->add_component<kv::BoxCollider>();
    // The box is 560 + 720 = 1280 long and moved by (720 - 560) / 2 = 80, so it reaches from -560
    // to 720 around the middle line.
    box->set_size({kBeamWidth, kBeamNear + kBeamFar});
    // NOTE: the sprite's pivot, on the middle line, matches these lengths.
    box->set_offset({0.0f, (kBeamFar - kBeamNear) * 0.5f});
    auto* beam = object->add_component<Projectile_Weapon_Laser>();
    beam->projectileSprites.emplace_back(sprite);
    beam->damage = look.damage;
    beam->speed = 0.0f;
    beam->isVersus = look.isVersus;
    beam->lifeTime = look.lifeTime;
    beam->hasAudioSource = true;
    beam->playerAudio = "sfx_laser";
    // One template serves both players, so it carries the colours of both.
    beam->defaultColor_R = kv::Color::from_hex("#ff4d5e");
    beam->flashColor_R = kv::Color::from_hex("#ffe0c0");
    beam->missedTargetColor_R = kv::Color::from_hex("#ffb347");
    beam->defaultColor_B = kv::Color::from_hex("#4da6ff");
    beam->flashColor_B = kv::Color::from_hex("#e0fcff");
    beam->missedTargetColor_B = kv::Color::from_hex("#7df9ff");
    return object;
  });
}

}  // namespace

void RegisterWeaponTemplates(kv::World& world, float barrierTime) {
  RegisterBeam(world, kLaserTemplate, {kLaserDamage, false, kLaserLife});
  RegisterBeam(world, kLaserVersusTemplate, {kLaserDamage, true, kLaserVersusLife});
  world.register_template(kBallTemplate, [](kv::World& w, kv::GameObject* parent) {
    kv::GameObject* object = w.create_object(kBallTemplate, parent);
    object->transform().set_local_scale({6.0f, 6.0f, 1.0f});
    auto* sprite = AddSprite(object, "ball", kShots);
    sprite->units_per_pixel = 1.0f;
    sprite->order_in_layer = 2;
    auto* box = object->add_component<kv::BoxCollider>();
    // In the ball's own units: scaled by 6, the box is 42 x 42 in the arena.
    box->set_size({7.0f, 7.0f});
    kv::GameObject* ring = w.create_object("Charged", object);
    auto* ringSprite = AddSprite(ring, "ball_charged", kShots);
    ringSprite->units_per_pixel = 1.0f;
    // Drawn over the ball, which has order 2; as its child the ring moves and scales with it.
    ringSprite->order_in_layer = 3;
    auto* ball = object->add_component<Projectile_Weapon_BallBouncer>();
    ball->projectileSprites.emplace_back(sprite);
    ball->projectileSprites.emplace_back(ringSprite);
    ball->chargedEffect = ring;
    ball->damage = kBallDamage;
    ball->speed = kBallSpeed;
    // The ball flies at its full speed from the start.
    ball->velocity = 1.0f;
    ball->acceleration = 0.0f;
    return object;
  });
  for (const char* light : {Projectile_Weapon_BallBouncer::kRedLight, Projectile_Weapon_BallBouncer::kBlueLight}) {
    world.register_template(light, [light](kv::World& w, kv::GameObject* parent) {
      kv::GameObject* object = w.create_object(light, parent);
      auto* sprite = AddSprite(object, "ball_light", kShots);
      sprite->units_per_pixel = 9.0f;
      // Compared as strings, because == on two const char pointers would compare addresses, not
      // text.
      sprite->color = light == std::string(Projectile_Weapon_BallBouncer::kRedLight)
                          ? kv::Color::from_hex("#ffb347")
                          : kv::Color::from_hex("#7df9ff");
      return object;
    });
  }
  // barrierTime is copied at registration, so each barrier made from this template starts with the
  // same life.
  world.register_template(kBarrierTemplate, [barrierTime](kv::World& w, kv::GameObject* parent) {
    kv::GameObject* shield = w.create_object(kBarrierTemplate, parent);
    auto* sprite = AddSprite(shield, "barrier", kShots);
    sprite->units_per_pixel = 5.0f;
    auto* box = shield->add_component<kv::BoxCollider>();
    box->set_size({105.0f, 25.0f});
    auto* animator = shield->add_component<kv::Animator>();
    animator->add_state("Disappear", "barrier_disappear");
    auto* barrier = shield->add_component<Barrier>();
    barrier->barrierSprites.emplace_back(sprite);
    barrier->animator = animator;
    barrier->disappearTimer = barrierTime;
    barrier->opponentTags = {"Projectile_Boss"};
    return shield;
  });
  world.register_template(kDiscTemplate, [](kv::World& w, kv::GameObject* parent) {
    kv::GameObject* disc = w.create_object(kDiscTemplate, parent);
    auto* sprite = AddSprite(disc, "disc", kShots);
    sprite->units_per_pixel = 5.0f;
    // No offset is set, so the 100 tall box reaches 50 above and 50 below the disc, which suits
    // Red's ship below and Blue's above alike.
    auto* box = disc->add_component<kv::BoxCollider>();
    // NOTE: the disc lands above the ship's nose; its box reaches down into
    // the ship's lane so that flying under it picks it up.
    box->set_size({48.0f, 100.0f});
    auto* collectable = disc->add_component<Collectable_Disc>();
    collectable->collectableSprites.emplace_back(sprite);
    return disc;
  });
}

Snowball_Weapon* BuildWeaponFamily(kv::World& world, kv::GameObject* ship, WeaponManager* manager,
                                   const WeaponsContent& content) {
  // The Christmas snowball is an extra button beside any weapon, not one of
  // the list.
  auto* snowball = world.create_object("Weapon Snowball", ship)->add_component<Snowball_Weapon>();
  snowball->projectileTemplate = kSnowballTemplate;
  // The snowball is not added to manager->weapons, so it needs this link of its own to the
  // manager.
  snowball->weaponManager = manager;
  for (const WeaponChoiceContent& w : content.weapons) {
    // There is no default branch: a new kind without a case here would leave its entry without a
    // weapon.
    switch (w.kind) {
      case WeaponClass::Default: break;  // the plain gun is built with the ship
      case WeaponClass::RapidShots: {
        auto* weapon = AddWeapon<Weapon_RapidShots>(world, ship, manager, w);
        weapon->offsets = w.offsets;
        weapon->burstGap = w.burstGap;
        weapon->speedFactor = w.speedFactor;
        weapon->damage = w.damage;
        break;
      }
      case WeaponClass::ScatterShots: {
        auto* weapon = AddWeapon<Weapon_ScatterShots>(world, ship, manager, w);
        weapon->shots = w.shots;
        weapon->burstGap = w.burstGap;
        weapon->spread = w.spread;
        weapon->speedFactor = w.speedFactor;
        weapon->damage = w.damage;
        break;
      }
      case WeaponClass::DoubleShots: AddWeapon<Weapon_DoubleShots>(world, ship, manager, w)->offsets = w.offsets; break;
      case WeaponClass::ChargedShot: {
        auto* weapon = AddWeapon<Weapon_ChargedShot>(world, ship, manager, w);
        weapon->speedFactor = w.speedFactor;
        weapon->scaleFactor = w.scaleFactor;
        weapon->damage = w.damage;
        // AddChargeGlow below is told that a full charge is 0.4 of this: a glowScale of 5 makes
        // scale 2 the one at which the glow is 100 wide.
        weapon->glowScale = w.glowScale;
        // The glow sits on the nose, under the shots.
        kv::GameObject* glow = AddChargeGlow(world, ship, manager, w.glowScale * 0.4f);
        // Switched off as well as scaled to 0, unlike the glows of the laser and the ball, which
        // stay active.
        glow->set_active(false);
        weapon->chargeEffect = glow;
        break;
      }
      case WeaponClass::Laser: {
        auto* weapon = AddWeapon<Weapon_Laser>(world, ship, manager, w);
        weapon->glowScale = w.glowScale;
        // Here glowScale counts as growth per second, so its product with the reload time is the
        // scale at full charge: 2 x 1.5 s gives 3.
        weapon->chargeEffect = AddChargeGlow(world, ship, manager, w.glowScale * w.reloadTime);
        break;
      }
      case WeaponClass::BallBouncer: {
        auto* weapon = AddWeapon<Weapon_BallBouncer>(world, ship, manager, w);
        weapon->glowScale = w.glowScale;
        weapon->chargeEffect = AddChargeGlow(world, ship, manager, w.glowScale * w.reloadTime);
        break;
      }
      case WeaponClass::BarrierMaker: {
        auto* weapon = AddWeapon<Weapon_BarrierMaker>(world, ship, manager, w);
        weapon->shieldTemplate = kBarrierTemplate;
        // This kind reads the shared offsets field as its front offsets and has a second list for
        // the sides.
        weapon->frontOffsets = w.offsets;
        weapon->sideOffsets = w.sideOffsets;
        weapon->barrierDistance = w.barrierDistance;
        break;
      }
      case WeaponClass::DiscLauncher: {
        auto* weapon = AddWeapon<Weapon_DiscLauncher>(world, ship, manager, w);
        weapon->discCollectableTemplate = kDiscTemplate;
        weapon->homing = w.homing;
        break;
      }
    }
  }
  return snowball;
}

void BuildSnowballButtons(kv::World& world, MatchScene& scene) {
  const ui::Kit ui(world, kInterface);
  for (bool isRed : {true, false}) {
    Snowball_Weapon* snowball = isRed ? scene.redSnowball : scene.blueSnowball;
    if (snowball == nullptr) continue;
    // Beside the right movement button, turned to face its player; hidden
    // until the Christmas event's fight begins.
    kv::GameObject* root = ui.Node(scene.interface, isRed ? "Snowball Red" : "Snowball Blue",
                                   {isRed ? 400.0f : -400.0f, isRed ? -700.0f : 700.0f}, isRed ? 0.0f : 180.0f);
    auto* group = root->add_component<kv::CanvasGroup>();
    group->alpha = 0.0f;
    // Alpha 0 alone would leave an unseen button that still takes touches. Code that shows it has
    // to set all three back.
    group->interactable = group->blocks_raycasts = false;
    kv::Image* back = ui.Panel(root, {120.0f, 120.0f}, ui::kNavy.with_alpha(0.85f), "");
    back->raycast_target = true;
    ui.On(kInterface + 1).Icon("Icon", root, {0.0f, 0.0f}, {84.0f, 84.0f}, kv::Color::white(), "shot_snowball");
    // Layers run back 20, icon 21, fill 22, texts 23: the cooldown dims the icon while the timer
    // text stays readable over it.
    kv::Image* fill = ui.On(kInterface + 2).Panel(ui.Node(root, "Cooldown"), {120.0f, 120.0f},
                                                  ui::kNavy.with_alpha(0.7f), "");
    fill->fill_method = kv::FillMethod::Radial360;
    fill->fill_origin = kv::FillOrigin::Top;
    // The fill covers the whole button, so it lets presses through to the panel behind.
    fill->raycast_target = false;
    kv::Text* timer = ui.On(kInterface + 3).Outlined(ui.Node(root, "Timer"), "", 40.0f, ui::kWhite, 4.0f);
    kv::Text* ready = ui.On(kInterface + 3).Outlined(ui.Node(root, "Ready", {0.0f, 84.0f}), "", 34.0f, ui::kWhite, 4.0f);
    auto* button = root->add_component<kv::Button>();
    // Holds a Ref, as the movement buttons do, so a click after the weapon is gone does nothing.
    button->on_click.add_listener([ref = kv::Ref<Snowball_Weapon>(snowball)] {
      if (Snowball_Weapon* weapon = ref.get()) weapon->Shoot(false);
    });
    // The ship was built before this button existed, so the weapon gets its parts only now.
    snowball->canvasGroup = group;
    snowball->cooldownBackground = fill;
    snowball->cooldownTimer = timer;
    snowball->shootReady = ready;
  }
}

}  // namespace korvane::match
