/*
 * Carries a shot from its launch to its end. Setup fixes the owner, heading, colour and team; it
 * reads the object's position and tag, so both must be set before it. From then on update moves
 * the shot and scans the collision registry, and each box met goes through ColliderIntersects to
 * its receiver's ColliderHit. Explode ends the shot by a hit animation, a delayed shatter or plain
 * deletion. The flags stopMovement and stopDetection tell update which of its two halves still
 * runs.
 */
#include "weapons/Projectile.h"

#include <cmath>

#include <glm/glm.hpp>

#include "core/BossRoster.h"
#include "core/ColliderManager.h"
#include "core/Damagable.h"
#include "core/Entity.h"
#include "core/GameModeManager.h"
#include "core/OnlineArena.h"
#include "core/MatchMath.h"
#include "core/PlayerSwitcher.h"
#include "core/SoundPlayer.h"
#include "core/TypeIndex.h"
#include "engine/box_collider.h"
#include "engine/game_object.h"
#include "engine/sprite_renderer.h"
#include "engine/world.h"
#include "weapons/OnlineShip.h"
#include "weapons/ProjectileHit.h"

namespace {

// Half extents around the local origin: a shot at x 651 or y -1151 is deleted by update.
constexpr float kBoundsX = 650.0f;
constexpr float kBoundsY = 1150.0f;

// The place of a boss among the roster's current bosses; 0 when it is not
// among them (the other device reads 0 the same way).
int CurrentBossIndex(const kv::World& world, const Entity* boss) {
  const BossRoster* roster = BossRoster::In(world);
  if (roster == nullptr || boss == nullptr) return 0;
  for (std::size_t i = 0; i < roster->BossCount(); ++i)
    if (roster->BossAt(i) == boss) return static_cast<int>(i);
  return 0;
}

// Turns counterclockwise in the arena plane and keeps z: (1, 0) by 90 degrees gives (0, 1).
glm::vec3 Rotated(glm::vec3 v, float degrees) {
  const float r = glm::radians(degrees);
  const float c = std::cos(r), s = std::sin(r);
  return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

}  // namespace

// NOTE: shots and lasers ask the world whose frame runs, as the scene
// singletons do.
bool Projectile::ArenaFlipped() {
  if (const kv::World* world = kv::World::current())
    if (const OnlineArena* online = OnlineArena::In(*world); online != nullptr && online->IsFlipped()) return true;
  // Either source is enough, and the two do not cancel out: a flipped online arena has already
  // returned true.
  const PlayerSwitcher* switcher = PlayerSwitcher::Instance();
  return switcher != nullptr && switcher->switched;
}

void Projectile::Setup(ProjectileOwner owner, ProjectileMovement movement, kv::GameObject* originObject, float posY,
                       kv::Color color, bool withVelocity, float newSpeed, float newSpiralSpeed) {
  const bool isBoss = owner == ProjectileOwner::Boss;
  // hasAudioSource must be settled before Setup, which is why SpawnPlayerShot clears it first for
  // a silent shot.
  if (const std::string& clip = isBoss ? bossAudio : playerAudio; hasAudioSource && !clip.empty())
    if (SoundPlayer* sound = SoundPlayer::In(world())) sound->PlaySound(clip, isBoss ? 0.85f : 1.0f, 1.1f);

  game_object().set_name("Projectile " + std::string(ToString(owner)));
  hitTeam_.Set(game_object().tag());

  projectileOwner = owner;
  projectileMovement = movement;
  origin = originObject;
  spiralSpeed = newSpiralSpeed;
  hasVelocity = withVelocity;
  // A snapshot: Spiral keeps turning about this point even if the origin moves, while JoinedSpiral
  // reads the origin's position anew each frame.
  center = originObject != nullptr ? originObject->transform().position() : glm::vec3(0.0f);
  // Without the ramp the shot has full speed from its first frame; with it, velocity starts at its
  // template value and update raises it.
  if (!hasVelocity) velocity = 1.0f;
  if (newSpeed != kKeepTemplateSpeed) speed = newSpeed;

  if (isBoss) {
    const glm::vec3 scale = transform().local_scale();
    // The height is taken from the width, not from the old height: a width of 5 gives 5 by 6.
    transform().set_local_scale({scale.x, scale.x + 1.0f, 1.0f});
    if (ProjectileHit* hit = projectileHit.get()) hit->transform().set_local_scale({6.66f, 6.0f, 1.0f});
  }

  const bool flipped = ArenaFlipped();
  glm::vec3 up;
  if (movement == ProjectileMovement::Forward) {
    // A player at posY -700 gets (0, -1, 0) times -1 and so shoots up; a boss with the same posY
    // shoots down. Exactly 0 counts as the lower side.
    up = posY <= 0.0f ? glm::vec3(0, -1, 0) : glm::vec3(0, 1, 0);
    up *= isBoss ? 1.0f : -1.0f;
  } else {
    const glm::vec3 from = originObject != nullptr ? originObject->transform().position() : glm::vec3(0.0f);
    // Every other movement heads straight away from the origin, so the place where the shooter
    // puts the shot decides its direction.
    up = transform().position() - from;
    up.z = 0.0f;
    if (flipped && isBoss) up = -up;
  }
  // NOTE: the directions above are taken on screen; on a turned arena the
  // shot's own plane runs the other way, which these reversals undo.
  if (flipped && !isBoss) up = -up;
  SetUp(up);

  SetColors(color);
}

void Projectile::SetUp(glm::vec3 up) {
  up.z = 0.0f;
  const float length = glm::length(up);
  if (length <= 0.0f) return;  // a shot spawned on its origin keeps its axis
  up_ = up / length;
  // Angle 0 points up the arena: an up of (0, 1) gives 0 degrees, (1, 0) gives -90.
  transform().set_local_angle(glm::degrees(std::atan2(-up_.x, up_.y)));
}

void Projectile::SetColors(kv::Color color) {
  for (const auto& ref : projectileSprites) {
    if (kv::SpriteRenderer* sprite = ref.get()) sprite->color = color.with_alpha(sprite->color.a);
  }
  // Unlike the shot's sprites, the shatter takes the colour whole, alpha included.
  if (ProjectileHit* shatterHit = shatter.get()) {
    kv::SpriteRenderer* sprite = shatterHit->spriteRenderer;
    if (sprite == nullptr) sprite = shatterHit->get_component<kv::SpriteRenderer>();
    if (sprite != nullptr) sprite->color = color;
  }
}

void Projectile::SetOnline(OnlineShip* player) {
  playerOnline = player;
  isOnline = true;
}

void Projectile::TowardsBoss(float strenght) {
  towardsBoss = true;
  bossMovementStrenght = strenght;
}

void Projectile::awake() { TypeIndex::Of(world()).Add(this); }

void Projectile::on_destroy() { TypeIndex::Of(world()).Remove(this); }

// NOTE: a shot made by hand and never set up learns its team on first use.
Team Projectile::HitTeam() const { return hitTeam_.Get(game_object()); }

void Projectile::SetTag(std::string_view tag) {
  game_object().set_tag(std::string(tag));
  hitTeam_.Set(tag);
}

Teams Projectile::ScanTeams() const {
  switch (projectileOwner) {
    case ProjectileOwner::Boss: return teams::kBodies & ~Bit(Team::Boss);
    case ProjectileOwner::PlayerRed: return teams::kBodies & ~teams::kRedShips;
    case ProjectileOwner::PlayerBlue: return teams::kBodies & ~teams::kBlueShips;
  }
  return teams::kBodies;
}

void Projectile::HitTarget() { Explode(glm::vec3(0.0f), false); }

void Projectile::Disappear() {
  // Only the sprites go; the object stays alive so that its hit or shatter animation can still
  // play.
  for (const auto& ref : projectileSprites)
    if (kv::SpriteRenderer* sprite = ref.get()) sprite->set_enabled(false);
}

void Projectile::Delete() { world().destroy(&game_object()); }

void Projectile::update() {
  if (coll == nullptr) coll = get_component<kv::BoxCollider>();
  const float dt = world().time().delta_time;

  if (!stopMovement) {
    // Closes a share of dt * acceleration of the gap to 1: at dt 0.1 and acceleration 1, 0.3
    // becomes 0.37.
    if (hasVelocity) velocity = match::Lerp(velocity, 1.0f, dt * acceleration);
    MovementStep(dt);
  }
  if (stopDetection) return;

  // The flag flips every frame, so with bestPerformance every second frame skips both the scan and
  // the bounds test. Movement still runs each frame.
  const bool c = checkColliders;
  checkColliders = !c;
  if (c && bestPerformance) return;

  CollisionScan();
  if (stopDetection) return;  // a hit ended the shot; it no longer leaves by the bounds
  const glm::vec3 p = transform().local_position();
  if (p.y < -kBoundsY || p.y > kBoundsY || p.x < -kBoundsX || p.x > kBoundsX) Delete();
}

void Projectile::TurnAbout(glm::vec3 pivotWorld, float degrees) {
  glm::vec3 p = transform().position();
  const glm::vec3 offset = Rotated(p - pivotWorld, degrees);
  transform().set_position(glm::vec3(pivotWorld.x + offset.x, pivotWorld.y + offset.y, p.z));
  // The heading turns with the position, so the shot keeps its angle to the pivot and a spiral
  // goes on winding outwards.
  SetUp(Rotated(up_, degrees));
}

void Projectile::MovementStep(float dt) {
  const float s = speed * velocity * dt;
  // In degrees, and tied to the distance moved: a step of 10 with spiralSpeed 2 turns by 1 degree.
  // Speed and ramp therefore change how fast a spiral is flown, hardly its shape.
  const float angle = speed * velocity * dt * spiralSpeed / 20.0f;
  switch (projectileMovement) {
    case ProjectileMovement::Central:
    case ProjectileMovement::Forward:
      transform().set_local_position(transform().local_position() + up_ * s);
      break;
    case ProjectileMovement::Spiral:
      transform().set_local_position(transform().local_position() + up_ * s);
      TurnAbout(center, angle);
      break;
    case ProjectileMovement::JoinedSpiral:
      // A joined shot has no step of its own; once its leader is gone it no longer turns.
      if (kv::GameObject* leader = origin.get()) TurnAbout(leader->transform().position(), angle);
      break;
  }
  if (towardsBoss) Homing(dt);
}

void Projectile::Homing(float dt) {
  const glm::vec3 p = transform().local_position();
  // Only a player shot on its own side of the middle aims anew. From y 0 onwards it keeps the last
  // direction it stored, and without one it is not pulled.
  const bool ownHalf = (projectileOwner == ProjectileOwner::PlayerRed && p.y < 0.0f) ||
                       (projectileOwner == ProjectileOwner::PlayerBlue && p.y > 0.0f);
  if (ownHalf) {
    const Entity* nearest = nullptr;
    float best = 0.0f;
    const BossRoster* roster = BossRoster::In(world());
    const std::size_t count = roster != nullptr ? roster->BossCount() : 0;
    for (std::size_t i = 0; i < count; ++i) {
      const Entity* boss = roster->BossAt(i);
      if (boss == nullptr) continue;
      const glm::vec3 d = boss->transform().local_position() - p;
      // The squared distance is enough to compare bosses and saves the root.
      const float distance = d.x * d.x + d.y * d.y;
      if (nearest == nullptr || distance < best) {
        nearest = boss;
        best = distance;
      }
    }
    if (nearest == nullptr) return;
    // Not normalised, so the pull grows with the distance: at strength 1, velocity 1 and dt 0.01,
    // a boss 400 units away draws the shot 4 units, one 100 away just 1.
    lastBossDirection = nearest->transform().local_position() - p;
    lastBossDirection.z = 0.0f;
  } else if (lastBossDirection == glm::vec3(0.0f)) {
    return;
  }
  transform().set_local_position(p + lastBossDirection * bossMovementStrenght * velocity * dt);
}

bool Projectile::InQuietZone() const {
  const float y = transform().local_position().y;
  // The stretch where a shot is not scanned at all: a red shot at y -400 skips the scan, at -340
  // it is tested. Moving a target into its shooter's zone would make it unhittable there.
  switch (projectileOwner) {
    case ProjectileOwner::Boss: return y >= -500.0f && y <= 500.0f;
    case ProjectileOwner::PlayerRed: return y <= -350.0f;
    case ProjectileOwner::PlayerBlue: return y >= 350.0f;
  }
  return false;
}

void Projectile::CollisionScan() {
  if (coll == nullptr) return;
  // Joined shots are exempt and scan everywhere.
  if (projectileMovement != ProjectileMovement::JoinedSpiral && InQuietZone()) return;
  ColliderManager* manager = ColliderManager::Instance();
  if (manager == nullptr) return;

  bool overlapped = false;
  manager->ForEachHit(coll->bounds(), ScanTeams(), [&](kv::BoxCollider& box, const ColliderManager::Entry& entry) {
    overlapped = true;
    // Set just for the length of this call, so that ColliderIntersects can take the receiver from
    // the entry and no pointer into the registry is kept afterwards.
    scanned_ = &entry;
    ColliderIntersects(&box);
    scanned_ = nullptr;
  });
  // An overlap counts even when its box has no receiver or the receiver ignores this shot's team.
  if (!overlapped) ColliderNotIntersects();
}

void Projectile::ColliderIntersects(kv::BoxCollider* collider) {
  kv::GameObject& target = collider->game_object();
  // The scan knows the receiver from the registry; a caller outside it does not.
  Damagable* damagable = scanned_ != nullptr && scanned_->get() == collider ? scanned_->receiver.get()
                                                                            : target.get_component<Damagable>();
  if (damagable == nullptr) return;
  // Reported first, while shot and receiver are still as they were before the hit.
  ReportOnlineHit(*damagable);
  damagable->ColliderHit(*this, HitTeam());
}

void Projectile::ReportOnlineHit(Damagable& receiver) {
  GameModeManager* modes = GameModeManager::Instance();
  // Hits the receiver would not accept are not reported.
  if (modes == nullptr || !modes->IsOnline() || !receiver.opponentTags.Accepts(HitTeam())) return;
  const std::string& tag = receiver.game_object().tag();
  if (tag == "Boss") {
    if (playerOnline != nullptr)
      playerOnline->ProjectileHitBoss(CurrentBossIndex(world(), dynamic_cast<Entity*>(&receiver)), id);
  } else if (tag == "Player") {
    if (auto* ship = dynamic_cast<OnlineShip*>(&receiver)) ship->ShotHitMe(*this);
  }
}

// Goes straight to the receiver without ReportOnlineHit, so a hit delivered this way is not sent
// out from here.
void Projectile::HitReceiver(Damagable& receiver) { receiver.ColliderHit(*this, HitTeam()); }

void ColliderHit_MissingProjectile(Damagable& receiver, std::string_view tag) {
  if (!receiver.ListsOpponent(tag)) return;
  // NOTE: the placeholder needs an object of its own, because a hit explodes
  // the shot it is given; it is removed again at the end of the frame.
  kv::World& world = receiver.world();
  kv::GameObject* placeholder = world.create_object("Projectile");
  auto* projectile = placeholder->add_component<Projectile>();
  // Setup never runs for the placeholder, so the tag and team are set here; its damage stays at
  // the default 1.
  projectile->SetTag(tag);
  receiver.GetHit(projectile);
  world.destroy(placeholder);
}

void Projectile::ColliderNotIntersects() {}

void Projectile::Explode(glm::vec3 explodeOrigin, bool isShatter) {
  if (!isShatter) {
    // Child shots end with their parent, and theirs in turn through the same call. A shatter
    // leaves the children alone.
    for (kv::GameObject* child : game_object().children())
      if (auto* member = child->get_component<Projectile>()) member->Explode(glm::vec3(0.0f), false);
  }
  stopDetection = true;
  // A shattering shot flies on until its delay is over, but no longer hits anything.
  stopMovement = !isShatter;

  if (!isShatter && projectileHit) {
    projectileHit->StartHitAnimation();
    Disappear();
  } else if (isShatter && shatter) {
    const glm::vec3 d = transform().local_position() - explodeOrigin;
    // The delay grows with the squared distance from the origin of the blast, so shots break in a
    // wave: 500 units give 0.25 seconds, 1000 give 1 second, and the shot's own position gives 0.
    start_routine(ShatterAfter(glm::dot(d, d) * 1e-6f));
  } else if (deleteOnHit) {
    Delete();
  }
}

kv::Routine Projectile::ShatterAfter(float seconds) {
  co_await kv::wait(seconds);
  Disappear();
  // The handle is read again after the wait, since the shatter may have gone in the meantime.
  if (ProjectileHit* hit = shatter.get()) hit->StartHitAnimation();
}
