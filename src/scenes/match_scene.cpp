/*
 * Assembles the match scene in two phases. First the content files are loaded and the templates
 * they name are checked and registered; then the builders fill the world and the MatchScene that
 * is passed from one to the next. Later builders use pointers and parts left by earlier ones, so
 * the calls cannot be reordered freely.
 */
#include "scenes/match_scene.h"

#include "engine/world.h"
#include "scenes/match/match_parts.h"
#include "scenes/selection_entries.h"

namespace korvane {

MatchScene BuildMatchScene(kv::World& world, const std::filesystem::path& dataDir) {
  MatchScene scene;
  scene.content = MatchContent::Load(dataDir / "match.json");
  const std::string& projectile = scene.content.defaultWeapon.projectile;
  // Skipped when the world already has the default shot, so building again in the same world does
  // not register the templates twice. The same test afterwards catches a name that no file
  // supplied.
  if (!world.has_template(projectile)) LoadProjectileTemplates(world, dataDir / "projectiles");
  if (!world.has_template(projectile))
    throw ContentError((dataDir / "match.json").string() + ": /default_weapon/projectile: expected the name of a "
                       "template in data/projectiles");
  scene.weapons = WeaponsContent::Load(dataDir / "weapons.json");
  // Stays at 2 seconds when no weapon is a BarrierMaker; with several, the last one in the list
  // decides.
  float barrierTime = 2.0f;
  for (const WeaponChoiceContent& w : scene.weapons.weapons)
    if (w.kind == WeaponClass::BarrierMaker) barrierTime = w.barrierTime;
  match::RegisterWeaponTemplates(world, barrierTime);
  for (std::size_t i = 0; i < scene.weapons.weapons.size(); ++i) {
    const WeaponChoiceContent& w = scene.weapons.weapons[i];
    if (w.kind != WeaponClass::Default && !world.has_template(w.projectile))
      throw ContentError((dataDir / "weapons.json").string() + ": /weapons/" + std::to_string(i) +
                         "/projectile: expected the name of a template in data/projectiles");
  }
  scene.ships = ShipsContent::Load(dataDir / "ships.json");
  scene.backgrounds = BackgroundsContent::Load(dataDir / "backgrounds.json");
  match::RegisterLifeTemplates(world);

  // Lives until the function returns and so spans all the building below. Wrong content has thrown
  // by this point, before the first builder runs.
  kv::World::BuildScope build(world);
  const match::Walls walls = match::BuildArena(world, scene);
  match::BuildBackground(world, scene);
  match::BuildShips(world, scene);
  // scene.arena starts as null, so the arena has to be built before this call.
  scene.explosion = match::BuildExplosion(world, scene.arena, scene.content);
  const match::InterfaceParts parts = match::BuildPlayerInterface(world, scene);
  match::BuildSnowballButtons(world, scene);
  // The lists live here until a panel that shows one opens and takes it in.
  kv::GameObject* lists = world.create_object("Selection Lists", scene.canvas);
  const PlayerSelection red = BuildPlayerSelection(world, lists, scene, true);
  const PlayerSelection blue = BuildPlayerSelection(world, lists, scene, false);
  scene.redShipList = red.ships;
  scene.redWeaponList = red.weapons;
  scene.blueShipList = blue.ships;
  scene.blueWeaponList = blue.weapons;
  BuildBackgroundItems(world, world.create_object(kBackgroundList, lists), scene);
  // Comes last because it takes the walls and interface parts returned above, along with the
  // filled scene.
  match::BuildMatchManagers(world, scene, walls, parts);
  return scene;
}

}  // namespace korvane
