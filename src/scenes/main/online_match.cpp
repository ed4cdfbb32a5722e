/*
 * Builds what an online match needs in the arena: the session, the online managers of both modes
 * and of the bosses, the controls at the bottom of the screen, and the templates for ships and
 * bosses. BuildOnlineMatch takes windows, effects and the boss roster from the offline parts of
 * the scene, so those must be built before it. Both modes are given the same movement relays,
 * ready buttons and waiting hints, which start hidden until a mode shows the local colour's. The
 * ship and boss templates are registered last and are built only when a copy is made.
 */
#include <array>
#include <memory>
#include <string>

#include "bosses/Boss.h"
#include "bosses/BossManager.h"
#include "bosses/BossMovement.h"
#include "core/GameModeManager.h"
#include "core/Window.h"
#include "engine/animator.h"
#include "engine/box_collider.h"
#include "engine/button.h"
#include "engine/canvas_group.h"
#include "engine/image.h"
#include "engine/text.h"
#include "engine/sprite_renderer.h"
#include "engine/world.h"
#include "core/Explosion.h"
#include "modes/BossFightManager.h"
#include "modes/DefeatedManager.h"
#include "modes/VictoryManager.h"
#include "netplay/BossFightManager_Online.h"
#include "netplay/BossManager_Online.h"
#include "netplay/Boss_Online.h"
#include "netplay/Controls_Online.h"
#include "netplay/KeyControls_Online.h"
#include "netplay/NetSession.h"
#include "netplay/OnlineMatch.h"
#include "netplay/PlayerManager_Online.h"
#include "netplay/Player_Online.h"
#include "netplay/RoomView.h"
#include "netplay/VersusManager_Online.h"
#include "players/LifeManager.h"
#include "players/PlayerEffects.h"
#include "scenes/main/main_parts.h"
#include "scenes/match/match_parts.h"
#include "versus/VersusManager.h"
#include "versus/VersusWeapons.h"
#include "weapons/WeaponManager.h"
#include "weapons/Weapon_Default.h"

namespace korvane::main_scene {

namespace {

// Shared by the ready button and the waiting hint, so one takes the other's place on the screen.
constexpr float kReadyY = -330.0f;


// What the online ship templates are made of, kept for as long as the
// templates may be copied.
struct OnlineShipData {
  // Held by value: the templates run long after the registering call, when the MatchScene they
  // were filled from need not be there.
  MatchContent content;
  // May be empty; a ship is then built without a picture but with everything else.
  std::vector<ShipChoiceContent> looks;
};

// An online ship: the look of the first ship, the plain gun and both
// versus hands; its transform follows its owner.
kv::GameObject* BuildOnlineShip(kv::World& world, const OnlineShipData& scene, kv::GameObject* parent, bool isRed) {
  // Red and Blue differ in their content, sprite, tags and owner; the structure is the same for
  // both, so a change here reaches both ships.
  const MatchContent& content = scene.content;
  const ShipContent& data = isRed ? content.red : content.blue;
  kv::GameObject* ship = world.create_object(isRed ? "Player Red Online" : "Player Blue Online", parent);
  ship->set_tag("Player");
  auto* box = ship->add_component<kv::BoxCollider>();
  box->set_size(data.box);

  auto* effects = ship->add_component<PlayerEffects>();
  // The check also guards front(), which must not be called on an empty vector.
  if (!scene.looks.empty()) {
    const ShipChoiceContent& look = scene.looks.front();
    kv::GameObject* model = world.create_object("Model", ship);
    auto* sprite = model->add_component<kv::SpriteRenderer>();
    // Both ships are drawn nose up in the ship's own plane; Blue's turn comes
    // from its scale.
    sprite->set_sprite(isRed ? look.sprite : look.blueSprite);
    sprite->sorting_layer = match::kShips;
    if (!isRed) model->transform().set_local_angle(180.0f);
    effects->playerSprites.push_back({sprite, sprite->color, 1.0f});
  }

  // The offset is in the ship's own space, so the point where shots appear moves and turns with
  // the ship.
  kv::GameObject* spawn = world.create_object("Projectile Spawn", ship);
  spawn->transform().set_local_position({0.0f, data.spawnOffset, 0.0f});

  auto* manager = ship->add_component<WeaponManager>();
  manager->isOnline = true;
  // The tag and the owner both name the shooter's colour and must agree, since a shot carries them
  // as its origin.
  manager->projectileTag = isRed ? "Projectile_Player_R" : "Projectile_Player_B";
  manager->projectileOwner = isRed ? ProjectileOwner::PlayerRed : ProjectileOwner::PlayerBlue;
  manager->projectileSpawnPosition = spawn;
  manager->projectileColor = data.shotColor;
  kv::GameObject* gunObject = world.create_object("Weapon Default", ship);
  auto* gun = gunObject->add_component<Weapon_Default>();
  gun->id = content.defaultWeapon.id;
  gun->reloadTime = content.defaultWeapon.reloadTime;
  gun->projectileTemplate = content.defaultWeapon.projectile;
  // The one plain gun is both listed and selected, so a ship has a weapon in hand before any
  // choice is made.
  manager->weapons.emplace_back(gun);
  manager->selectedWeapon = gun;
  BuildVersusHand(world, ship, manager, true, content.versusWeapons);
  BuildVersusHand(world, ship, manager, false, content.versusWeapons);

  // Comes after the effects and the weapon manager, because it is given pointers to both.
  auto* player = ship->add_component<Player_Online>();
  player->isRed = isRed;
  player->speed = data.speed;
  player->acceleration = data.acceleration;
  player->deceleration = data.deceleration;
  player->invincibleLength = content.invincibleLength;
  // The list starts with boss shots alone. The partner's shots are tagged Projectile_Player_R or
  // Projectile_Player_B and so do not count as an opponent's here.
  player->opponentTags = {"Projectile_Boss"};
  player->playerEffects = effects;
  player->weaponManager = manager;
  // No viewID is set on a ship, unlike on the three managers in BuildOnlineMatch, which get fixed
  // ones; a fixed number in a template would be repeated by every copy.
  ship->add_component<RoomView>()->synchronizeTransform = true;
  return ship;
}

}  // namespace

void RegisterOnlineTemplates(kv::World& world, const MatchScene& match, const BossManager& roster) {
  // This template has no picture or collider: it is just a view and a manager.
  world.register_template(PlayerManager_Online::kTemplate, [](kv::World& w, kv::GameObject* parent) {
    kv::GameObject* object = w.create_object(PlayerManager_Online::kTemplate, parent);
    object->add_component<RoomView>();
    object->add_component<PlayerManager_Online>();
    return object;
  });
  // One constant copy is shared by both ship templates and lives as long as either of them.
  // Capturing the match by reference would leave them with a dangling one.
  auto data = std::make_shared<const OnlineShipData>(OnlineShipData{match.content, match.ships.ships});
  for (bool isRed : {true, false})
    world.register_template(isRed ? "Player Red Online" : "Player Blue Online",
                            [data, isRed](kv::World& w, kv::GameObject* parent) {
                              return BuildOnlineShip(w, *data, parent, isRed);
                            });
  // Template numbers start at 1 while the roster starts at 0: the boss at index 0 is registered
  // under TemplateName(1), the one at index 4 under TemplateName(5).
  for (std::size_t i = 0; i < roster.bosses.size(); ++i) {
    // Copied as a string so that the function below does not depend on the roster still being
    // there.
    const std::string bossTemplate = roster.bosses[i].bossTemplate;
    world.register_template(BossManager_Online::TemplateName(static_cast<int>(i) + 1),
                            [bossTemplate](kv::World& w, kv::GameObject* parent) -> kv::GameObject* {
                              // An online boss is the offline one with additions. Its template is
                              // looked up only when a copy is made, and if that yields nothing,
                              // null is passed on to the caller.
                              kv::GameObject* object = w.instantiate(bossTemplate, parent);
                              if (object == nullptr) return nullptr;
                              std::vector<Boss*> bosses;
                              // A boss may consist of several parts, so each Boss and each
                              // BossMovement found in it is marked, not just the first.
                              object->get_components_in_children(bosses, true);
                              for (Boss* boss : bosses) boss->isOnline = true;
                              std::vector<BossMovement*> movements;
                              object->get_components_in_children(movements, true);
                              for (BossMovement* movement : movements) movement->isOnline = true;
                              object->add_component<RoomView>()->synchronizeTransform = true;
                              object->add_component<Boss_Online>();
                              return object;
                            });
  }
}

OnlineMatch* BuildOnlineMatch(const ui::Kit& ui, kv::GameObject* windows, MainScene& scene) {
  kv::World& world = ui.world();
  MatchScene& match = scene.match;
  // The session, the match and the key controls share one object under the arena, so they are
  // switched and removed together.
  kv::GameObject* object = world.create_object("Online Match", match.arena);
  object->add_component<NetSession>();
  auto* online = object->add_component<OnlineMatch>();
  object->add_component<KeyControls_Online>();
  online->gameParent = match.arena;
  online->playground = match.playground;

  kv::GameObject* fightObject = world.create_object("Boss Fight Online", match.arena);
  // This object is built on each device instead of being spawned through the room, so a number
  // fixed in the code is what pairs the two copies. The three managers here must have different
  // ones.
  fightObject->add_component<RoomView>()->viewID = scene_views::kBossFightManager;
  auto* fight = fightObject->add_component<BossFightManager_Online>();
  fight->gameParent = match.arena;
  // scene.bossFight and scene.roster are used without a check and must be set by now; only
  // scene.versus may be null.
  fight->bonusLifeTemplate = scene.bossFight->bonusLifeTemplate;
  fight->controls = scene.bossFight->controls;
  fight->pause = scene.bossFight->pause;
  // The online fight ends in the same victory and defeat managers as the offline one, so a change
  // to those shows in both.
  fight->victoryManager = scene.victory;
  fight->defeatedManager = scene.defeat;
  online->bossFight = fight;

  kv::GameObject* rosterObject = world.create_object("Boss Manager Online", match.arena);
  rosterObject->set_sibling_index(0);  // under the ships and the shots
  rosterObject->add_component<RoomView>()->viewID = scene_views::kBossManager;
  auto* roster = rosterObject->add_component<BossManager_Online>();
  // The list comes from the same roster that RegisterOnlineTemplates numbers at the end, so
  // position i here and TemplateName(i + 1) mean the same boss.
  roster->bosses = scene.roster->bosses;
  // Bosses become children of this object and so inherit its place at the bottom of the drawing
  // order.
  roster->bossParent = rosterObject;
  roster->ticketParticle = scene.roster->ticketParticle;
  roster->explosionEffect = match.explosion;

  kv::GameObject* versusObject = world.create_object("Versus Online", match.arena);
  versusObject->add_component<RoomView>()->viewID = scene_views::kVersusManager;
  auto* versus = versusObject->add_component<VersusManager_Online>();
  versus->controls = scene.bossFight->controls;
  versus->pause = scene.bossFight->pause;
  // Without an offline versus mode the victory managers and fight texts stay unset, while the rest
  // of the online mode is still wired.
  if (scene.versus != nullptr) {
    versus->redVictoryManager = scene.versus->redVictoryManager;
    versus->blueVictoryManager = scene.versus->blueVictoryManager;
    versus->fightTexts = scene.versus->fightTexts;
  }
  online->versus = versus;

  // The movement relays and the ready buttons, hidden until the mode gives
  // the local colour its own. Each device shows its own ship at the bottom
  // and the screen itself is never turned, so every relay's buttons lie at
  // the bottom: on the joiner's turned arena Blue's right is the screen's
  // right too.
  const ui::Kit buttons = ui.On(kSelectionLayer + 4);
  kv::GameObject* relays = buttons.Node(windows, "Online Controls");
  std::array<Controls_Online*, 4> controls{};
  // The index gives colour and side: 0 is Red right, 1 Red left, 2 Blue right and 3 Blue left. The
  // assignments after the loop rely on this order.
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const bool isRed = i < 2;
    const bool right = i % 2 == 0;
    const std::string name = std::string(isRed ? "Red" : "Blue") + (right ? " Right" : " Left");
    kv::GameObject* relay = buttons.Node(relays, "Online Relay " + name);
    // Hidden one by one, not through their parent, so a mode can show the two relays of a single
    // colour.
    relay->set_active(false);
    Controls_Online* control = controls[i] = relay->add_component<Controls_Online>();
    kv::Ref<Controls_Online> target = control;
    // The left button is the right one's mirror image: the same height with x negated.
    const glm::vec2 at{right ? match::kMoveButtonsAt.x : -match::kMoveButtonsAt.x, match::kMoveButtonsAt.y};
    // Called with the held state, so a release must get through as well as a press; otherwise the
    // ship would keep moving.
    match::BuildMoveButton(buttons, relay, "Online " + name, at, 0.0f, right, [target, right](bool held) {
      if (Controls_Online* c = target.get()) right ? c->MoveRight(held) : c->MoveLeft(held);
    });
  }
  // Both modes point to the same four relays, so whichever is played shows and reads the same
  // buttons.
  fight->redControlsRight = versus->redControlsRight = controls[0];
  fight->redControlsLeft = versus->redControlsLeft = controls[1];
  fight->blueControlsRight = versus->blueControlsRight = controls[2];
  fight->blueControlsLeft = versus->blueControlsLeft = controls[3];

  // The versus shoot buttons: only the local colour's are shown, at the
  // bottom; the mode wires their cooldowns to its ships' hands.
  kv::GameObject* shootButtons = buttons.Node(windows, "Online Shoot Buttons");
  // Here the even index is the left side, the opposite of the relay loop above: 0 is Red left, 1
  // Red right, 2 Blue left and 3 Blue right. The order of cooldowns must match it.
  for (std::size_t i = 0; i < versus->cooldowns.size(); ++i) {
    const bool isRed = i < 2;
    const bool isLeft = i % 2 == 0;
    const ShootButtonParts parts = BuildShootButtonParts(buttons, shootButtons, isRed, isLeft, false, match.modes);
    versus->cooldowns[i] = {parts.cooldown, parts.timer, parts.bar, parts.ready};
    (isRed ? (isLeft ? versus->redShootLeft : versus->redShootRight)
           : (isLeft ? versus->blueShootLeft : versus->blueShootRight)) = parts.animator;
    (isRed ? (isLeft ? versus->redLeftShootIcon : versus->redRightShootIcon)
           : (isLeft ? versus->blueLeftShootIcon : versus->blueRightShootIcon)) = parts.icon;
  }

  // The life rows stand over the arena's edges: on the joiner they turn
  // with it, so that each ship's row lies by its ship.
  if (LifeManager* lives = match.lives)
    for (const kv::Ref<kv::GameObject>* row :
         {&lives->redLives, &lives->redLivesBackground, &lives->blueLives, &lives->blueLivesBackground})
      online->turnedDisplays.push_back(*row);

  // The ready buttons and the hints that the other player is not ready yet:
  // only the local colour's are shown, upright at the bottom.
  for (bool isRed : {true, false}) {
    // The button asks for the current mode at the moment of the press, so one button serves both
    // modes, and a press with no mode running does nothing.
    kv::Button* ready = buttons.Button(windows, isRed ? "Online Ready Red" : "Online Ready Blue", {0.0f, kReadyY},
                                       {360.0f, 120.0f}, "READY", isRed ? ui::kRed : ui::kBlue, [isRed] {
                                         if (GameMode* mode = GameModeManager::Current()) mode->PlayerReady(isRed);
                                       });
    ready->game_object().set_active(false);
    (isRed ? fight->redReadyButton : fight->blueReadyButton) = &ready->game_object();
    (isRed ? versus->redReadyButton : versus->blueReadyButton) = &ready->game_object();
    // Red waits for Blue and the other way round.
    kv::GameObject* waiting = buttons.Node(windows, isRed ? "Waiting For Blue" : "Waiting For Red", {0.0f, kReadyY});
    buttons.Caption(waiting, isRed ? "WAITING FOR BLUE..." : "WAITING FOR RED...", 48.0f, ui::kWhite);
    // The hint is stored by the colour waited for, not by the one who sees it: the pass for Red
    // fills waitingForBlue.
    waiting->set_active(false);
    (isRed ? fight->waitingForBlue : fight->waitingForRed) = waiting;
    (isRed ? versus->waitingForBlue : versus->waitingForRed) = waiting;
  }
  // The local player's weapon choice before the match: a tap on a hand moves
  // it to its next weapon, on both devices. Only the local colour's panel
  // is shown, upright above the ready button.
  kv::GameObject* selection = buttons.Node(windows, "Online Weapon Selection");
  // Here the parent is hidden as well, so the mode has to switch on the selection before either
  // colour's panel can be seen.
  selection->set_active(false);
  versus->weaponSelection = selection;
  kv::Ref<VersusManager_Online> versusRef = versus;
  for (bool isRed : {true, false}) {
    const std::string side = isRed ? "Red" : "Blue";
    const kv::Color color = isRed ? ui::kRed : ui::kBlue;
    // The panel reaches from -190 to 150 in height, and the ready button's top edge is at -270,
    // which leaves 80 units between them.
    kv::GameObject* panel = buttons.Node(selection, side + " Online Weapons", {0.0f, -20.0f});
    panel->add_component<kv::CanvasGroup>();
    auto* animator = panel->add_component<kv::Animator>();
    // The panel gets a window's animation states without being a Window, so the mode can drive it
    // through the animator stored at the end of the pass.
    Window::AddWindowStates(*animator);
    buttons.Panel(panel, {620.0f, 340.0f}, ui::kPanel.with_alpha(0.92f));
    const ui::Kit entries = buttons.On(buttons.layer() + 1);
    for (bool left : {true, false}) {
      const float x = left ? -150.0f : 150.0f;
      entries.Caption(panel, left ? "LEFT GUN" : "RIGHT GUN", 36.0f, color, {x, 120.0f});
      kv::Button* entry = entries.PanelButton(side + (left ? " Online Versus Left" : " Online Versus Right"), panel,
                                              {x, 0.0f}, {200.0f, 160.0f}, "", color.with_alpha(0.35f), nullptr);
      kv::Text* label = entries.On(entries.layer() + 1).Caption(&entry->game_object(), "GUN 1", 44.0f, ui::kWhite);
      kv::Ref<kv::Text> labelRef = label;
      // With NextWeapon returning 2, the label becomes GUN 2 and weapon 2 is chosen for that
      // colour and hand. A result of 0 leaves both the label and the choice as they were.
      entry->on_click.add_listener([versusRef, isRed, left, labelRef] {
        VersusManager_Online* mode = versusRef.get();
        kv::Text* l = labelRef.get();
        if (mode == nullptr || l == nullptr) return;
        const int id = mode->NextWeapon(isRed, left);
        if (id == 0) return;
        // The shoot button's icon is a copy of the label, so the label first.
        l->set_text("GUN " + std::to_string(id));
        mode->ChooseWeapon(isRed, id, left, &l->game_object());
      });
      entries.Caption(panel, "tap to change", 22.0f, ui::kDim, {x, -120.0f});
    }
    (isRed ? versus->redWeaponPanel : versus->blueWeaponPanel) = animator;
  }
  // Done once the roster is known to be there, since the boss templates are made from it.
  // BuildOnlineMatch itself creates no ship or boss.
  RegisterOnlineTemplates(world, match, *scene.roster);
  return online;
}

}  // namespace korvane::main_scene
