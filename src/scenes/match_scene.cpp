#include "scenes/match_scene.h"

#include "engine/world.h"
#include "scenes/match/match_parts.h"

namespace korvane {

MatchScene BuildMatchScene(kv::World& world, const std::filesystem::path& dataDir) {
  MatchScene scene;
  scene.content = MatchContent::Load(dataDir / "match.json");
  const std::string& projectile = scene.content.defaultWeapon.projectile;
  if (!world.has_template(projectile)) LoadProjectileTemplates(world, dataDir / "projectiles");
  if (!world.has_template(projectile))
    throw ContentError((dataDir / "match.json").string() + ": /default_weapon/projectile: expected the name of a "
                       "template in data/projectiles");
  match::RegisterLifeTemplates(world);

  kv::World::BuildScope build(world);
  const match::Walls walls = match::BuildArena(world, scene);
  match::BuildShips(world, scene);
  scene.explosion = match::BuildExplosion(world, scene.arena, scene.content);
  const match::InterfaceParts parts = match::BuildPlayerInterface(world, scene);
  match::BuildMatchManagers(world, scene, walls, parts);
  return scene;
}

}  // namespace korvane
