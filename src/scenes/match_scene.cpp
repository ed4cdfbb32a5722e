/*
 * Builds the playable match as one tree of world objects and returns handles to the parts that
 * callers need. BuildMatchScene loads the content, makes sure the shot and life templates are
 * registered, then creates the canvas, arena, ships, effects and interface, and adds the managers
 * last because they are wired with pointers to what was built before them. The helpers in the
 * unnamed namespace each build one kind of piece and hand back the component that later steps
 * refer to. Red sits at the bottom and Blue at the top facing down, so positions, angles and
 * left/right are mirrored by hand throughout. BuildTicketParticles stands apart: it makes a single
 * emitter under an arena that the caller supplies.
 */
#include "scenes/match_scene.h"

#include <string>

#include "core/Boundaries.h"
#include "core/ColliderManager.h"
#include "core/EarthShake.h"
#include "core/Explosion.h"
#include "core/GameModeManager.h"
#include "core/LevelManager.h"
#include "core/SlowMotion.h"
#include "engine/animation_clip.h"
#include "engine/animator.h"
#include "engine/box_collider.h"
#include "engine/button.h"
#include "engine/game_object.h"
#include "engine/image.h"
#include "engine/layout_row.h"
#include "engine/particle_emitter.h"
#include "engine/sprite_renderer.h"
#include "engine/text.h"
#include "engine/world.h"
#include "players/KeyControls.h"
#include "players/Life.h"
#include "players/LifeManager.h"
#include "players/Player.h"
#include "players/PlayerControls.h"
#include "players/PlayerEffects.h"
#include "players/PlayerInterfaceManager.h"
#include "players/PlayerManager.h"
#include "players/PlayerSwitcher.h"
#include "weapons/GlobalWeaponReloadTime.h"
#include "weapons/ProjectileManager.h"
#include "weapons/WeaponManager.h"
#include "weapons/Weapon_Default.h"

namespace korvane {

namespace {

// Drawing layers of the match, back to front.
enum Layer : int {
  // The gaps leave room for offsets: the explosion sprites use kEffects + 1 (15) and the labels
  // kInterface + 2 (22), so a new layer has to keep clear of those values too.
  kBackground = 0,
  kBorders = 2,
  kShips = 5,
  kShots = 10,
  kEffects = 14,
  kInterface = 20,
};

// Negative y is the bottom of the screen. The ships start 1300 units apart, mirrored about the
// middle, and the offsets in BuildShip flip their sign to match.
constexpr float kRedY = -650.0f;
constexpr float kBlueY = 650.0f;
// Serves both as the lookup key in BannerClip and as the name of the clip added there. The two
// must stay equal, or the lookup would miss the stored clip.
constexpr const char* kBannerClip = "Match Level Display";
constexpr int kLevelDots = 10;

kv::Image* AddImage(kv::GameObject* object, const std::string& sprite, glm::vec2 size, kv::Color color, int layer,
                    int order = 0) {
  auto* image = object->add_component<kv::Image>();
  image->sprite = sprite;
  image->size = size;
  image->color = color;
  image->sorting_layer = layer;
  image->order_in_layer = order;
  // Pictures do not take presses by default, so decoration lying over a button cannot swallow its
  // input. BuildButton turns this on again for its own image.
  image->raycast_target = false;
  return image;
}

kv::Text* AddText(kv::GameObject* object, const std::string& text, float fontSize, kv::Color color) {
  auto* label = object->add_component<kv::Text>();
  label->text = text;
  label->font_size = fontSize;
  label->color = color;
  // Text gets a higher layer than the interface pictures, so it stays in front of them whatever
  // order_in_layer they use.
  label->sorting_layer = kInterface + 2;
  label->outline_width = 4.0f;
  label->outline_color = kv::Color::rgb8(11, 10, 36);
  return label;
}

// The banner pops in, stands, and fades away.
const kv::AnimationClip& BannerClip(kv::World& world) {
  // The clip is made on the first call for a world and found again on later ones. The animators
  // are given the address of the returned clip, so the reference has to come from the library and
  // never from the local variable below.
  kv::AnimationLibrary& library = kv::AnimationLibrary::ensure(world);
  if (const kv::AnimationClip* clip = library.find(kBannerClip)) return *clip;
  kv::AnimationClip clip;
  clip.name = kBannerClip;
  clip.duration = 2.0f;
  kv::AnimationTrack scale;
  scale.property = kv::AnimatedProperty::Scale;
  // The scale overshoots to 1.15 at 0.25 s, settles at 1 by 0.4 s and then holds. The last key
  // repeats the value at 2.0 s so that the track spans the clip's whole duration.
  scale.keys = {{0.0f, glm::vec3(0.2f, 0.2f, 1.0f), kv::Interpolation::Ease},
                {0.25f, glm::vec3(1.15f, 1.15f, 1.0f), kv::Interpolation::Ease},
                {0.4f, glm::vec3(1.0f, 1.0f, 1.0f), kv::Interpolation::Linear},
                {2.0f, glm::vec3(1.0f, 1.0f, 1.0f), kv::Interpolation::Linear}};
  kv::AnimationTrack alpha;
  alpha.property = kv::AnimatedProperty::Alpha;
  // Opaque from 0.2 s to 1.5 s, then gone by 2.0 s. The fade starts long after the scale has
  // settled, so the text stands still and readable for about 1.1 s.
  alpha.keys = {{0.0f, glm::vec3(0.0f), kv::Interpolation::Linear},
                {0.2f, glm::vec3(1.0f), kv::Interpolation::Linear},
                {1.5f, glm::vec3(1.0f), kv::Interpolation::Ease},
                {2.0f, glm::vec3(0.0f), kv::Interpolation::Linear}};
  clip.tracks = {scale, alpha};
  return library.add(std::move(clip));
}

// Steps a sprite through the frames of its sequence (an engine flame).
class Flicker : public kv::Component {
 public:
  // Must match the number of frames in the sprite's sequence and must not be zero, since the step
  // below takes the remainder by it.
  int frames = 3;
  float frameTime = 0.07f;

 protected:
  void update() override {
    clock_ += world().time().delta_time;
    if (clock_ < frameTime) return;
    // The time beyond frameTime is dropped, not carried over, so the real step is a whole number
    // of updates. At 60 updates a second, four updates give 0.067 s, which is short of 0.07, so
    // the frame changes on the fifth, about every 0.083 s. A long stall advances one frame, not
    // several.
    clock_ = 0.0f;
    if (auto* sprite = get_component<kv::SpriteRenderer>()) sprite->frame = (sprite->frame + 1) % frames;
  }

 private:
  float clock_ = 0.0f;
};

// The components of a built ship that the scene needs afterwards. These are plain pointers into
// the world's objects, and nothing here frees them.
struct Ship {
  Player* player = nullptr;
  WeaponManager* weapons = nullptr;
  Weapon_Default* gun = nullptr;
};

// Builds one ship from the outside in: the root carries the collider and the logic, the child
// objects carry the pictures, the muzzle point and the gun. Neither root is rotated, so what
// should point to the middle is placed with a positive y for Red and a negative y for Blue.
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
  // The flame sits behind the ship, on the side away from the middle: below Red and above Blue.
  // Its distance is fixed here, so a ship sprite of another length needs a new value.
  flame->transform().set_local_position({0.0f, isRed ? -78.0f : 78.0f, 0.0f});
  auto* flameSprite = flame->add_component<kv::SpriteRenderer>();
  flameSprite->set_sprite(isRed ? "ship_red_flame" : "ship_blue_flame");
  flameSprite->sorting_layer = kShips;
  // Within the ship layer the flame is at -1, the hull at its default order and the white
  // silhouette at 1, so the flame tucks under the hull and the flash covers it.
  flameSprite->order_in_layer = -1;
  flame->add_component<Flicker>();

  // A white silhouette over the model: invisible (its full alpha is 0), it
  // shows only when the effects flash the ship white as it gains a life.
  kv::GameObject* flashObject = world.create_object("Flash", model);
  // Both ships share one silhouette picture, so it is turned for Blue to match a hull that is
  // already drawn pointing down.
  if (!isRed) flashObject->transform().set_local_angle(180.0f);
  auto* flash = flashObject->add_component<kv::SpriteRenderer>();
  flash->set_sprite("ship_flash");
  flash->color = kv::Color(1.0f, 1.0f, 1.0f, 0.0f);
  flash->sorting_layer = kShips;
  flash->order_in_layer = 1;

  auto* box = ship->add_component<kv::BoxCollider>();
  box->size = data.box;

  auto* effects = ship->add_component<PlayerEffects>();
  // Each entry takes the renderer's colour as it stands now, so these lines must follow the colour
  // settings above. The last number is the full alpha: 1 for hull and flame, 0 for the silhouette,
  // which therefore rests invisible.
  effects->playerSprites.push_back({sprite, sprite->color, 1.0f});
  effects->playerSprites.push_back({flameSprite, flameSprite->color, 1.0f});
  effects->playerSprites.push_back({flash, flash->color, 0.0f});

  kv::GameObject* spawn = world.create_object("Projectile Spawn", ship);
  // Puts the muzzle at the nose. With the default offset of 70, Red's is at y = -650 + 70 = -580
  // in the arena and Blue's at 650 - 70 = 580, each on the side facing the opponent.
  spawn->transform().set_local_position({0.0f, isRed ? data.spawnOffset : -data.spawnOffset, 0.0f});

  auto* manager = ship->add_component<WeaponManager>();
  manager->projectileTag = isRed ? "Projectile_Player_R" : "Projectile_Player_B";
  manager->projectileOwner = isRed ? ProjectileOwner::PlayerRed : ProjectileOwner::PlayerBlue;
  // The shots' parent lies outside the ship. As children of the ship they would be carried along
  // by its movement and its tilt.
  manager->projectileParent = projectiles;
  manager->projectileSpawnPosition = spawn;
  manager->projectileColor = data.shotColor;

  kv::GameObject* gunObject = world.create_object("Weapon Default", ship);
  auto* gun = gunObject->add_component<Weapon_Default>();
  gun->id = content.defaultWeapon.id;
  gun->reloadTime = content.defaultWeapon.reloadTime;
  // This is a template name, not a sprite. BuildMatchScene checks that the template exists before
  // any ship is built.
  gun->projectileTemplate = content.defaultWeapon.projectile;
  manager->weapons.emplace_back(gun);

  auto* player = ship->add_component<Player>();
  player->isRed = isRed;
  player->speed = data.speed;
  player->acceleration = data.acceleration;
  player->deceleration = data.deceleration;
  player->invincibleLength = content.invincibleLength;
  // As built, the list holds the boss's shots alone; the other ship's tag, Projectile_Player_R or
  // Projectile_Player_B, is not on it.
  player->opponentTags = {"Projectile_Boss"};
  player->playerEffects = effects;
  player->weaponManager = manager;
  // Player and weapon manager point at each other. The manager was made before the player existed,
  // so its half of the link can be set only here.
  manager->player = player;
  return {player, manager, gun};
}

// One movement button: pressing holds the move, lifting lets go.
kv::Image* BuildButton(kv::World& world, kv::GameObject* parent, const char* name, glm::vec2 at, float angle,
                       bool pointsRight, Player* ship, bool moveRight) {
  kv::GameObject* object = world.create_object(name, parent);
  object->transform().set_local_position(at);
  object->transform().set_local_angle(angle);
  kv::Image* image = AddImage(object, pointsRight ? "button_right" : "button_left", {220.0f, 140.0f},
                              kv::Color::white(), kInterface);
  // AddImage switched this off; without it the button's picture would not receive the presses.
  image->raycast_target = true;
  auto* button = object->add_component<kv::Button>();
  // The listeners stay with the button and may run after the ship is gone, so they hold a
  // reference that is tested on each call instead of a bare pointer.
  kv::Ref<Player> target = ship;
  button->on_press.add_listener([target, moveRight] {
    if (Player* p = target.get()) moveRight ? p->MoveRight(true) : p->MoveLeft(true);
  });
  // Release has to clear the same direction that the press set, or the ship would go on moving
  // after the finger lifts. That is why both listeners capture the same moveRight flag, by value.
  button->on_release.add_listener([target, moveRight] {
    if (Player* p = target.get()) moveRight ? p->MoveRight(false) : p->MoveLeft(false);
  });
  return image;
}

// Used twice per player at the same spot, once for the empty slots and once for the life icons.
// Equal spacing makes each icon land on its slot, so a change to the layout must apply to both
// rows.
kv::GameObject* BuildRow(kv::World& world, kv::GameObject* parent, const char* name, glm::vec2 at, float angle) {
  kv::GameObject* row = world.create_object(name, parent);
  row->transform().set_local_position(at);
  row->transform().set_local_angle(angle);
  auto* layout = row->add_component<kv::LayoutRow>();
  // The row counts each child at its unscaled 9 units: slots 100 apart, icons 81 wide.
  layout->spacing = 91.0f;
  return row;
}

void RegisterLifeTemplates(kv::World& world, const MatchContent& content) {
  (void)content;
  // The registered functions run later, whenever an instance is wanted, and build a fresh object
  // under the parent they are given. They capture nothing, so they do not depend on objects that
  // die with this call.
  world.register_template(kLifeTemplate, [](kv::World& w, kv::GameObject* parent) {
    kv::GameObject* icon = w.create_object(kLifeTemplate, parent);
    icon->transform().set_local_scale({9.0f, 9.0f, 1.0f});
    AddImage(icon, "life_red", {9.0f, 9.0f}, kv::Color::white(), kInterface, 2);
    kv::GameObject* detail = w.create_object("Detail", icon);
    AddImage(detail, "life_detail", {9.0f, 9.0f}, kv::Color::white(), kInterface, 3);
    kv::GameObject* shadow = w.create_object("Shadow", icon);
    // The offset is in the icon's own units and is scaled with it: 0.5 times 9 moves the shadow
    // 4.5 canvas units to the right and down.
    shadow->transform().set_local_position({0.5f, -0.5f, 0.0f});
    AddImage(shadow, "life_shadow", {9.0f, 9.0f}, kv::Color::black(), kInterface, 1);
    icon->add_component<Life>();
    return icon;
  });
  world.register_template(kLifeBackgroundTemplate, [](kv::World& w, kv::GameObject* parent) {
    kv::GameObject* slot = w.create_object(kLifeBackgroundTemplate, parent);
    slot->transform().set_local_scale({9.0f, 9.0f, 1.0f});
    // Order 0 puts the slot at the bottom of the stack, followed by shadow 1, icon 2 and detail 3.
    // These numbers decide the overlap, as slots and icons hang in separate rows.
    AddImage(slot, "life_slot", {9.0f, 9.0f}, kv::Color::white(), kInterface, 0);
    return slot;
  });
}

}  // namespace

MatchScene BuildMatchScene(kv::World& world, const std::filesystem::path& dataDir) {
  MatchScene scene;
  scene.content = MatchContent::Load(dataDir / "match.json");
  const MatchContent& content = scene.content;
  // The default weapon's template stands for the whole folder: if the world already has it, as
  // when a second match is built in the same world, no projectile file is read again.
  if (!world.has_template(content.defaultWeapon.projectile)) LoadProjectileTemplates(world, dataDir / "projectiles");
  // Loading may succeed and still not yield the named template. Throwing here, before any object
  // has been created, leaves no half-built match in the world.
  if (!world.has_template(content.defaultWeapon.projectile))
    throw ContentError((dataDir / "match.json").string() + ": /default_weapon/projectile: expected the name of a "
                       "template in data/projectiles");
  RegisterLifeTemplates(world, content);

  // A named local, so the scope stays open until the function returns and covers the wiring at the
  // end as well as the creation of objects. An unnamed temporary would close at once.
  kv::World::BuildScope build(world);

  // The arena.
  scene.canvas = world.create_object("Match Canvas");
  kv::GameObject* background = world.create_object("Background", scene.canvas);
  AddImage(background, "", {kv::kCanvasWidth, kv::kCanvasHeight}, content.backgroundColor, kBackground);

  // The shake sits on a node above the arena, while the background and the interface hang from the
  // canvas. Moving the playground thus moves walls, ships and shots but leaves buttons and banners
  // in place.
  scene.playground = world.create_object("Playground", scene.canvas);
  scene.earthShake = scene.playground->add_component<EarthShake>();
  scene.arena = world.create_object("Arena", scene.playground);

  kv::GameObject* leftWall = world.create_object("Left Wall", scene.arena);
  leftWall->transform().set_local_position({-content.wallX, 0.0f, 0.0f});
  kv::GameObject* rightWall = world.create_object("Right Wall", scene.arena);
  rightWall->transform().set_local_position({content.wallX, 0.0f, 0.0f});
  // Each wall is a column of segments; its border glows as a ship comes near.
  constexpr float kSegment = 64.0f;  // 16 pixels at 4 units each
  for (kv::GameObject* wall : {leftWall, rightWall}) {
    // Stacks segments from the bottom edge, the first centre half a segment up. A canvas 640 high
    // would get ten, centred from -288 to 288. A height that is not a multiple of 64 leaves a gap
    // or an overhang of up to half a segment at the top.
    for (float y = -kv::kCanvasHeight / 2.0f + kSegment / 2.0f; y < kv::kCanvasHeight / 2.0f; y += kSegment) {
      kv::GameObject* segment = world.create_object("Wall Segment", wall);
      segment->transform().set_local_position({0.0f, y, 0.0f});
      AddImage(segment, "wall", {32.0f, kSegment}, kv::Color::white(), kBorders);
    }
  }
  auto glow = [&](kv::GameObject* wall, bool right) {
    kv::GameObject* border = world.create_object(right ? "Border Right" : "Border Left", wall);
    // The glow starts at the wall's inner face, half of the 32 units drawn, and reaches 96 units
    // into the arena. With wallX at 500 the left one spans -484 to -388 and the right one 484 to
    // 388.
    border->transform().set_local_position({right ? -16.0f : 16.0f, 0.0f, 0.0f});
    if (right) border->transform().set_local_angle(180.0f);  // bright edge against the wall
    kv::Image* image =
        AddImage(border, "wall_glow", {96.0f, kv::kCanvasHeight}, content.borderColor.with_alpha(0.0f), kBorders, 1);
    // Anchored at the left edge, so the picture extends away from the wall. The half turn on the
    // right border makes the same pivot extend to the left.
    image->pivot = {0.0f, 0.5f};
    image->sliced = false;
    return image;
  };
  scene.borderLeft = glow(leftWall, false);
  scene.borderRight = glow(rightWall, true);

  // Must exist before the ships, since BuildShip hands it to both weapon managers. Both players'
  // shots share this one parent.
  scene.projectiles = world.create_object("Projectiles", scene.arena);

  const Ship red = BuildShip(world, scene.arena, scene.projectiles, content, true);
  const Ship blue = BuildShip(world, scene.arena, scene.projectiles, content, false);
  scene.red = red.player;
  scene.blue = blue.player;
  scene.redWeapons = red.weapons;
  scene.blueWeapons = blue.weapons;
  scene.redGun = red.gun;
  scene.blueGun = blue.gun;

  // The explosion and its shock waves.
  kv::GameObject* playerRing = world.create_object("Player Shockwave", scene.arena);
  kv::GameObject* bossRing = world.create_object("Boss Shockwave", scene.arena);
  for (kv::GameObject* ring : {playerRing, bossRing}) {
    auto* sprite = ring->add_component<kv::SpriteRenderer>();
    sprite->set_sprite(content.shockwaveSprite);
    sprite->size = {content.shockwaveSize, content.shockwaveSize};
    sprite->color = kv::Color(1.0f, 1.0f, 1.0f, 0.55f);
    sprite->sorting_layer = kEffects;
  }
  kv::GameObject* explosionObject = world.create_object("Explosion", scene.arena);
  auto* explosionSprite = explosionObject->add_component<kv::SpriteRenderer>();
  explosionSprite->set_sprite(content.explosionSprite, 0);
  explosionSprite->size = {0.5f, 0.5f};  // scaled up by the explosion itself
  explosionSprite->sorting_layer = kEffects + 1;
  explosionSprite->set_enabled(false);
  kv::GameObject* secondObject = world.create_object("Explosion 2", scene.arena);
  auto* secondSprite = secondObject->add_component<kv::SpriteRenderer>();
  secondSprite->set_sprite(content.explosionSprite, 0);
  secondSprite->size = {500.0f, 500.0f};
  secondSprite->sorting_layer = kEffects + 1;
  auto* explosion = explosionObject->add_component<Explosion>();
  explosion->mainExplosion = true;
  explosion->spriteRenderer = explosionSprite;
  explosion->spriteRenderer2 = secondSprite;
  explosion->explosionSpeed = content.explosionSpeed;
  explosion->playerShockwave = playerRing;
  explosion->bossShockwave = bossRing;
  // The current ring starts as the player's; it is one of the two objects set just above, not a
  // third.
  explosion->shockwave = playerRing;
  // Lists frames 0 to 7 of the one explosion sequence, in playing order, as pairs of sprite name
  // and frame.
  for (int i = 0; i < 8; ++i) explosion->explosionSprites.push_back({content.explosionSprite, i});
  scene.explosion = explosion;

  // The players' interface.
  scene.interface = world.create_object("Player Interface", scene.canvas);
  kv::GameObject* redControls = world.create_object("Red Controls", scene.interface);
  kv::GameObject* blueControls = world.create_object("Blue Controls", scene.interface);
  // Blue sits at the top, facing down: its right is the screen's left.
  kv::Image* redLeft = BuildButton(world, redControls, "Red Left", {-400.0f, -860.0f}, 0.0f, false, scene.red, false);
  kv::Image* redRight = BuildButton(world, redControls, "Red Right", {400.0f, -860.0f}, 0.0f, true, scene.red, true);
  // The name follows Blue's own view: from the top, facing down, x = 400 is on the left hand. The
  // half turn makes the picture read correctly from that side.
  kv::Image* blueLeft =
      BuildButton(world, blueControls, "Blue Left", {400.0f, 860.0f}, 180.0f, false, scene.blue, false);
  kv::Image* blueRight =
      BuildButton(world, blueControls, "Blue Right", {-400.0f, 860.0f}, 180.0f, true, scene.blue, true);

  kv::GameObject* redSlots = BuildRow(world, scene.interface, "Red Lives Background", {0.0f, -860.0f}, 0.0f);
  kv::GameObject* redIcons = BuildRow(world, scene.interface, "Red Lives", {0.0f, -860.0f}, 0.0f);
  kv::GameObject* blueSlots = BuildRow(world, scene.interface, "Blue Lives Background", {0.0f, 860.0f}, 180.0f);
  kv::GameObject* blueIcons = BuildRow(world, scene.interface, "Blue Lives", {0.0f, 860.0f}, 180.0f);

  // Level banner: one upright in the middle for a single player, one on
  // each player's side for two.
  const kv::AnimationClip& bannerClip = BannerClip(world);
  auto banner = [&](const char* name, glm::vec2 at, float angle, kv::Color color) {
    kv::GameObject* object = world.create_object(name, scene.interface);
    object->transform().set_local_position(at);
    object->transform().set_local_angle(angle);
    // Keeps the banner invisible until its animation runs; the clip's own scale keys then take
    // over, beginning at 0.2. The text is a starting value, and the label is handed to the
    // LevelManager below.
    object->transform().set_local_scale(0.0f);
    kv::Text* text = AddText(object, "Level 1", 110.0f, color);
    auto* animator = object->add_component<kv::Animator>();
    // Follows the game's scaled time, so slowing the game slows the banner as well.
    animator->unscaled_time = false;
    animator->add_state("Display", &bannerClip);
    return std::pair{text, animator};
  };
  auto [soloText, soloAnimator] = banner("Level Banner", {0.0f, 0.0f}, 0.0f, kv::Color::white());
  auto [blueText, blueAnimator] = banner("Level Banner Blue", {0.0f, 260.0f}, 180.0f, kv::Color::from_hex("#7df9ff"));
  auto [redText, redAnimator] = banner("Level Banner Red", {0.0f, -260.0f}, 0.0f, kv::Color::from_hex("#ffb347"));

  kv::GameObject* dotRow = world.create_object("Level Dots", scene.interface);
  dotRow->transform().set_local_position({0.0f, -745.0f, 0.0f});
  auto* dotLayout = dotRow->add_component<kv::LayoutRow>();
  dotLayout->spacing = 14.0f;
  std::vector<kv::Ref<kv::Image>> dots;
  for (int i = 0; i < kLevelDots; ++i) {
    kv::GameObject* dot = world.create_object("Dot " + std::to_string(i + 1), dotRow);
    dots.emplace_back(AddImage(dot, "banner_dot", {20.0f, 20.0f}, kv::Color(1, 1, 1, 0.2f), kInterface));
  }
  // The dots and the endless level number occupy the same spot at y = -745. Both start inactive,
  // so they do not overlap before one of them is switched on.
  dotRow->set_active(false);
  kv::GameObject* endlessRow = world.create_object("Endless Level", scene.interface);
  endlessRow->transform().set_local_position({0.0f, -745.0f, 0.0f});
  kv::Text* endlessText = AddText(endlessRow, "1", 40.0f, kv::Color::white());
  endlessRow->set_active(false);

  kv::GameObject* countdown = world.create_object("Switch Countdown", scene.interface);
  kv::GameObject* countdownRed = world.create_object("Countdown Red", countdown);
  countdownRed->transform().set_local_position({-470.0f, -760.0f, 0.0f});
  kv::Text* switchRed = AddText(countdownRed, "", 44.0f, kv::Color::white());
  kv::GameObject* countdownBlue = world.create_object("Countdown Blue", countdown);
  // The mirror image of Red's place through the centre of the screen, so each player finds the
  // countdown at their own lower left.
  countdownBlue->transform().set_local_position({470.0f, 760.0f, 0.0f});
  countdownBlue->transform().set_local_angle(180.0f);
  kv::Text* switchBlue = AddText(countdownBlue, "", 44.0f, kv::Color::white());

  // The managers.
  kv::GameObject* managers = world.create_object("Match Managers");
  scene.modes = managers->add_component<GameModeManager>();
  scene.colliders = managers->add_component<ColliderManager>();
  scene.colliders->leftWall = leftWall;
  scene.colliders->rightWall = rightWall;
  // The scene starts with the width for a match, not the wider one for selection. This is the
  // width given to the colliders; the drawn wall keeps its 32 units regardless.
  scene.colliders->wallWidth = content.wallWidthMatch;
  scene.slowMotion = managers->add_component<SlowMotion>();
  scene.projectileManager = managers->add_component<ProjectileManager>();

  auto* reload = managers->add_component<GlobalWeaponReloadTime>();
  reload->redWeaponManager = scene.redWeapons;
  reload->blueWeaponManager = scene.blueWeapons;
  reload->reloadTime = content.globalReloadTime;
  reload->reloadTime_VS = content.globalReloadTimeVS;

  scene.players = managers->add_component<PlayerManager>();
  scene.players->redPlayer = scene.red;
  scene.players->bluePlayer = scene.blue;

  scene.controls = managers->add_component<PlayerControls>();
  // This manager wants the button objects, while PlayerInterfaceManager below takes the images
  // themselves. Both come from the one pointer that BuildButton returned.
  scene.controls->redLeftControl = &redLeft->game_object();
  scene.controls->redRightControl = &redRight->game_object();
  scene.controls->blueLeftControl = &blueLeft->game_object();
  scene.controls->blueRightControl = &blueRight->game_object();

  scene.lives = managers->add_component<LifeManager>();
  scene.lives->redLives = redIcons;
  scene.lives->blueLives = blueIcons;
  scene.lives->redLivesBackground = redSlots;
  scene.lives->blueLivesBackground = blueSlots;
  // The names must be those used in RegisterLifeTemplates, which is why both places share the same
  // constants.
  scene.lives->lifeTemplate = kLifeTemplate;
  scene.lives->lifeBackgroundTemplate = kLifeBackgroundTemplate;
  scene.lives->redSprite = content.red.lifeSprite;
  scene.lives->blueSprite = content.blue.lifeSprite;
  scene.lives->sharedSprite = content.sharedLifeSprite;
  scene.lives->redShadowColor = content.red.lifeShadowColor;
  scene.lives->blueShadowColor = content.blue.lifeShadowColor;
  scene.lives->redLifeBackgroundColor = content.red.lifeBackgroundColor;
  scene.lives->blueLifeBackgroundColor = content.blue.lifeBackgroundColor;

  scene.playerInterface = managers->add_component<PlayerInterfaceManager>();
  scene.playerInterface->redPlayer = &scene.red->game_object();
  scene.playerInterface->bluePlayer = &scene.blue->game_object();
  scene.playerInterface->redControls = {redLeft, redRight};
  scene.playerInterface->blueControls = {blueLeft, blueRight};
  scene.playerInterface->redControlsObject = redControls;
  scene.playerInterface->blueControlsObject = blueControls;
  // Just Blue's life rows are passed here; Red's go to the LifeManager alone.
  scene.playerInterface->blueLivesObject = blueIcons;
  scene.playerInterface->blueLivesBackgroundObject = blueSlots;

  auto* boundaries = managers->add_component<Boundaries>();
  boundaries->borderLeft = scene.borderLeft;
  boundaries->borderRight = scene.borderRight;

  scene.levels = managers->add_component<LevelManager>();
  scene.levels->dots = dots;
  scene.levels->levels = dotRow;
  scene.levels->levelsEndless = endlessRow;
  scene.levels->endlessLevelText = endlessText;
  scene.levels->levelAnimator_Solo = soloAnimator;
  scene.levels->levelAnimator_2P_B = blueAnimator;
  scene.levels->levelAnimator_2P_R = redAnimator;
  // The three labels belong to the same banner objects as the three animators above, so text and
  // animation of a banner must be replaced together.
  scene.levels->currentLevel_Texts = {soloText, blueText, redText};

  kv::GameObject* switcherObject = world.create_object("Player Switcher");
  scene.switcher = switcherObject->add_component<PlayerSwitcher>();
  // This content is the root object of the two countdown labels and has nothing to do with the
  // MatchContent called content in this function.
  scene.switcher->content = countdown;
  scene.switcher->playground = scene.playground;
  scene.switcher->redText = switchRed;
  scene.switcher->blueText = switchBlue;

  // Keys: Red on the arrows and on A/D; Blue on J/L, a desktop binding for
  // the touch pair a desktop does not have. Blue faces down, so its right
  // is the screen's left: J moves it left on screen.
  kv::GameObject* keyboard = world.create_object("Keyboard", managers);
  // The right key comes first. Each call adds another KeyControls to the same object, which is how
  // Red gets two independent pairs of keys.
  auto keys = [&](kv::Key right, kv::Key left, bool isRed) {
    auto* k = keyboard->add_component<KeyControls>();
    k->keyRight = right;
    k->keyLeft = left;
    k->isRed = isRed;
  };
  keys(kv::Key::Right, kv::Key::Left, true);
  keys(kv::Key::D, kv::Key::A, true);
  keys(kv::Key::J, kv::Key::L, false);
  return scene;
}

kv::ParticleEmitter* BuildTicketParticles(kv::World& world, kv::GameObject* arena) {
  kv::GameObject* tickets = world.create_object("Ticket Particles", arena);
  auto* emitter = tickets->add_component<kv::ParticleEmitter>();
  emitter->sprite = "ticket";
  emitter->size_start = 48.0f;
  emitter->size_end = 24.0f;
  // The tickets leave in a fan of 60 degrees centred on 90, straight up, and gravity brings them
  // back down. Over the longest life of 1.3 s gravity alone pulls a ticket about 760 units (half
  // of 900 times 1.3 squared).
  emitter->angle_min = 60.0f;
  emitter->angle_max = 120.0f;
  emitter->gravity = {0.0f, -900.0f};
  emitter->lifetime_min = 0.9f;
  emitter->lifetime_max = 1.3f;
  // The same value as kInterface, so the tickets are drawn in front of ships, shots and
  // explosions; a change to that layer has to be repeated here.
  emitter->sorting_layer = 20;
  return emitter;
}

}  // namespace korvane
