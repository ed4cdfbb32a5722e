/*
 * Owns the choice of a ship's weapons: one normal weapon and a left and a right versus weapon.
 * start() links the weapons to this manager and picks the first of each list; AllowShoot() and
 * StopShoot() then switch the selected ones on and off. Versus shots come in by two ways, the
 * local button and the other device's report. Weapons ask back here for the spawn point, the
 * parent and the ship.
 */
#include "weapons/WeaponManager.h"

#include "engine/game_object.h"
#include "engine/image.h"
#include "engine/text.h"
#include "engine/world.h"
#include "weapons/ArmedShip.h"
#include "weapons/GlobalWeaponReloadTime.h"

void WeaponManager::start() {
  // The reload timers in Weapon report nothing until this link is set.
  for (auto& w : weapons)
    if (w) w->weaponManager = this;
  for (auto& w : weapons_versus_L)
    if (w) w->weaponManager = this;
  for (auto& w : weapons_versus_R)
    if (w) w->weaponManager = this;
  if (!weapons.empty()) selectedWeapon = weapons.front();
  if (!weapons_versus_L.empty()) selectedVSWeapon_L = weapons_versus_L.front();
  if (!weapons_versus_R.empty()) selectedVSWeapon_R = weapons_versus_R.front();
  if (isOnline) projectileParent = world().find("Game");
  SetGlobalCooldownModification();
}

// Multiplies in place, so a second call would scale the times again. Normal weapons are scaled
// only online, and without a global setting the factor is 1.
void WeaponManager::SetGlobalCooldownModification() {
  GlobalWeaponReloadTime* global = GlobalWeaponReloadTime::Instance();
  const float factor = global != nullptr ? global->reloadTime_VS : 1.0f;
  for (auto& w : weapons_versus_L)
    if (w) w->reloadTime *= factor;
  for (auto& w : weapons_versus_R)
    if (w) w->reloadTime *= factor;
  if (isOnline)
    for (auto& w : weapons)
      if (w) w->reloadTime *= factor;
}

// Stops first, so that the outgoing weapon does not stay activated. Shooting remains off until
// AllowShoot(), and an unknown id keeps the previous choice.
void WeaponManager::SelectWeapon(int selectedWeaponId) {
  StopShoot();
  for (auto& w : weapons)
    if (w && w->id == selectedWeaponId) selectedWeapon = w;
}

// An id that is not in the list keeps the selected weapon, yet the icon is still replaced.
void WeaponManager::SelectWeapon_VS(int selectedWeaponId, bool isLeft, kv::GameObject* weaponIcon) {
  auto& list = isLeft ? weapons_versus_L : weapons_versus_R;
  auto& selected = isLeft ? selectedVSWeapon_L : selectedVSWeapon_R;
  for (auto& w : list)
    if (w && w->id == selectedWeaponId) selected = w;
  SetIcon((isLeft ? versusIconLeft : versusIconRight).get(), weaponIcon);
}

void WeaponManager::SetWeapon(Weapon_VS* weapon, bool isLeft, kv::GameObject* weaponIcon) {
  (isLeft ? selectedVSWeapon_L : selectedVSWeapon_R) = weapon;
  SetIcon((isLeft ? versusIconLeft : versusIconRight).get(), weaponIcon);
}

namespace {

// A copy of an interface object and its subtree: its transform, its images
// and texts. Icons are built from those two only.
kv::GameObject* CopyIcon(kv::World& world, const kv::GameObject& source, kv::GameObject* parent) {
  kv::GameObject* copy = world.create_object(source.name() + "(Clone)", parent);
  copy->set_tag(source.tag());
  copy->transform().set_local_position(source.transform().local_position());
  copy->transform().set_local_rotation(source.transform().local_rotation());
  copy->transform().set_local_scale(source.transform().local_scale());
  if (const auto* image = source.get_component<kv::Image>()) {
    auto* clone = copy->add_component<kv::Image>();
    clone->color = image->color;
    clone->sprite = image->sprite;
    clone->frame = image->frame;
    clone->size = image->size;
    clone->pivot = image->pivot;
    clone->sorting_layer = image->sorting_layer;
    clone->order_in_layer = image->order_in_layer;
    // The copy is only a picture and must not catch touches meant for what lies beneath it.
    clone->raycast_target = false;
  }
  if (const auto* text = source.get_component<kv::Text>()) {
    auto* clone = copy->add_component<kv::Text>();
    clone->color = text->color;
    clone->text = text->text;
    clone->font_size = text->font_size;
    clone->size = text->size;
    clone->sorting_layer = text->sorting_layer;
    clone->order_in_layer = text->order_in_layer;
  }
  for (const kv::GameObject* child : source.children()) CopyIcon(world, *child, copy);
  return copy;
}

}  // namespace

void WeaponManager::SetIcon(kv::GameObject* parent, kv::GameObject* icon) {
  if (parent == nullptr) return;
  for (kv::GameObject* child : parent->children()) world().destroy(child);
  if (icon == nullptr) return;
  kv::GameObject* copy = CopyIcon(world(), *icon, parent);
  // Replaces the placement copied from the source, so the icon sits the same in its slot wherever
  // it came from. The quaternion is the identity, w first.
  copy->transform().set_local_position({0.0f, 22.0f, 0.0f});
  copy->transform().set_local_scale({0.5f, 0.5f, 1.0f});
  copy->transform().set_local_rotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

void WeaponManager::AllowShoot() {
  if (!isOnline) {
    if (ArmedShip* ship = player.get()) ship->StopInvincible(true);
  }
  canShoot = true;
  // Only the weapons of the current kind are activated, whereas StopShoot() stops both kinds, so
  // none stays active if isVersus changes in between.
  if (!isVersus) {
    if (Weapon* w = selectedWeapon.get()) w->Activate();
  } else {
    if (Weapon_VS* w = selectedVSWeapon_L.get()) w->Activate();
    if (Weapon_VS* w = selectedVSWeapon_R.get()) w->Activate();
  }
}

void WeaponManager::StopShoot() {
  canShoot = false;
  if (Weapon* w = selectedWeapon.get()) w->Stop();
  if (Weapon_VS* w = selectedVSWeapon_L.get()) w->Stop();
  if (Weapon_VS* w = selectedVSWeapon_R.get()) w->Stop();
}

void WeaponManager::ResetWeapon() {
  if (!isVersus) {
    if (Weapon* w = selectedWeapon.get()) w->ResetWeapon();
  } else {
    if (Weapon_VS* w = selectedVSWeapon_L.get()) w->ResetWeapon();
    if (Weapon_VS* w = selectedVSWeapon_R.get()) w->ResetWeapon();
  }
}

// Affects the normal weapons only, selected or not, and leaves their upgradeLevel alone: 2 s
// becomes 1.84 s.
void WeaponManager::Upgrade() {
  for (auto& w : weapons)
    if (w) w->reloadTime *= 0.92f;
}

void WeaponManager::ShootVS(bool isLeft) {
  if (!canShoot) return;
  Weapon_VS* w = (isLeft ? selectedVSWeapon_L : selectedVSWeapon_R).get();
  if (w == nullptr) return;
  // Read before Shoot(), which may reset the counter; afterwards a shot that was fired could look
  // as if it had not been ready.
  const bool wasReady = w->reloadCounter >= w->reloadTime;
  w->Shoot(false);
  if (wasReady && isOnline && sendShootVS) sendShootVS(isLeft);
}

// Plays a shot reported by the other device: it is forced past the local cooldown, ignores
// canShoot and is not sent on, so it does not echo between the two.
void WeaponManager::ShootVS_Other(bool isLeft) {
  if (Weapon_VS* w = (isLeft ? selectedVSWeapon_L : selectedVSWeapon_R).get()) w->Shoot(true);
}

void WeaponManager::SetVSCooldowns(bool isLeft, kv::GameObject* cd, kv::Text* cd_T, kv::Image* cd_I,
                                   kv::Text* cd_R) {
  for (auto& w : isLeft ? weapons_versus_L : weapons_versus_R) {
    if (!w) continue;
    w->cooldown = cd;
    w->cooldownTimer = cd_T;
    w->cooldownBackground = cd_I;
    w->shootReady = cd_R;
  }
}

// Without a spawn object the shots start at the manager's own position.
glm::vec3 WeaponManager::SpawnPosition() const {
  const kv::GameObject* spawn = projectileSpawnPosition.get();
  return spawn != nullptr ? spawn->transform().position() : transform().position();
}

// May return null, either when no ship is set or when the online object is gone.
kv::GameObject* WeaponManager::ShipObject() const {
  if (isOnline) return playerOnlineObject.get();
  if (ArmedShip* ship = player.get()) return &ship->game_object();
  return nullptr;
}
