/*
 * Puts the match's managers on one object, hands each the ships, walls, interface parts and
 * numbers it works with, and stores most of them in the scene for later code. It creates nothing
 * the players see: it wires up what the earlier builders left in the scene and in InterfaceParts.
 * The ships and the four movement buttons are dereferenced without a check, so they must exist
 * before this runs. The player switcher gets an object of its own, and the keyboard hangs under
 * the managers.
 */
#include "core/ColliderManager.h"
#include "core/GameModeManager.h"
#include "core/LevelManager.h"
#include "core/PlayerSwitcher.h"
#include "core/SlowMotion.h"
#include "engine/animator.h"
#include "engine/game_object.h"
#include "engine/image.h"
#include "engine/world.h"
#include "engine/input.h"
#include "players/Boundaries.h"
#include "players/KeyBindings.h"
#include "players/KeyControls.h"
#include "players/LifeManager.h"
#include "players/Player.h"
#include "players/PlayerControls.h"
#include "players/PlayerInterfaceManager.h"
#include "players/PlayerManager.h"
#include "scenes/match/match_parts.h"
#include "weapons/GlobalWeaponReloadTime.h"
#include "weapons/ProjectileManager.h"
#include "weapons/WeaponManager.h"

namespace korvane::match {

namespace {

// The manager gets template names, not objects, for its icons and slots. They are the same
// constants RegisterLifeTemplates registers, so a renamed template stays in step as long as both
// sides use the constant.
LifeManager* AddLives(kv::GameObject* managers, const MatchContent& content, const InterfaceParts& parts) {
  auto* lives = managers->add_component<LifeManager>();
  lives->redLives = parts.redIcons;
  lives->blueLives = parts.blueIcons;
  lives->redLivesBackground = parts.redSlots;
  lives->blueLivesBackground = parts.blueSlots;
  lives->lifeTemplate = kLifeTemplate;
  lives->lifeBackgroundTemplate = kLifeBackgroundTemplate;
  lives->redSprite = content.red.lifeSprite;
  lives->blueSprite = content.blue.lifeSprite;
  lives->sharedSprite = content.sharedLifeSprite;
  lives->redShadowColor = content.red.lifeShadowColor;
  lives->blueShadowColor = content.blue.lifeShadowColor;
  lives->redLifeBackgroundColor = content.red.lifeBackgroundColor;
  lives->blueLifeBackgroundColor = content.blue.lifeBackgroundColor;
  return lives;
}

PlayerInterfaceManager* AddPlayerInterface(kv::GameObject* managers, const MatchScene& scene,
                                           const InterfaceParts& parts) {
  auto* playerInterface = managers->add_component<PlayerInterfaceManager>();
  playerInterface->redPlayer = &scene.red->game_object();
  playerInterface->bluePlayer = &scene.blue->game_object();
  // Each pair runs left then right as its own player sees it. Blue's view is turned, so blueLeft
  // is the button at x = 400 on the screen.
  playerInterface->redControls = {parts.redLeft, parts.redRight};
  playerInterface->blueControls = {parts.blueLeft, parts.blueRight};
  playerInterface->redControlsObject = parts.redControls;
  playerInterface->blueControlsObject = parts.blueControls;
  // Only Blue's life rows are handed over here; the red ones go to LifeManager alone.
  playerInterface->blueLivesObject = parts.blueIcons;
  playerInterface->blueLivesBackgroundObject = parts.blueSlots;
  return playerInterface;
}

LevelManager* AddLevels(kv::GameObject* managers, const InterfaceParts& parts) {
  auto* levels = managers->add_component<LevelManager>();
  levels->dots = parts.dots;
  levels->levels = parts.dotRow;
  levels->levelsEndless = parts.endlessRow;
  levels->endlessLevelText = parts.endlessText;
  levels->levelAnimator_Solo = parts.soloAnimator;
  levels->levelAnimator_2P_B = parts.blueAnimator;
  levels->levelAnimator_2P_R = parts.redAnimator;
  // These texts are told apart by position only, so keep the order solo, Blue, Red, which is also
  // the order of the animators above.
  levels->currentLevel_Texts = {parts.soloText, parts.blueText, parts.redText};
  return levels;
}

}  // namespace

void BuildMatchManagers(kv::World& world, MatchScene& scene, const Walls& walls, const InterfaceParts& parts) {
  const MatchContent& content = scene.content;
  kv::GameObject* managers = world.create_object("Match Managers");
  scene.modes = managers->add_component<GameModeManager>();
  scene.colliders = managers->add_component<ColliderManager>();
  scene.colliders->leftWall = walls.left;
  scene.colliders->rightWall = walls.right;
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
  // PlayerControls takes the buttons' objects, while PlayerInterfaceManager below gets the images
  // of the same four buttons.
  scene.controls->redLeftControl = &parts.redLeft->game_object();
  scene.controls->redRightControl = &parts.redRight->game_object();
  scene.controls->blueLeftControl = &parts.blueLeft->game_object();
  scene.controls->blueRightControl = &parts.blueRight->game_object();

  scene.lives = AddLives(managers, content, parts);
  scene.playerInterface = AddPlayerInterface(managers, scene, parts);
  auto* boundaries = managers->add_component<Boundaries>();
  boundaries->borderLeft = scene.borderLeft;
  boundaries->borderRight = scene.borderRight;
  scene.levels = AddLevels(managers, parts);

  // A root object, not a child of the managers, so switching the managers off would not reach the
  // switcher.
  scene.switcher = world.create_object("Player Switcher")->add_component<PlayerSwitcher>();
  scene.switcher->content = parts.countdown;
  scene.switcher->playground = scene.playground;
  scene.switcher->redText = parts.switchRed;
  scene.switcher->blueText = parts.switchBlue;

  kv::GameObject* keyboard = world.create_object("Keyboard", managers);
  // All bindings share the one Keyboard object with a KeyControls each, and isRed tells whose ship
  // a component belongs to. Another entry in keys::kShips needs no change here.
  for (const keys::ShipBinding& binding : keys::kShips) {
    auto* control = keyboard->add_component<KeyControls>();
    control->keyRight = binding.right;
    control->keyLeft = binding.left;
    control->isRed = binding.isRed;
  }
  keys::ApplyMenuKeys(kv::Input::ensure(world));
}

}  // namespace korvane::match
