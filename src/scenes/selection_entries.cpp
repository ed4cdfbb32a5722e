/*
 * Creates the logical lists from which a player picks ships, weapons and backgrounds, with one
 * entry object for each item of the loaded content. AddEntry makes the object, its typed component
 * and two hidden children, and the callers then copy the content fields and connect the entry to
 * its list. Ship and weapon entries also get the manager of the player's own colour, so
 * BuildPlayerSelection has to be run once for each side. The content and managers come from a
 * MatchScene, which must be filled in beforehand.
 */
#include "scenes/selection_entries.h"

#include <string>

#include "economy/BackgroundItem.h"
#include "economy/BackgroundManager.h"
#include "economy/SelectableList.h"
#include "economy/SpaceshipSelectable.h"
#include "economy/SpaceshipManager.h"
#include "economy/WeaponSelectable.h"
#include "weapons/WeaponManager.h"
#include "engine/world.h"

namespace korvane {

namespace {

// The marker and the lock layer every entry carries, both hidden.
template <class E>
E* AddEntry(kv::World& world, kv::GameObject* list, const std::string& name, kv::Ref<kv::GameObject>& locked) {
  kv::GameObject* object = world.create_object(name, list);
  auto* entry = object->add_component<E>();
  kv::GameObject* marker = world.create_object("Selection", object);
  marker->set_active(false);
  entry->selection = marker;
  kv::GameObject* layer = world.create_object("Locked", object);
  layer->set_active(false);
  // Returned through the parameter because the entry types name the field differently:
  // `lockedLayer` for ships and weapons, `lockObject` for backgrounds.
  locked = layer;
  return entry;
}

}  // namespace

PlayerSelection BuildPlayerSelection(kv::World& world, kv::GameObject* parent, const MatchScene& scene, bool isRed) {
  PlayerSelection s;
  // Both lists are made before any entry, since they refer to each other and every entry is
  // parented to its list and points back at it.
  s.ships = world.create_object(isRed ? kRedShipList : kBlueShipList, parent)->add_component<SelectableList>();
  s.weapons = world.create_object(isRed ? kRedWeaponList : kBlueWeaponList, parent)->add_component<SelectableList>();
  s.ships->otherList = s.weapons;
  s.weapons->otherList = s.ships;
  for (const ShipChoiceContent& ship : scene.ships.ships) {
    kv::Ref<kv::GameObject> locked;
    auto* entry = AddEntry<SpaceshipSelectable>(world, &s.ships->game_object(), "Ship " + ship.name, locked);
    entry->id = ship.id;
    entry->order = ship.order;
    entry->speed = ship.speed;
    entry->size = ship.size;
    entry->unlockedByDefault = ship.unlockedByDefault;
    entry->unlockAchievement = ship.unlockAchievement;
    entry->unlockRequirement = ship.unlockRequirement;
    entry->requirementMessage = ship.requirementMessage;
    entry->lockedLayer = locked;
    entry->selectableList = s.ships;
    entry->spaceshipManager = isRed ? scene.redShips : scene.blueShips;
  }
  for (const WeaponChoiceContent& weapon : scene.weapons.weapons) {
    kv::Ref<kv::GameObject> locked;
    auto* entry = AddEntry<WeaponSelectable>(world, &s.weapons->game_object(), "Weapon " + weapon.name, locked);
    entry->id = weapon.id;
    entry->order = weapon.order;
    entry->speed = weapon.speed;
    entry->unlockAchievement = weapon.unlockAchievement;
    entry->unlockRequirement = weapon.unlockRequirement;
    // Ship ids start at 1, so a spaceshipID of 0 means that no ship unlocks the weapon; 3 ties it
    // to ship 3.
    entry->unlockedBySpaceship = weapon.spaceshipID > 0;
    entry->spaceshipID = weapon.spaceshipID;
    entry->requirementMessage = weapon.requirementMessage;
    entry->lockedLayer = locked;
    entry->selectableList = s.weapons;
    entry->weaponManager = isRed ? scene.redWeapons : scene.blueWeapons;
  }
  return s;
}

void BuildBackgroundItems(kv::World& world, kv::GameObject* list, const MatchScene& scene) {
  for (const BackgroundChoiceContent& b : scene.backgrounds.backgrounds) {
    kv::Ref<kv::GameObject> locked;
    auto* item = AddEntry<BackgroundItem>(world, list, "Background " + b.name, locked);
    item->id = b.id;
    item->order = b.order;
    item->itemName = b.name;
    item->itemPref = b.itemPref;
    item->itemPrefAmount = b.itemPrefAmount;
    item->unlockedByDefault = b.unlockedByDefault;
    item->requirement = b.requirement;
    item->backgroundList = list;
    item->lockObject = locked;
  }
  // The entries are built even when the scene has no background manager; only this link is
  // skipped.
  if (scene.backgroundManager != nullptr) scene.backgroundManager->backgroundList = list;
}

}  // namespace korvane
