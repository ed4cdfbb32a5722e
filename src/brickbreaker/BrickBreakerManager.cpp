/*
 * Runs the brick breaker from its set-up to the victory screen. SetDifficulty makes this the
 * current mode, fits out both ships and ends in InitBrickBreaker, whose two PlayerReady calls lead
 * on to BeginBrickBreaker and the first map. After that the balls drive it: BrickStep finds the
 * struck brick and calls its Hit, an exploding brick reports to BrickDestroyed, and the last one
 * brings the second map. LevelDefeated ends the match through Win. The flags matchStarted and
 * levelStarted tell the steps how far the match has come.
 */
#include "brickbreaker/BrickBreakerManager.h"

#include <string>

#include "bosses/Boss.h"
#include "brickbreaker/Brick.h"
#include "brickbreaker/BrickBreakerCountdown.h"
#include "core/Adverts.h"
#include "core/ColliderManager.h"
#include "core/GameModeManager.h"
#include "core/LevelManager.h"
#include "core/Prefs.h"
#include "core/SoundPlayer.h"
#include "core/TypeIndex.h"
#include "economy/BackgroundManager.h"
#include "economy/WeaponSelectable.h"
#include "engine/animator.h"
#include "engine/box_collider.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/world.h"
#include "modes/Collectable.h"
#include "modes/DrawingLayer.h"
#include "modes/VictoryManager.h"
#include "players/LifeManager.h"
#include "players/Player.h"
#include "players/PlayerControls.h"
#include "players/PlayerInterfaceManager.h"
#include "shell/Manager.h"
#include "shell/Stats.h"
#include "weapons/Projectile_Weapon_BallBouncer.h"
#include "weapons/WeaponManager.h"

namespace {

void Play(const kv::Ref<kv::Animator>& animator, const char* state) {
  if (kv::Animator* a = animator.get()) a->play(state);
}

// Accepts a null ship, so callers can pass the result of Ship straight in and check once.
WeaponManager* Weapons(Player* ship) { return ship != nullptr ? ship->weaponManager.get() : nullptr; }

}  // namespace

bool BrickBreakerManager::IsCurrent() const { return GameModeManager::Current() == this; }

Player* BrickBreakerManager::Ship(bool isRed) const { return (isRed ? playerRed : playerBlue).get(); }

// ---------------------------------------------------------------- start

void BrickBreakerManager::SetDifficulty(int /*difficulty*/) {
  // Has to happen before InitBrickBreaker: PlayerReady ignores calls while another mode is
  // current, and the match would not begin.
  if (GameModeManager* modes = GameModeManager::Instance()) modes->currentGameMode = this;
  isSolo = false;
  if (BackgroundManager* background = BackgroundManager::Instance()) background->SetPlayerSides();
  PlayerInterfaceManager* ui = PlayerInterfaceManager::Instance();
  if (Player* blue = Ship(false)) {
    blue->game_object().set_active(true);
    // Win takes this collider out again, together with the red ship's.
    if (ColliderManager* colliders = ColliderManager::Instance()) colliders->AddCollider(blue->coll);
  }
  if (ui != nullptr) {
    kv::set_active(ui->blueControlsObject, true);
    kv::set_active(ui->blueLivesObject, true);
    kv::set_active(ui->blueLivesBackgroundObject, true);
  }
  kv::set_active(selection, true);
  if (kv::Animator* panel = redSelectionPanel.get()) panel->game_object().set_active(true);
  if (kv::Animator* panel = blueSelectionPanel.get()) panel->game_object().set_active(true);
  if (PlayerControls* c = PlayerControls::Instance()) {
    c->ShowRed();
    c->ShowBlue();
  }
  for (bool red : {true, false}) {
    Player* ship = Ship(red);
    if (WeaponManager* w = Weapons(ship)) w->isVersus = false;
    if (auto* body = ship != nullptr ? ship->get_component<SpaceshipManager>() : nullptr)
      body->SelectSpaceship(bouncerSpaceship.stats, bouncerSpaceship.body);
  }
  // The ball weapon is chosen whether the players have unlocked it or not.
  for (const kv::Ref<WeaponSelectable>* entry : {&redWeapon, &blueWeapon})
    if (WeaponSelectable* weapon = entry->get()) weapon->Select();
  if (ui != nullptr) ui->ShowInterfaces();
  InitBrickBreaker();
}

void BrickBreakerManager::InitBrickBreaker() {
  if (SoundPlayer* sound = SoundPlayer::In(world())) {
    sound->StartMusic();
    sound->SetMusicPitch(1.0f);
  }
  world().time().time_scale = 1.0f;
  // This width holds until BeginBrickBreaker, normally reached through the PlayerReady calls
  // below, sets the walls from 320 to 30.
  if (ColliderManager* colliders = ColliderManager::Instance()) colliders->wallWidth = kSelectionWallWidth;
  if (PlayerInterfaceManager* ui = PlayerInterfaceManager::Instance()) ui->ShowPlayers();
  // Nothing is chosen here: both players are ready at once.
  PlayerReady(true);
  PlayerReady(false);
}

void BrickBreakerManager::PlayerReady(bool red) {
  // NOTE: a ready button pressed once the match runs would begin it again.
  if (!IsCurrent() || matchStarted) return;
  (red ? redReady : blueReady) = true;
  // With isSolo false the call for red just sets its flag and the call for blue begins the match.
  // A solo match would begin on red alone.
  if (redReady && (isSolo || blueReady)) BeginBrickBreaker();
}

void BrickBreakerManager::BeginBrickBreaker() {
  if (GameModeManager* modes = GameModeManager::Instance()) modes->GameModeBegin();
  Prefs::Increment(kTriesKey);
  Prefs::Increment(Prefs::Key(Stats::kUsedBackground, Prefs::GetInt("Current_Background")));
  // From here PlayerReady is ignored and pausing is allowed. GetMatchInProgress stays false until
  // LevelStart has set levelStarted as well.
  matchStarted = true;
  if (DrawingLayer* layer = controls.get()) layer->SetSortingOrder(kMatchControlsOrder);
  if (ColliderManager* colliders = ColliderManager::Instance()) colliders->wallWidth = kMatchWallWidth;
  Play(redSelectionPanel, "Disappear");
  Play(blueSelectionPanel, "Disappear");
  start_routine(HideSelection());
  if (BrickBreakerCountdown* countdown = brickBreakerCountdown.get()) {
    countdown->Show(true, BrickBreakerCountdown::kFullTime);
    countdown->Redraw();
  }
  StartLevel(1);
}

kv::Routine BrickBreakerManager::HideSelection() {
  // Gives the panels a second for their Disappear animation; switching off their container at once
  // would cut it short.
  co_await kv::wait(1.0f);
  kv::set_active(selection, false);
}

// ---------------------------------------------------------------- levels

void BrickBreakerManager::StartLevel(int level) {
  currentLevel = level;
  if (LevelManager* levels = LevelManager::Instance()) levels->SetLevel(level, "Brick Breaker");
  // Levels count from 1 and maps from 0. Level 2 gives index 1, so maps[0] is put away and maps[1]
  // laid out. The test for level 2 or more comes first because index - 1 would wrap around at
  // level 1.
  const std::size_t index = static_cast<std::size_t>(level - 1);
  if (level >= 2 && index - 1 < maps.size()) {
    kv::set_active(maps[index - 1], false);
    // Takes the old map's bosses out of the collider list, where they would otherwise stay after
    // their map is switched off.
    RegisterBosses(maps[index - 1].get(), false);
  }
  kv::GameObject* map = index < maps.size() ? maps[index].get() : nullptr;
  // Emptied before the check for a map, so a level without one leaves no bricks of the old level
  // for the balls to strike.
  bricks.clear();
  collectables.clear();
  if (map == nullptr) return;
  map->set_active(true);
  LayOut(*map);
  RegisterBosses(map, true);
  // Follows LayOut because Reveal reads the children in the order the shuffle left them.
  start_routine(Reveal(map));
  start_routine(LevelStart());
}

void BrickBreakerManager::LayOut(kv::GameObject& map) {
  // Looks at direct children alone; a brick nested deeper would be neither listed nor revealed.
  for (kv::GameObject* child : map.children()) {
    if (Brick* brick = child->get_component<Brick>()) {
      bricks.emplace_back(brick);
      brick->Hide();
    } else if (Collectable* collectable = child->get_component<Collectable>()) {
      collectables.emplace_back(collectable);
      collectable->ForceHide();
      collectable->Show(kCollectableShow);
    }
  }
  // The bricks come up in a random order: three passes, each moving every
  // brick to a random place among the map's children.
  kv::Random& random = world().random();
  // Walks the list of bricks and not the map's children, whose order changes with each move.
  for (int pass = 0; pass < 3; ++pass)
    for (const kv::Ref<Brick>& brick : bricks)
      if (Brick* b = brick.get())
        b->game_object().set_sibling_index(random.range(0, static_cast<int>(map.child_count())));
}

// Adding and removing share one filter: a child with a Boss that is not destroyed and a box
// collider. A destroyed boss is passed over in both directions.
void BrickBreakerManager::RegisterBosses(kv::GameObject* map, bool add) {
  ColliderManager* colliders = ColliderManager::Instance();
  if (map == nullptr || colliders == nullptr) return;
  for (kv::GameObject* child : map->children()) {
    Boss* boss = child->get_component<Boss>();
    auto* box = boss != nullptr ? child->get_component<kv::BoxCollider>() : nullptr;
    if (box == nullptr || boss->IsDestroyed()) continue;
    if (add) colliders->AddCollider(box);
    else colliders->RemoveCollider(box);
  }
}

// Bricks can be destroyed during the waits, so the children are held as references and checked
// again at their turn. Children that are not bricks use up a step too: 100 children mean 99 waits
// of 0.01, about a second in all.
kv::Routine BrickBreakerManager::Reveal(kv::Ref<kv::GameObject> map) {
  // The order is read once: the children are the map's, shuffled already.
  std::vector<kv::Ref<kv::GameObject>> children;
  if (kv::GameObject* m = map.get())
    for (kv::GameObject* child : m->children()) children.emplace_back(child);
  bool first = true;
  for (const kv::Ref<kv::GameObject>& ref : children) {
    if (!first) co_await kv::wait(kRevealStep);
    first = false;
    if (kv::GameObject* child = ref.get())
      if (Brick* brick = child->get_component<Brick>()) brick->Appear();
  }
}

kv::Routine BrickBreakerManager::LevelStart() {
  co_await kv::wait(1.5f);
  // With matchStarted set, GetMatchInProgress turns true here, 1.5 seconds before the weapons are
  // allowed to shoot.
  levelStarted = true;
  co_await kv::wait(1.5f);
  // A boss may fall before the weapons open: the ships stay silent then.
  if (!matchStarted) co_return;
  for (bool red : {true, false}) {
    if (Player* ship = Ship(red)) ship->ResetWeapon();
    if (WeaponManager* weapons = Weapons(Ship(red))) weapons->AllowShoot();
  }
  co_await kv::wait(0.5f);
}

void BrickBreakerManager::BrickDestroyed(Brick* /*brick*/) {
  // NOTE: a broken brick stays in the scene while it falls apart, so what
  // still stands is the bricks not yet disabled (the telling one is already).
  // Counting every brick still in the scene would miss the end when the
  // last two break moments apart, and the map would never clear.
  int remaining = 0;
  for (const kv::Ref<Brick>& b : bricks)
    if (b && !b->IsDisabled()) ++remaining;
  kv::log_info("AAA - COUNT: {}", remaining);
  // A ball still in play after the victory breaks bricks, but lays out no
  // map under the victory screen.
  if (remaining > 0 || !matchStarted) return;
  for (const kv::Ref<Collectable>& c : collectables)
    if (Collectable* collectable = c.get()) collectable->ForceHide();
  // Comes before StartLevel so that balls from the old map do not go on into the bricks of the new
  // one.
  VanishBalls();
  levelsCleared_ += 1;
  StartLevel(2);
}

void BrickBreakerManager::VanishBalls() {
  const auto shots = TypeIndex::Of(world()).All<Projectile>();
  // The balls are gathered first and told to vanish afterwards, so the walk over the shots does
  // not depend on what Vanish does to them. The check in the second loop skips a ball that has
  // gone in the meantime.
  std::vector<kv::Ref<Projectile_Weapon_BallBouncer>> balls;
  for (std::size_t i = 0; i < shots.size(); ++i)
    if (auto* ball = shots[i]->as<Projectile_Weapon_BallBouncer>()) balls.emplace_back(ball);
  for (const kv::Ref<Projectile_Weapon_BallBouncer>& ball : balls)
    if (ball) ball->Vanish(0.0f);
}

// ---------------------------------------------------------------- the ball

void BrickBreakerManager::BrickStep(Projectile_Weapon_BallBouncer& ball) {
  using Edge = Projectile_Weapon_BallBouncer::BrickEdge;
  // NOTE: the last brick lays out the next map, which refills the list and
  // makes the ball vanish; the walk stops there.
  for (std::size_t i = 0; i < bricks.size() && ball.canHit && ball.coll != nullptr; ++i) {
    Brick* brick = bricks[i].get();
    if (brick == nullptr || brick->IsDisabled()) continue;
    // Read anew for each brick, since bouncing off an earlier one in the same walk can turn and
    // move the ball.
    const kv::Bounds bounds = ball.coll->bounds();
    if (!brick->IntersectsBrick(bounds, ball.currentDirection)) continue;
    const bool side = brick->IntersectMainlySide(ball.transform().position(), bounds, ball.currentDirection);
    const Edge leaving = ball.BounceOffBrick(side);
    // The edge the ball leaves by picks the brick's box on that same side, and PushOut is given
    // both.
    kv::BoxCollider* edge = leaving == Edge::Right  ? brick->GetRightCollider()
                            : leaving == Edge::Left ? brick->GetLeftCollider()
                            : leaving == Edge::Top  ? brick->GetTopCollider()
                                                    : brick->GetBottomCollider();
    if (edge != nullptr) ball.PushOut(*edge, leaving);
    // Taken before previousBrick is overwritten; otherwise Hit would see this brick as the last
    // one struck every time, and a cracked brick would refuse every ball. Striking A, B, A passes
    // B on the third hit, so A explodes; striking A twice in a row passes A, and the second hit is
    // ignored.
    kv::Component* previous = ball.previousBrick.get();
    ball.previousBrick = brick;
    // Kept last because it may explode the final brick, which refills the list of bricks. Nothing
    // after it in the loop body uses brick, and the loop condition is checked again.
    brick->Hit(previous != nullptr ? previous->as<Brick>() : nullptr);
  }
}

void BrickBreakerManager::CollectableStep(Projectile_Weapon_BallBouncer& ball) {
  for (const kv::Ref<Collectable>& c : collectables)
    if (Collectable* collectable = c.get()) collectable->CheckProjectileColliderBounds(ball.coll);
}

// ---------------------------------------------------------------- the end

void BrickBreakerManager::LevelDefeated() {
  // Win clears matchStarted, so a second boss destroyed later does not count another win.
  if (!matchStarted) return;
  levelStarted = false;
  Win();
}

void BrickBreakerManager::Win() {
  won_ = true;
  // Stops BrickDestroyed from laying out a map, and makes a LevelStart still in its second wait
  // end before it opens the weapons.
  matchStarted = false;
  levelStarted = false;
  ColliderManager* colliders = ColliderManager::Instance();
  for (bool red : {true, false}) {
    Player* ship = Ship(red);
    // The weapons stop and the colliders go at once, while the victory screen follows two seconds
    // later in VictoryRoutine.
    if (WeaponManager* weapons = Weapons(ship)) weapons->StopShoot();
    if (colliders != nullptr && ship != nullptr) colliders->RemoveCollider(ship->coll);
  }
  if (PlayerInterfaceManager* ui = PlayerInterfaceManager::Instance()) ui->HideInterfaces();
  kv::set_active(pause, false);
  if (LevelManager* levels = LevelManager::Instance()) kv::set_active(levels->levels, false);
  Prefs::Increment(kWinsKey);
  start_routine(VictoryRoutine());
}

// Counted from the win, the music ends after 1 second, the victory screen opens and the ships fly
// off after 2, and the advert is asked for after 3.5.
kv::Routine BrickBreakerManager::VictoryRoutine() {
  co_await kv::wait(1.0f);
  if (SoundPlayer* sound = SoundPlayer::In(world())) sound->EndMusic();
  co_await kv::wait(1.0f);
  if (VictoryManager* victory = victoryManager.get()) {
    victory->game_object().set_active(true);
    victory->Open(isSolo);
  }
  for (bool red : {true, false})
    if (Player* ship = Ship(red)) {
      // Control is taken away before GoForward sends the ship off, so that the player does not
      // steer it on its way.
      ship->CanMove(false);
      ship->GoForward();
    }
  co_await kv::wait(1.5f);
  if (Adverts* adverts = Adverts::In(world())) adverts->ShowInterstitial();
}

void BrickBreakerManager::SetSharedLife() {
  if (LifeManager* lives = LifeManager::Instance()) lives->SetLives(4, true);
}

void BrickBreakerManager::Lose_Finalised() { world().load_scene(Manager::kMainScene); }
