/*
 * Builds the objects of the brick-breaker mode and wires them to its manager. LoadBrickMaps
 * supplies the cells, and every map becomes an inactive object under the match's arena, filled
 * with bricks, steel blocks, tickets or a core according to each cell's kind. The mode borrows the
 * boss fight's selection panels and controls and the scene's victory and defeat managers, so those
 * must exist before BuildBrickBreaker runs. The manager it returns is what BuildBrickBreakerEntry
 * needs for its PLAY button, which sets the order of the two calls.
 */
#include <string>

#include "bosses/Boss.h"
#include "core/Explosion.h"
#include "core/FlashEffect.h"
#include "brickbreaker/Brick.h"
#include "brickbreaker/BrickBreakerCountdown.h"
#include "brickbreaker/BrickBreakerManager.h"
#include "economy/SelectableList.h"
#include "economy/WeaponSelectable.h"
#include "engine/animator.h"
#include "engine/box_collider.h"
#include "engine/button.h"
#include "engine/canvas_group.h"
#include "engine/image.h"
#include "engine/sprite_renderer.h"
#include "engine/text.h"
#include "engine/world.h"
#include "modes/BossFightManager.h"
#include "modes/DefeatedManager.h"
#include "modes/DrawingLayer.h"
#include "modes/VictoryManager.h"
#include "players/Player.h"
#include "weapons/WeaponManager.h"
#include "modes/Collectable_Disc.h"
#include "scenes/brick_maps.h"
#include "scenes/main/main_parts.h"

namespace korvane::main_scene {

namespace {

// Drawing layers of the arena: the bricks above the walls' borders, their
// cracks and debris above them, all below the ships.
constexpr int kBrickLayer = 3;
constexpr int kCrackLayer = 4;
constexpr int kTokenLayer = 9;
constexpr float kEdge = 8.0f;     // thickness of a brick's edge boxes
constexpr float kOutline = 8.0f;  // how far the rim stands out
constexpr int kBallWeapon = 7;
constexpr glm::vec2 kTokenBox{70.0f, 50.0f};
// Used both for the rim of an unbreakable block and for the manager's unbreakableColor, so that
// the two stay the same.
constexpr kv::Color kSteelRim = kv::Color::rgb8(0x8c, 0x95, 0xb3);

// Adds a child at the parent's own position and returns its renderer, from which callers reach the
// object through game_object(). The frame matters only for sheets with several pictures; the break
// pieces are the ones that pass it.
kv::SpriteRenderer* Sprite(kv::World& world, kv::GameObject* parent, const std::string& name,
                           const std::string& sprite, glm::vec2 size, kv::Color color, int layer, int frame = 0) {
  kv::GameObject* object = world.create_object(name, parent);
  auto* renderer = object->add_component<kv::SpriteRenderer>();
  renderer->set_sprite(sprite, frame);
  renderer->size = size;
  renderer->color = color;
  renderer->sorting_layer = layer;
  return renderer;
}

// The box sits on a child object of its own, so `at` is measured from the brick's centre and the
// box follows the brick when the map moves.
kv::Ref<kv::BoxCollider> EdgeBox(kv::World& world, kv::GameObject* brick, const char* name, glm::vec2 at,
                                 glm::vec2 size) {
  kv::GameObject* object = world.create_object(name, brick);
  object->transform().set_local_position({at.x, at.y, 0.0f});
  auto* box = object->add_component<kv::BoxCollider>();
  box->set_size(size);
  return box;
}

// The colour of a brick: its player's in each half, gold on the middle line.
kv::Color BrickColor(glm::vec2 at) {
  // The gold band is closed at both ends and leaves room for rounding: y = 1.0 is still gold, y =
  // 1.5 is blue and y = -1.5 is red. The height is the cell's position within the map, not a world
  // position.
  if (at.y > 1.0f) return ui::kBlue;
  if (at.y < -1.0f) return ui::kRed;
  return ui::kGold;
}

// Serves both block kinds: `breakable` picks the picture, the tint and the rim, while children,
// colliders and animator states are the same for both. The Brick component is added first and then
// given a reference to each part as it is made.
void BuildBrick(kv::World& world, kv::GameObject* map, const BrickMapContent& content,
                const BrickMapContent::Cell& cell, int index) {
  const bool breakable = cell.kind == BrickMapContent::Kind::Brick;
  kv::GameObject* object = world.create_object("Brick " + std::to_string(index), map);
  object->transform().set_local_position({cell.at.x, cell.at.y, 0.0f});
  auto* brick = object->add_component<Brick>();
  brick->isBreakable = breakable;
  const glm::vec2 size = content.cell;
  const kv::Color color = breakable ? BrickColor(cell.at) : ui::kWhite;
  // The rim is a larger picture behind the brick. A 100 by 50 cell gets a 108 by 58 outline, which
  // shows 4 units on each side when both are centred.
  brick->outline = &Sprite(world, object, "Outline", "brick_outline", size + glm::vec2(kOutline),
                           (breakable ? color : kSteelRim).with_alpha(0.45f), kBrickLayer)
                        ->game_object();
  brick->brickObject =
      &Sprite(world, object, "Brick", breakable ? "brick" : "brick_steel", size, color, kBrickLayer)->game_object();
  kv::GameObject* crack = &Sprite(world, object, "Crack", "brick_crack", size, ui::kWhite, kCrackLayer)->game_object();
  // Cracks and break pieces are built ahead of time but start inactive, so a fresh brick looks
  // whole and no objects need to be created during play.
  crack->set_active(false);
  brick->crack = crack;
  // Stage numbers double as frames of one sheet: stages 0, 1 and 2 become "Break 1" to "Break 3".
  // The list keeps that order, so an index into `breaks` is also the frame shown.
  for (int stage = 0; stage < 3; ++stage) {
    kv::GameObject* piece =
        &Sprite(world, object, "Break " + std::to_string(stage + 1), "brick_break", size, color, kCrackLayer, stage)
             ->game_object();
    piece->set_active(false);
    brick->breaks.emplace_back(piece);
  }
  // Each edge box is centred on the border line, half inside and half outside. For a cell 50 high
  // the top box spans y = 21 to 29. Neighbouring boxes overlap by 4 by 4 units at the corners, so
  // a ball arriving there can touch two edges at once.
  const glm::vec2 half = size * 0.5f;
  brick->brickCollider.topCollider = EdgeBox(world, object, "Top Edge", {0.0f, half.y}, {size.x, kEdge});
  brick->brickCollider.bottomCollider = EdgeBox(world, object, "Bottom Edge", {0.0f, -half.y}, {size.x, kEdge});
  brick->brickCollider.leftCollider = EdgeBox(world, object, "Left Edge", {-half.x, 0.0f}, {kEdge, size.y});
  brick->brickCollider.rightCollider = EdgeBox(world, object, "Right Edge", {half.x, 0.0f}, {kEdge, size.y});
  auto* animator = object->add_component<kv::Animator>();
  // The animation follows the scaled game clock, so it slows or stops together with play.
  animator->unscaled_time = false;
  animator->add_state("Hide", "brick_hide");
  animator->add_state("Appear", "brick_appear");
  brick->animator = animator;
}

// Unlike a brick, a ticket takes nothing from the map's cell size: its touch box is the fixed
// kTokenBox, and its picture is scaled by units per pixel, so a picture 10 pixels wide would cover
// 60 units.
void BuildToken(kv::World& world, kv::GameObject* map, const BrickMapContent::Cell& cell, int index) {
  kv::GameObject* object = world.create_object("Ticket Token " + std::to_string(index), map);
  object->transform().set_local_position({cell.at.x, cell.at.y, 0.0f});
  auto* sprite = object->add_component<kv::SpriteRenderer>();
  sprite->set_sprite("ticket");
  sprite->units_per_pixel = 6.0f;
  sprite->sorting_layer = kTokenLayer;
  auto* box = object->add_component<kv::BoxCollider>();
  box->set_size(kTokenBox);
  auto* animator = object->add_component<kv::Animator>();
  animator->unscaled_time = false;
  animator->add_state("Appear", "brick_appear");
  animator->add_state("Disappear", "token_disappear");
  auto* token = object->add_component<Collectable_Ticket>();
  // The ticket works on this box and this animator, which is why both are added before it.
  token->coll = box;
  token->animator = animator;
  token->collectableByProjectile = true;
  token->sound = "sfx_upgrade";
}

// The picture, the flash overlay and the collider all take content.bossSize, so the core may be
// larger than a cell, and what is seen matches what can be hit. Size and health come from the map,
// which lets maps differ in difficulty.
void BuildCore(kv::World& world, kv::GameObject* map, const BrickMapContent& content,
               const BrickMapContent::Cell& cell, const MatchScene& match) {
  kv::GameObject* object = world.create_object("Brick Core", map);
  object->set_tag("Boss");
  object->transform().set_local_position({cell.at.x, cell.at.y, 0.0f});
  auto* sprite = object->add_component<kv::SpriteRenderer>();
  sprite->set_sprite("bb_core");
  sprite->size = content.bossSize;
  sprite->sorting_layer = kCrackLayer;
  kv::GameObject* overlay = world.create_object("Flash", object);
  auto* white = overlay->add_component<kv::SpriteRenderer>();
  white->set_sprite("bb_core_flash");
  white->size = content.bossSize;
  white->sorting_layer = kCrackLayer;
  // The overlay shares the core's layer, so this order is what keeps the flash on top of the
  // picture.
  white->order_in_layer = 1;
  auto* flash = object->add_component<FlashEffect>();
  flash->flashSprites.emplace_back(white);
  flash->flashSpeed = 6.0f;
  auto* box = object->add_component<kv::BoxCollider>();
  box->set_size(content.bossSize);
  auto* boss = object->add_component<Boss>();
  boss->health = content.bossHealth;
  // Both balls wear it down.
  boss->opponentTags = {"Projectile_Player_R", "Projectile_Player_B"};
  // The explosion belongs to the match and is shared, while the flash effect was made for this
  // core alone.
  boss->explosionEffect = match.explosion;
  boss->flashEffect = flash;
}

// Numbers start at 1 for the object's name. An empty cell list still gives a valid map object,
// just without children.
kv::GameObject* BuildMap(kv::World& world, const MatchScene& match, const BrickMapContent& content, int number) {
  kv::GameObject* map = world.create_object("Brick Map " + std::to_string(number), match.arena);
  int index = 0;
  for (const BrickMapContent::Cell& cell : content.cells) {
    // One counter runs over all cells, so kinds share the numbering: if the third cell is a ticket
    // it becomes "Ticket Token 3" and a brick after it "Brick 4".
    ++index;
    switch (cell.kind) {
      case BrickMapContent::Kind::Brick:
      case BrickMapContent::Kind::Unbreakable: BuildBrick(world, map, content, cell, index); break;
      case BrickMapContent::Kind::Ticket: BuildToken(world, map, cell, index); break;
      case BrickMapContent::Kind::Boss: BuildCore(world, map, content, cell, match); break;
    }
  }
  // All maps sit at the same place in the arena, so each is left inactive; otherwise their bricks
  // would lie on top of one another.
  map->set_active(false);
  return map;
}

// The ball weapon's choice entry of one player, in a list of its own.
WeaponSelectable* BuildBallEntry(kv::World& world, kv::GameObject* parent, WeaponManager* weapons, bool isRed) {
  // Each player has a separate list, so red's choice and blue's choice do not share a selection.
  kv::GameObject* listObject = world.create_object(isRed ? "Red Ball Weapon List" : "Blue Ball Weapon List", parent);
  auto* list = listObject->add_component<SelectableList>();
  kv::GameObject* object = world.create_object("Weapon Ball Bouncer", listObject);
  auto* entry = object->add_component<WeaponSelectable>();
  kv::GameObject* marker = world.create_object("Selection", object);
  marker->set_active(false);
  entry->selection = marker;
  entry->id = kBallWeapon;
  entry->weaponManager = weapons;
  entry->selectableList = list;
  return entry;
}

BrickBreakerCountdown* BuildCountdown(const ui::Kit& ui, kv::GameObject* windows) {
  kv::GameObject* object = ui.Node(windows, "Brick Breaker Countdown");
  auto* countdown = object->add_component<BrickBreakerCountdown>();
  auto* group = object->add_component<kv::CanvasGroup>();
  // Transparent rather than inactive: the countdown object stays awake and the group can fade the
  // label and the bar together.
  group->alpha = 0.0f;
  countdown->group = group;
  // Read sideways from either end, between the left wall and the edge.
  kv::GameObject* label = ui.Node(object, "Time", {-515.0f, 0.0f}, 90.0f);
  countdown->countDownText = ui.Caption(label, "240.0", 24.0f, ui::kGold);
  kv::GameObject* bar = ui.Node(object, "Bar", {518.0f, 0.0f});
  // The panel is one unit high, so a vertical scale on the bar object reads directly as its height
  // in canvas units.
  ui.Panel(bar, {10.0f, 1.0f}, ui::kGold.with_alpha(0.7f), "");
  countdown->bar = bar;
  return countdown;
}

}  // namespace

// The boss fight is dereferenced without a check and must be set. The pause button may be missing,
// in which case the mode's own pause field is left alone.
BrickBreakerManager* BuildBrickBreaker(const ui::Kit& ui, kv::GameObject* windows, MainScene& scene,
                                       const std::filesystem::path& dataDir) {
  // Loaded before any object is created, so an exception here would leave no half-built mode in
  // the arena.
  const std::vector<BrickMapContent> maps = LoadBrickMaps(dataDir);
  kv::World& world = ui.world();
  MatchScene& match = scene.match;
  kv::GameObject* object = world.create_object("Brick Breaker Mode", match.arena);
  auto* mode = object->add_component<BrickBreakerManager>();
  mode->playerRed = match.red;
  mode->playerBlue = match.blue;
  BossFightManager& fight = *scene.bossFight;
  mode->redSelectionPanel = fight.redSelectionPanel;
  mode->blueSelectionPanel = fight.blueSelectionPanel;
  mode->selection = fight.spaceshipAndWeaponSelection;
  mode->controls = fight.controls;
  mode->victoryManager = scene.victory;
  mode->defeatedManager = scene.defeat;
  if (scene.pauseButton != nullptr) mode->pause = &scene.pauseButton->game_object();
  mode->unbreakableColor = kSteelRim;
  // The bouncer: the first ship's body, quick on its feet.
  const glm::vec2 box = match.content.red.box;
  // One ship description serves both players, and its last two values are the width and height of
  // red's collider box.
  mode->bouncerSpaceship = {{1, 5, 3}, {1, 0.0f, 0.0f, box.x, box.y}};
  mode->redWeapon = BuildBallEntry(world, object, match.redWeapons, true);
  mode->blueWeapon = BuildBallEntry(world, object, match.blueWeapons, false);
  int number = 0;
  // Maps keep the order in which they were loaded, so a position in mode->maps is a position in
  // that list; the object names count one higher.
  for (const BrickMapContent& content : maps) mode->maps.emplace_back(BuildMap(world, match, content, ++number));
  mode->brickBreakerCountdown = BuildCountdown(ui.On(kSelectionLayer), windows);
  return mode;
}

void BuildBrickBreakerEntry(const ui::Kit& ui, kv::GameObject* screen, BrickBreakerManager* mode, kv::Button* pause) {
  const ui::Kit text = ui.On(ui.layer() + 1);
  // Below the arena's maps, which it does not use.
  kv::GameObject* panel = ui.Node(screen, "Brick Breaker Panel", {0.0f, -600.0f});
  ui.Panel(panel, {860.0f, 200.0f}, ui::kPanel, "");
  text.Caption(panel, "BRICK BREAKER", 50.0f, ui::kWhite, {-160.0f, 40.0f});
  text.Label("Brick Breaker Text", panel, {-160.0f, -35.0f}, "Two balls, a wall of bricks, 240 seconds.", 28.0f,
             ui::kBlueLight, kv::HAlign::Center, {480.0f, 80.0f})
      ->wrap = true;
  // The click may come long after this function has returned, so the lambda holds references that
  // it checks on use instead of raw pointers. A null pause button simply becomes an empty
  // reference.
  kv::Ref<kv::GameObject> screenRef = screen;
  kv::Ref<kv::GameObject> pauseRef = pause != nullptr ? &pause->game_object() : nullptr;
  kv::Ref<BrickBreakerManager> modeRef = mode;
  text.Button(panel, buttons::kBrickBreaker, {250.0f, 0.0f}, {300.0f, 120.0f}, "PLAY", ui::kBlue,
              [screenRef, pauseRef, modeRef] {
                if (kv::GameObject* s = screenRef.get()) s->set_active(false);
                if (kv::GameObject* p = pauseRef.get()) p->set_active(true);
                // Started last, once the menu screen is hidden and the pause button is shown.
                if (BrickBreakerManager* m = modeRef.get()) m->SetDifficulty(1);
              });
}

}  // namespace korvane::main_scene
