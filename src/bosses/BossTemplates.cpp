/*
 * Turns boss data into game objects by registering builder functions as world templates, and fills
 * the roster with the matching template names. A builder runs when the world instantiates its
 * template, not at registration. Ordinary and random bosses share a common core; the first then
 * gets body sprites and perhaps companions, the second a set of hidden alternative parts. Builders
 * and roster entries hold pointers into the content, so the content has to outlive them, which is
 * why registration stores it in the BossLibrary service.
 */
#include "bosses/BossTemplates.h"

#include <memory>

#include "bosses/Boss.h"
#include "bosses/Boss9.h"
#include "bosses/Boss9_Companion.h"
#include "bosses/BossManager.h"
#include "bosses/BossMovement.h"
#include "bosses/BossRandom.h"
#include "bosses/BossReveal.h"
#include "bosses/BossSpecialAttack.h"
#include "bosses/BossWeapon.h"
#include "bosses/Boss_Bodypart.h"
#include "bosses/ExplosionCleanup.h"
#include "bosses/SpriteCycle.h"
#include "core/Explosion.h"
#include "core/FlashEffect.h"
#include "engine/animator.h"
#include "engine/box_collider.h"
#include "engine/game_object.h"
#include "engine/sprite_mask.h"
#include "engine/sprite_renderer.h"
#include "weapons/Projectile.h"
#include "weapons/ProjectileHit.h"

namespace {

// Fires and ice flicker through two frames when their sprite has them.
constexpr int kOverlayFrames = 2;

// The caller picks the sorting layer, while the order within it comes from the data. Fires and ice
// overwrite that order after the call.
kv::SpriteRenderer* AddLayer(kv::World& w, kv::GameObject* parent, const std::string& name, const SpriteLayer& layer,
                             int sortingLayer) {
  kv::GameObject* object = w.create_object(name, parent);
  object->transform().set_local_position(glm::vec3(layer.position, 0.0f));
  auto* renderer = object->add_component<kv::SpriteRenderer>();
  renderer->set_sprite(layer.sprite);
  renderer->units_per_pixel = layer.unitsPerPixel;
  renderer->sorting_layer = sortingLayer;
  renderer->order_in_layer = layer.order;
  renderer->flip_x = layer.flipX;
  return renderer;
}

// Lists frames 0 to count - 1 of one sprite, so a count of 0 gives an explosion without frames.
std::vector<SpriteFrame> FramesOf(const std::string& sprite, int count) {
  std::vector<SpriteFrame> frames;
  for (int i = 0; i < count; ++i) frames.push_back({sprite, i});
  return frames;
}

// Used both for a boss's own blast and for the blasts of a special attack, so anything particular
// to one of them is set by the caller on the returned object.
kv::GameObject* AddExplosion(kv::World& w, kv::GameObject* parent, const std::string& name, const std::string& sprite,
                             int frames, float speed, float unitsPerPixel) {
  kv::GameObject* object = w.create_object(name, parent);
  auto* renderer = object->add_component<kv::SpriteRenderer>();
  renderer->set_sprite(sprite);
  renderer->units_per_pixel = unitsPerPixel;
  renderer->sorting_layer = boss_templates::kExplosionLayer;
  // Kept off so that the blast does not show from the moment its owner is built.
  renderer->set_enabled(false);
  auto* explosion = object->add_component<Explosion>();
  explosion->mainExplosion = false;
  explosion->spriteRenderer = renderer;
  explosion->explosionSprites = FramesOf(sprite, frames);
  explosion->explosionSpeed = speed;
  return object;
}

// The parts every boss shares: entity, movement, collider, flash, cracks,
// fires, freeze, explosion and weapons. The caller adds the body.
Boss* BuildBossCore(kv::World& w, kv::GameObject* root, const BossDef& def, const BossContent& content,
                    bool moves = true) {
  using namespace boss_templates;
  // Set on the root, so it also sizes the layers, fires and blast attached below.
  root->transform().set_local_scale(def.scale);
  auto* boss = root->add_component<Boss>();
  // Stays null for a companion, and the boss then stores that null as its bossMovement.
  BossMovement* movement = nullptr;
  if (moves) {
    movement = root->add_component<BossMovement>();
    movement->speedMultiplier = def.movement.speedMultiplier;
    movement->acceleration = def.movement.acceleration;
    movement->newPositionLow = def.movement.newPositionLow;
    movement->newPositionHigh = def.movement.newPositionHigh;
  }
  auto* box = root->add_component<kv::BoxCollider>();
  box->set_size(def.colliderSize);
  box->set_offset(def.colliderOffset);
  root->add_component<BossReveal>();
  auto* flash = root->add_component<FlashEffect>();
  flash->flashSpeed = 10.0f;

  boss->id = def.id;
  boss->health = def.health;
  boss->opponentTags = def.opponentTags;
  boss->projectileTag = def.projectileTag;
  boss->projectileColor = def.projectileColor;
  boss->isRandom = def.isRandom;
  boss->canRepeat = def.canRepeat;
  boss->keepWeapon = def.keepWeapon;
  boss->keepWeaponTime = def.keepWeaponTime;
  boss->keepWeaponCounter = def.keepWeaponTime;
  boss->cracks = def.cracks;
  boss->bossMovement = movement;
  boss->flashEffect = flash;
  // The same string serves here as a template name and below as a key into the projectiles, whose
  // templates are registered under their name. Key and name of a projectile therefore have to
  // agree.
  boss->lowPerformanceTemplate = def.projectile;
  if (auto it = content.projectiles.find(def.projectile); it != content.projectiles.end())
    boss->bestPerformanceTemplate = it->second.bestPerformanceTemplate;

  for (std::size_t i = 0; i < def.flash.size(); ++i)
    flash->flashSprites.emplace_back(AddLayer(w, root, "Flash " + std::to_string(i), def.flash[i], kFlashLayer));

  {
    // A copy of the layer, because its sprite is replaced by the first crack image. The boss data
    // must hold at least one crack sprite for front() to be valid.
    SpriteLayer layer = def.cracksLayer;
    layer.sprite = def.cracks.front();
    kv::SpriteRenderer* cracks = AddLayer(w, root, "Cracks", layer, kOverlayLayer);
    // Switches off the renderer and not the object, so the mask added next sits on an active
    // object.
    cracks->set_enabled(false);
    auto* mask = cracks->game_object().add_component<kv::SpriteMask>();
    // Must equal the scale of the crack sprite, or mask and picture would not cover the same area.
    mask->units_per_pixel = layer.unitsPerPixel;
    boss->cracksSpriteMask = mask;
  }
  // Builds one group of fires, all inactive, and hands their objects to the boss through the list,
  // so it can light a whole group by activating them.
  auto addFires = [&](const std::vector<SpriteLayer>& layers, const char* name, std::vector<kv::Ref<kv::GameObject>>& out) {
    for (std::size_t i = 0; i < layers.size(); ++i) {
      kv::SpriteRenderer* fire = AddLayer(w, root, std::string(name) + " " + std::to_string(i), layers[i], kOverlayLayer);
      fire->order_in_layer = 1;
      auto* cycle = fire->game_object().add_component<SpriteCycle>();
      cycle->frames = kOverlayFrames;
      // Each fire runs one frame per second faster than the one before it, at 9, 10, 11 and so on,
      // so that a group does not flicker in step.
      cycle->framesPerSecond = 9.0f + static_cast<float>(i);
      fire->game_object().set_active(false);
      out.emplace_back(&fire->game_object());
    }
  };
  addFires(def.fireGroup1, "Fire1", boss->fireGroup1);
  addFires(def.fireGroup2, "Fire2", boss->fireGroup2);
  // Ice is optional: without a sprite no object is made and freezeEffect stays unset.
  if (!def.freeze.sprite.empty()) {
    kv::SpriteRenderer* ice = AddLayer(w, root, "Freeze", def.freeze, kFlashLayer);
    // Puts the ice behind flash sprites of order 0 or higher, which share its sorting layer.
    ice->order_in_layer = -1;
    ice->color = kv::Color(1, 1, 1, 0.85f);
    auto* cycle = ice->game_object().add_component<SpriteCycle>();
    cycle->frames = kOverlayFrames;
    cycle->framesPerSecond = 4.0f;
    ice->game_object().set_active(false);
    boss->freezeEffect = &ice->game_object();
  }
  {
    kv::GameObject* blast = AddExplosion(w, root, "Explosion", def.explosion, def.explosionFrames,
                                         def.explosionSpeed, def.explosionUnitsPerPixel);
    // A second renderer for the same blast, on a child object so that it follows the blast's place
    // and scale. It has no sprite yet and is switched off.
    kv::GameObject* second = w.create_object("Explosion 2", blast);
    auto* renderer2 = second->add_component<kv::SpriteRenderer>();
    renderer2->units_per_pixel = def.explosionUnitsPerPixel;
    renderer2->sorting_layer = kExplosionLayer;
    renderer2->set_enabled(false);
    auto* explosion = blast->get_component<Explosion>();
    explosion->spriteRenderer2 = renderer2;
    // The ring that grows from the blast, in the boss's shot colour; drawn
    // at the explosion's scale of 1000, so its size is in thousandths.
    kv::GameObject* ring = w.create_object("Shockwave", blast);
    // Zero width and height hide the ring until something scales it up, so its renderer can stay
    // enabled.
    ring->transform().set_local_scale({0.0f, 0.0f, 1.0f});
    auto* ringSprite = ring->add_component<kv::SpriteRenderer>();
    ringSprite->set_sprite("shockwave");
    ringSprite->size = {0.45f, 0.45f};
    ringSprite->color = def.projectileColor.with_alpha(0.6f);
    // One layer below the blast, so the explosion frames cover the ring.
    ringSprite->sorting_layer = kExplosionLayer - 1;
    explosion->bossShockwave = ring;
    blast->add_component<ExplosionCleanup>();
    boss->explosionEffect = explosion;
  }
  {
    kv::GameObject* weaponsParent = w.create_object("Weapons", root);
    for (const BossWeaponDef& wd : def.weaponDefs) {
      // The name is the link between weapons and attack variants: WeaponNamed rebuilds the same
      // "Weapon " prefix to find this object, so the two must change together.
      kv::GameObject* object = w.create_object("Weapon " + wd.name, weaponsParent);
      auto* weapon = object->add_component<BossWeapon>();
      weapon->myBoss = boss;
      weapon->moveBossMiddle = wd.moveBossMiddle;
      weapon->stopBoss = wd.stopBoss;
      // A weapon that names no projectile of its own fires the boss's standard one.
      weapon->projectileTemplate = wd.projectile.empty() ? def.projectile : wd.projectile;
      weapon->specialAttackColumn = std::string(kColumn);
      weapon->specialAttackCircle = std::string(kCircle);
      weapon->specialAttackCrossL = std::string(kCrossL);
      weapon->specialAttackCrossM = std::string(kCrossM);
      weapon->shootingSequences = wd.shootingSequences;
      weapon->cycleSpeed = wd.cycleSpeed;
    }
  }
  return boss;
}

// Returns null for a name that no weapon carries, and VariantOf passes that null on in the
// variant. BuildBossCore must have run first, since it creates the weapon objects.
BossWeapon* WeaponNamed(const kv::GameObject& root, const std::string& name) {
  kv::GameObject* object = root.find_child("Weapon " + name);
  return object != nullptr ? object->get_component<BossWeapon>() : nullptr;
}

Boss::BossWeaponVariant VariantOf(const kv::GameObject& root, const BossVariantDef& v) {
  Boss::BossWeaponVariant variant;
  variant.bossWeapon = WeaponNamed(root, v.weapon);
  variant.preparationTime = v.preparationTime;
  variant.isRandom = v.isRandom;
  variant.minPreparationTime = v.minPreparationTime;
  variant.maxPreparationTime = v.maxPreparationTime;
  return variant;
}

// Calls itself for companions, with their own data and the companion flag set. The companions in
// the data must not lead back to the same boss, or the recursion would not end.
kv::GameObject* BuildBoss(kv::World& w, kv::GameObject* parent, const BossDef& def, const BossContent& content,
                          bool companion = false) {
  using namespace boss_templates;
  kv::GameObject* root = w.create_object("Boss " + def.key, parent);
  // A companion rides on its main boss and has no movement of its own.
  Boss* boss = BuildBossCore(w, root, def, content, !companion);
  auto* reveal = root->get_component<BossReveal>();
  for (std::size_t i = 0; i < def.body.size(); ++i) {
    kv::SpriteRenderer* body = AddLayer(w, root, "Body " + std::to_string(i), def.body[i], kBodyLayer);
    // The reveal keeps its target opacity on a 0 to 255 scale, so an alpha of 1 is stored as 255.
    reveal->sprites.push_back({body, body->color.a * 255.0f});
  }
  // Body sprites draw first: they were added after the overlays, so move them up.
  for (std::size_t i = 0; i < def.body.size(); ++i)
    if (kv::GameObject* body = root->find_child("Body " + std::to_string(i))) body->set_sibling_index(static_cast<int>(i));
  // Done before any companion is attached, while the boss's own weapons are the only ones below
  // the root.
  for (const BossVariantDef& v : def.weapons) boss->weapons.push_back(VariantOf(*root, v));

  // The behaviour is chosen by this exact text. Companions listed for a boss with another
  // behaviour are not built, and from the third one on they are ignored here too.
  if (def.behaviour == "Boss9") {
    auto* nine = root->add_component<Boss9>();
    nine->myBoss = boss;
    boss->bossBehaviour = nine;
    for (std::size_t i = 0; i < def.companions.size() && i < 2; ++i) {
      const CompanionDef& c = def.companions[i];
      kv::GameObject* object = BuildBoss(w, root, *c.boss, content, true);
      // Replaces the "Boss " name that the nested build gave it; the numbers start at 1.
      object->set_name("Companion " + std::to_string(i + 1));
      object->set_tag("Boss");  // boss shots and special attacks pass through it like through any boss
      // Relative to the main boss, so the companion moves along with it.
      object->transform().set_local_position(glm::vec3(c.position, 0.0f));
      auto* companion = object->get_component<Boss>();
      // This flag makes BossManager::TicketsFor pay nothing for it.
      companion->isCompanion = true;
      auto* behaviour = object->add_component<Boss9_Companion>();
      // The link runs both ways: the companion's behaviour knows the main one, which in turn
      // receives the companion and its reveal below.
      behaviour->myBoss = nine;
      companion->bossBehaviour = behaviour;
      (i == 0 ? nine->companion1 : nine->companion2) = companion;
      (i == 0 ? nine->companion1Reveal : nine->companion2Reveal) = object->get_component<BossReveal>();
    }
    // Optional, and resolved from the main boss's root like its ordinary variants.
    if (def.weapon1Companion) nine->weapon1Companion = VariantOf(*root, *def.weapon1Companion);
    if (def.weapon0Companion) nine->weapon0Companion = VariantOf(*root, *def.weapon0Companion);
  }
  return root;
}

// Builds all alternatives at once and shows none of them. BossRandom receives the containers, and
// BossManager::SpawnBossRandom has it choose body and weapons before the boss spawns.
kv::GameObject* BuildRandomBoss(kv::World& w, kv::GameObject* parent, const RandomBossDef& def,
                                const BossContent& content) {
  using namespace boss_templates;
  kv::GameObject* root = w.create_object(std::string(kRandom), parent);
  Boss* boss = BuildBossCore(w, root, def.base, content);
  auto* random = root->add_component<BossRandom>();
  random->myBoss = boss;
  random->bossReveal = root->get_component<BossReveal>();
  random->bossFlashEffect = root->get_component<FlashEffect>();
  random->defaultColor = def.defaultColor;
  // Found by the name that BuildBossCore gave the container, so the core has to be built first.
  random->weaponsParent = root->find_child("Weapons");
  // The order of this table matters: it sets both the place among the siblings and the drawing
  // order, with arms at the back and bodies in front.
  const std::pair<const char*, const std::vector<BodyPartDef>*> groups[] = {
      {"Arms", &def.arms}, {"Shoulders", &def.shoulders}, {"Bodies", &def.bodies}};
  int index = 0;
  for (const auto& [name, parts] : groups) {
    kv::GameObject* container = w.create_object(name, root);
    // Moves the three containers to places 0, 1 and 2, ahead of the overlays that the core has
    // already added.
    container->set_sibling_index(index);
    const int sortingOrder = index++;
    for (const BodyPartDef& part : *parts) {
      kv::GameObject* object = w.create_object(part.name, container);
      auto* bodypart = object->add_component<Boss_Bodypart>();
      bodypart->bodypart = part.bodypart;
      for (std::size_t i = 0; i < part.sprites.size(); ++i) {
        kv::SpriteRenderer* sprite = AddLayer(w, object, "Main " + std::to_string(i), part.sprites[i], kBodyLayer);
        // Gives each group a band of ten: arms start at 0, shoulders at 10 and bodies at 20, so
        // order 3 on a shoulder becomes 13. Orders in the data should stay within 0 to 9, or a
        // part would reach into the next group's band.
        sprite->order_in_layer = part.sprites[i].order + sortingOrder * 10;
        bodypart->mains.emplace_back(sprite);
      }
      for (std::size_t i = 0; i < part.flashes.size(); ++i) {
        kv::SpriteRenderer* sprite = AddLayer(w, object, "Flash " + std::to_string(i), part.flashes[i], kFlashLayer);
        // Fully transparent, so an activated part does not show its flash straight away.
        sprite->color = kv::Color(1, 1, 1, 0);
        bodypart->flashes.emplace_back(sprite);
      }
      // Inactive parts let all alternatives sit in the same place without being drawn over each
      // other.
      object->set_active(false);
    }
    (std::string_view(name) == "Arms" ? random->armsParent
     : std::string_view(name) == "Shoulders" ? random->shouldersParent
                                              : random->bodiesParent) = container;
  }
  return root;
}

// The object is built without an owner: myBoss is not set here, and until it is, the attack counts
// its boss as gone and neither detonates nor hurts.
kv::GameObject* BuildSpecialAttack(kv::World& w, kv::GameObject* parent, const SpecialAttackDef& def) {
  using namespace boss_templates;
  kv::GameObject* root = w.create_object(def.name, parent);
  for (const SpriteLayer& layer : def.warning) {
    // All warning layers are renderers on the root itself, not children, so they share its
    // position and the layer's own offset is not used.
    auto* warning = root->add_component<kv::SpriteRenderer>();
    warning->set_sprite(layer.sprite);
    warning->units_per_pixel = layer.unitsPerPixel;
    warning->size = def.warningSize;
    warning->sorting_layer = kWarningLayer;
    // Starts transparent, so a fresh attack shows nothing before its animation plays.
    warning->color = kv::Color(1, 1, 1, 0);
  }
  auto* box = root->add_component<kv::BoxCollider>();
  box->set_size(def.colliderSize);
  box->set_offset(def.colliderOffset);
  auto* animator = root->add_component<kv::Animator>();
  animator->unscaled_time = false;
  // The animation has to raise events named Explode and Delete, because BossSpecialAttack
  // detonates on the first and removes itself on the second.
  animator->add_state("Attack", &def.animation);
  animator->default_state = "Attack";
  auto* attack = root->add_component<BossSpecialAttack>();
  // Set directly, which spares BossSpecialAttack::start the search.
  attack->coll = box;
  attack->explosionDelay = def.explosionDelay;
  attack->audioSource = def.sound;
  // The order of the groups is the order of detonation. Three groups with a delay of 0.015 at
  // speed 1 go off at about 0, 0.015 and 0.03 seconds, and the damage window closes at about
  // 0.045.
  for (std::size_t g = 0; g < def.groups.size(); ++g) {
    BossSpecialAttack::ExplosionPairs pairs;
    for (std::size_t i = 0; i < def.groups[g].size(); ++i) {
      kv::GameObject* blast =
          AddExplosion(w, root, "Group " + std::to_string(g) + " Explosion " + std::to_string(i), def.explosion,
                       def.explosionFrames, def.explosionSpeed, def.explosionUnitsPerPixel);
      // The data gives each blast's offset from the attack's centre.
      blast->transform().set_local_position(glm::vec3(def.groups[g][i], 0.0f));
      pairs.explosionPairs.emplace_back(blast->get_component<Explosion>());
    }
    attack->explosions.push_back(std::move(pairs));
  }
  return root;
}

// Fixes what hit and shatter animations have in common: both are drawn one layer above the shot,
// so the shot does not cover them.
kv::GameObject* AddShotAnimation(kv::World& w, kv::GameObject* shot, Projectile* projectile, const char* name,
                                 const std::string& sprite, int frames, float length, float unitsPerPixel) {
  return ProjectileHit::AddTo(w, shot, projectile, name,
                              {sprite, frames, length, unitsPerPixel, 1.0f, boss_templates::kShotLayer + 1});
}

kv::GameObject* BuildProjectile(kv::World& w, kv::GameObject* parent, const BossProjectileDef& def) {
  kv::GameObject* shot = w.create_object(def.name, parent);
  shot->transform().set_local_scale({def.scale, def.scale, 1.0f});
  auto* renderer = shot->add_component<kv::SpriteRenderer>();
  renderer->set_sprite(def.sprite);
  renderer->units_per_pixel = 1.0f;  // the shot's scale sizes it
  renderer->sorting_layer = boss_templates::kShotLayer;
  auto* box = shot->add_component<kv::BoxCollider>();
  box->set_size(def.colliderSize);
  auto* projectile = shot->add_component<Projectile>();
  projectile->speed = def.speed;
  projectile->damage = def.damage;
  projectile->deleteOnHit = def.deleteOnHit;
  projectile->bestPerformance = def.bestPerformance;
  projectile->projectileSprites.emplace_back(renderer);
  // NOTE: a boss shot's hit child is rescaled to (6.66, 6) at set-up, so
  // its frames are drawn that much finer to come out about twice the shot.
  if (!def.hitFrames.empty())
    projectile->projectileHit = AddShotAnimation(w, shot, projectile, "Hit", def.hitFrames, def.hitFrameCount,
                                                 def.animationLength, 0.3f)
                                    ->get_component<ProjectileHit>();
  // Optional like the hit frames; with no name given, shatter stays unset.
  if (!def.shatterFrames.empty())
    projectile->shatter = AddShotAnimation(w, shot, projectile, "Shatter", def.shatterFrames, def.shatterFrameCount,
                                           def.animationLength, 1.0f)
                              ->get_component<ProjectileHit>();
  return shot;
}

}  // namespace

// Registration and FillRoster both take the template name from here, so a roster entry finds the
// template that was registered for its boss.
std::string boss_templates::NameOf(const BossDef& boss) { return "Boss " + boss.key; }

// Takes the content by value and moves it into the library, so the caller's object need not stay
// alive. Code that needs the content afterwards should read it from the returned library.
BossLibrary& RegisterBossTemplates(kv::World& world, BossContent content) {
  BossLibrary* library = BossLibrary::Of(world);
  // The first call creates the service, and a later one reuses it.
  if (library == nullptr) library = &world.add_service(std::make_unique<BossLibrary>());
  library->content = std::move(content);
  // Taken after the move, so the pointers below lead into the library's content and not into the
  // parameter, which ends with this call.
  const BossContent* c = &library->content;
  for (const auto& [key, def] : c->projectiles) {
    // A pointer to the map's own element stays valid after the loop, and the builder uses it
    // whenever the template is instantiated.
    const BossProjectileDef* d = &def;
    world.register_template(def.name, [d](kv::World& w, kv::GameObject* parent) { return BuildProjectile(w, parent, *d); });
  }
  for (const auto& [key, def] : c->specialAttacks) {
    const SpecialAttackDef* d = &def;
    world.register_template(def.name,
                            [d](kv::World& w, kv::GameObject* parent) { return BuildSpecialAttack(w, parent, *d); });
  }
  for (const auto& [key, def] : c->bosses) {
    const BossDef* d = &def;
    // Captures the whole content besides the boss, because the core looks up the boss's projectile
    // in it.
    world.register_template(boss_templates::NameOf(def),
                            [d, c](kv::World& w, kv::GameObject* parent) { return BuildBoss(w, parent, *d, *c); });
  }
  world.register_template(std::string(boss_templates::kRandom), [c](kv::World& w, kv::GameObject* parent) {
    return BuildRandomBoss(w, parent, c->random, *c);
  });
  return *library;
}

// Replaces both lists instead of adding to them. A campaign entry whose boss is unknown is dropped
// and later ones move up: of A, B and C with B unknown, C becomes level 2. Dropped daily entries
// likewise change which day gets which boss.
void FillRoster(BossManager& roster, const BossContent& content) {
  auto entry = [&](const RosterEntryDef& e, const BossDef* def, std::string templateName) {
    BossManager::BossVariant v;
    // The roster keeps this pointer, so the content passed in must live as long as the roster; a
    // temporary would leave it dangling.
    v.boss = def;
    v.doubleBoss = e.doubleBoss;
    v.bossTemplate = std::move(templateName);
    v.upgradesAvailable = e.upgradesAvailable;
    v.ticketReward = e.ticketReward;
    v.ticketRewardHard = e.ticketRewardHard;
    return v;
  };
  roster.bosses.clear();
  roster.dailyBosses.clear();
  for (const auto& e : content.roster.campaign)
    if (const BossDef* def = content.FindBoss(e.boss)) roster.bosses.push_back(entry(e, def, boss_templates::NameOf(*def)));
  for (const auto& e : content.roster.daily)
    if (const BossDef* def = content.FindBoss(e.boss))
      roster.dailyBosses.push_back(entry(e, def, boss_templates::NameOf(*def)));
  // The random boss is not looked up by key: its entry points at the base data and names the one
  // random template.
  roster.randomBoss = entry(content.roster.random, &content.random.base, std::string(boss_templates::kRandom));
}
