/*
 * Turns JSON content files into plain structs, and projectile structs into object templates that a
 * world can spawn. The loaders share one path: parse the text, wrap the root in a Reader, then
 * copy the members into a struct, whose initial values go along with the numeric reads. Bad
 * content ends in a ContentError. MatchContent::Load also pulls in the versus weapons from the
 * same folder, while LoadProjectileTemplates walks a folder and registers each shot as soon as it
 * has been parsed and its name checked.
 */
#include "scenes/match_content.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/box_collider.h"
#include "engine/game_object.h"
#include "engine/sprite_renderer.h"
#include "engine/world.h"
#include "weapons/Projectile.h"
#include "weapons/ProjectileHit.h"
#include "scenes/content_reader.h"

namespace korvane {

namespace {

using namespace content;

// Runs once per ship, with the Reader already standing at that ship's object. The names given to
// Only are the same ones read below, so a new member has to be added in both places.
ShipContent ReadShip(const Reader& r) {
  r.Only({"sprite", "speed", "acceleration", "deceleration", "box", "spawn_offset", "shot_color", "life_sprite",
          "life_shadow_color", "life_background_color"});
  ShipContent ship;
  ship.sprite = r.String("sprite", true);
  ship.speed = r.Positive("speed", ship.speed, kMaxSpeed);
  ship.acceleration = r.Positive("acceleration", ship.acceleration, kMaxRate);
  ship.deceleration = r.Positive("deceleration", ship.deceleration, kMaxRate);
  ship.box = r.Vec2("box", ship.box, kMaxLength);
  // The range is signed, so unlike the speeds and rates around it this offset may be negative.
  ship.spawnOffset = r.Number("spawn_offset", ship.spawnOffset, -kMaxLength, kMaxLength);
  ship.shotColor = r.Color("shot_color", ship.shotColor);
  ship.lifeSprite = r.String("life_sprite", true);
  ship.lifeShadowColor = r.Color("life_shadow_color", ship.lifeShadowColor);
  ship.lifeBackgroundColor = r.Color("life_background_color", ship.lifeBackgroundColor);
  return ship;
}

}  // namespace

MatchContent MatchContent::Load(const std::filesystem::path& path) {
  const std::string file = path.string();
  const json root = ParseFile(ReadFile(path), file);
  const Reader r(root, file, "");
  r.Only({"arena", "ships", "shared_life_sprite", "invincible_length", "default_weapon", "global_reload_time",
          "global_reload_time_vs", "explosion", "start_lives"});
  MatchContent c;
  {
    const Reader arena = r.Object("arena");
    arena.Only({"wall_x", "wall_width_match", "wall_width_selection", "border_color", "background_color"});
    c.wallX = arena.Positive("wall_x", c.wallX, kMaxLength, true);
    // Both wall widths have a range that starts at 0, while wall_x goes through Positive.
    c.wallWidthMatch = arena.Number("wall_width_match", c.wallWidthMatch, 0, kMaxLength);
    c.wallWidthSelection = arena.Number("wall_width_selection", c.wallWidthSelection, 0, kMaxLength);
    c.borderColor = arena.Color("border_color", c.borderColor);
    c.backgroundColor = arena.Color("background_color", c.backgroundColor);
  }
  {
    const Reader ships = r.Object("ships");
    ships.Only({"red", "blue"});
    c.red = ReadShip(ships.Object("red"));
    c.blue = ReadShip(ships.Object("blue"));
  }
  c.sharedLifeSprite = r.String("shared_life_sprite", true);
  c.invincibleLength = r.Positive("invincible_length", c.invincibleLength, kMaxSeconds);
  {
    const Reader weapon = r.Object("default_weapon");
    weapon.Only({"id", "reload_time", "projectile"});
    c.defaultWeapon.id = weapon.Integer("id", c.defaultWeapon.id, 0, kMaxId);
    c.defaultWeapon.reloadTime = weapon.Positive("reload_time", c.defaultWeapon.reloadTime, kMaxSeconds, true);
    c.defaultWeapon.projectile = weapon.String("projectile", true);
  }
  c.globalReloadTime = r.Positive("global_reload_time", c.globalReloadTime, kMaxFactor);
  c.globalReloadTimeVS = r.Positive("global_reload_time_vs", c.globalReloadTimeVS, kMaxFactor);
  {
    const Reader explosion = r.Object("explosion");
    explosion.Only({"sprite", "speed", "shockwave_sprite", "shockwave_size"});
    c.explosionSprite = explosion.String("sprite", true);
    c.explosionSpeed = explosion.Positive("speed", c.explosionSpeed, kMaxFactor);
    c.shockwaveSprite = explosion.String("shockwave_sprite", true);
    c.shockwaveSize = explosion.Positive("shockwave_size", c.shockwaveSize, kMaxLength);
  }
  // The lower bound is 1, so a match cannot be configured to start with no lives.
  c.startLives = r.Integer("start_lives", c.startLives, 1, kMaxLives);
  // The second file is found from the first one's folder: data/match.json leads to
  // data/versus_weapons.json. An error in it is thrown out of this load as well, so a MatchContent
  // is returned only when both files are right.
  c.versusWeapons = VersusWeaponContent::Load(path.parent_path() / "versus_weapons.json");
  return c;
}

std::vector<VersusWeaponContent> VersusWeaponContent::Load(const std::filesystem::path& path) {
  // The closed set of names an entry's "member" may hold. A versus weapon under a new name is
  // refused until that name is added here.
  static const std::set<std::string> kMembers = {"Weapon_VS_Default", "Weapon_VS_2", "Weapon_VS_3", "Weapon_VS_4",
                                                 "Weapon_VS_5",       "Weapon_VS_6", "Weapon_VS_7", "Weapon_VS_8", "Weapon_VS_9"};
  const std::string file = path.string();
  const json root = ParseFile(ReadFile(path), file);
  const Reader r(root, file, "");
  r.Only({"weapons"});
  // The order of the tests matters: contains() is false for a missing key and for a root that is
  // no object, which keeps at() from throwing the JSON library's own exception. Refusing an empty
  // list here is also what allows out.front() after the loop.
  if (!root.contains("weapons") || !root.at("weapons").is_array() || root.at("weapons").empty())
    r.Fail("/weapons", "a list of weapons");
  std::vector<VersusWeaponContent> out;
  std::set<int> ids;
  const json& list = root.at("weapons");
  for (std::size_t i = 0; i < list.size(); ++i) {
    // The index counts from 0, so an error in the third weapon is reported under /weapons/2.
    const std::string at = "/weapons/" + std::to_string(i);
    const Reader w(list[i], file, at);
    w.Only({"id", "member", "reload_time", "projectile", "left", "right"});
    VersusWeaponContent v;
    v.id = w.Integer("id", 0, 1, kMaxId);
    // insert() reports false in .second when the id is already in the set. With ids 1, 2, 1 the
    // third entry fails at /weapons/2/id. Only ids have to differ; member names are not compared
    // with each other.
    if (!ids.insert(v.id).second) w.Fail(at + "/id", "an id no other weapon has");
    v.member = w.String("member", true);
    if (kMembers.count(v.member) == 0) w.Fail(at + "/member", "the name of a versus weapon member");
    v.reloadTime = w.Positive("reload_time", v.reloadTime, kMaxSeconds, true);
    v.projectile = w.String("projectile", true);
    v.left = w.Bool("left", v.left);
    v.right = w.Bool("right", v.right);
    // A weapon that neither hand may carry could not be offered to anyone, so at least one flag
    // has to stay true.
    if (!v.left && !v.right) w.Fail(at, "a weapon for at least one hand");
    out.push_back(std::move(v));
  }
  // The position is part of the format: the first entry has to be the default weapon, whatever the
  // order of the rest.
  if (out.front().member != "Weapon_VS_Default") r.Fail("/weapons/0/member", "\"Weapon_VS_Default\" first");
  return out;
}

// Works on text already in memory; `file` is not opened here and only labels the errors.
ProjectileContent ProjectileContent::Parse(const std::string& text, const std::string& file) {
  const json root = ParseFile(text, file);
  const Reader r(root, file, "");
  r.Only({"name", "sprite", "size", "box", "speed", "acceleration", "damage", "delete_on_hit", "best_performance",
          "effect", "hit", "shatter"});
  ProjectileContent p;
  p.name = r.String("name", true);
  p.sprite = r.String("sprite", true);
  p.size = r.Positive("size", p.size, kMaxLength);
  p.box = r.Vec2("box", p.box, kMaxLength);
  p.speed = r.Positive("speed", p.speed, kMaxSpeed, true);
  p.acceleration = r.Number("acceleration", p.acceleration, -kMaxRate, kMaxRate);
  p.damage = r.Number("damage", p.damage, 0, kMaxDamage);
  p.deleteOnHit = r.Bool("delete_on_hit", p.deleteOnHit);
  p.bestPerformance = r.Bool("best_performance", p.bestPerformance);
  // The effect is written as a word but kept as a bool. A further effect needs more than a new
  // word here, because `freeze` can tell only two apart and RegisterProjectileTemplate maps it
  // back to the enum.
  const std::string effect = r.String("effect", false, "Normal");
  if (effect != "Normal" && effect != "Freeze") r.Fail("/effect", "\"Normal\" or \"Freeze\"");
  p.freeze = effect == "Freeze";
  // Both animations are optional. Without the object the sprite name stays empty, and that
  // emptiness is what RegisterProjectileTemplate tests before it adds the child.
  if (r.Has("hit")) {
    const Reader hit = r.Object("hit");
    hit.Only({"sprite", "frames", "length"});
    p.hitSprite = hit.String("sprite", true);
    p.hitFrames = hit.Integer("frames", p.hitFrames, 1, kMaxFrames);
    p.hitLength = hit.Positive("length", p.hitLength, kMaxSeconds);
  }
  if (r.Has("shatter")) {
    const Reader shatter = r.Object("shatter");
    shatter.Only({"sprite", "frames", "length"});
    p.shatterSprite = shatter.String("sprite", true);
    p.shatterFrames = shatter.Integer("frames", p.shatterFrames, 1, kMaxFrames);
    p.shatterLength = shatter.Positive("length", p.shatterLength, kMaxSeconds);
  }
  // NOTE: a shot with neither a hit animation nor delete_on_hit would stand
  // dead in the arena after its first hit.
  if (p.hitSprite.empty() && !p.deleteOnHit) r.Fail("/hit", "a hit animation when delete_on_hit is false");
  return p;
}

namespace {

// Scale 6 times a sixth of a unit gives 1 unit per pixel in the shot's own space, the same as the
// shot's sprite. At a shot size of 5, a pixel of either one covers 5 units.
kv::GameObject* AddAnimation(kv::World& world, kv::GameObject* shot, Projectile* projectile, const char* name,
                             const std::string& sprite, int frames, float length) {
  // NOTE: the child stands at scale 6 with its pixels a sixth of a unit, so
  // that the (6.66, 6) a boss shot gives it keeps the animation the size
  // of the shot.
  return ProjectileHit::AddTo(world, shot, projectile, name, {sprite, frames, length, 1.0f / 6.0f, 6.0f, 12});
}

}  // namespace

void RegisterProjectileTemplate(kv::World& world, const ProjectileContent& content) {
  // The lambda captures its own copy of the content, because it runs whenever a shot is spawned,
  // long after the caller's struct may have been moved from or destroyed. It builds into the world
  // it is handed, not the one captured at registration.
  world.register_template(content.name, [content](kv::World& w, kv::GameObject* parent) {
    kv::GameObject* shot = w.create_object(content.name, parent);
    shot->transform().set_local_scale({content.size, content.size, 1.0f});
    auto* renderer = shot->add_component<kv::SpriteRenderer>();
    renderer->set_sprite(content.sprite);
    renderer->units_per_pixel = 1.0f;
    renderer->sorting_layer = 10;
    auto* box = shot->add_component<kv::BoxCollider>();
    // The box is given in sprite pixels, which works because units_per_pixel is 1. The object's
    // scale enlarges it along with the picture: a 4 by 4 box at size 5 covers 20 by 20 units.
    box->set_size(content.box);
    auto* projectile = shot->add_component<Projectile>();
    projectile->speed = content.speed;
    projectile->acceleration = content.acceleration;
    projectile->damage = content.damage;
    projectile->deleteOnHit = content.deleteOnHit;
    // The players' shots make a soft sound; the bosses' stay silent, as
    // their hits and explosions speak for them.
    projectile->hasAudioSource = true;
    projectile->playerAudio = "sfx_shot";
    projectile->bestPerformance = content.bestPerformance;
    projectile->projectileEffect = content.freeze ? ProjectileEffect::Freeze : ProjectileEffect::Normal;
    projectile->projectileSprites.emplace_back(renderer);
    if (!content.hitSprite.empty()) {
      kv::GameObject* hit = AddAnimation(w, shot, projectile, "Hit", content.hitSprite, content.hitFrames, content.hitLength);
      // The child is an object of its own, so the shot keeps a link to its ProjectileHit
      // component. Without a hit sprite the link is left as the component set it.
      projectile->projectileHit = hit->get_component<ProjectileHit>();
    }
    if (!content.shatterSprite.empty()) {
      kv::GameObject* shatter =
          AddAnimation(w, shot, projectile, "Shatter", content.shatterSprite, content.shatterFrames, content.shatterLength);
      projectile->shatter = shatter->get_component<ProjectileHit>();
    }
    return shot;
  });
}

std::vector<ProjectileContent> LoadProjectileTemplates(kv::World& world, const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  // With the error_code overload a folder that cannot be opened yields an empty range instead of
  // an exception. The loop is then skipped and the test below turns the code into a ContentError.
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
    if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
  if (ec) throw ContentError(dir.string() + ": /: expected a readable folder");
  // Directory iteration has no specified order. Sorting makes the registration order, the returned
  // list and the file blamed for a duplicate name the same on each run.
  std::sort(files.begin(), files.end());
  std::vector<ProjectileContent> loaded;
  for (const auto& path : files) {
    ProjectileContent content = ProjectileContent::Parse(ReadFile(path), path.string());
    // Names are compared with the files loaded before this one, so of two files sharing a name the
    // later in sort order is reported. Templates registered before the throw are not taken back.
    for (const auto& other : loaded)
      if (other.name == content.name) throw ContentError(path.string() + ": /name: expected a name of its own");
    // Has to come before the move below, which leaves `content` without its strings.
    RegisterProjectileTemplate(world, content);
    loaded.push_back(std::move(content));
  }
  return loaded;
}

std::filesystem::path DefaultDataDir() {
  // A variable that is set but empty counts as not set. The returned path holds its own copy of
  // the text, so later changes to the environment do not affect it.
  if (const char* moved = std::getenv("KORVANE_CONTENT"); moved != nullptr && *moved != '\0') return moved;
#ifdef KORVANE_DATA_DIR_DEFAULT
  return KORVANE_DATA_DIR_DEFAULT;
#else
  // A relative path, so it is resolved against the working directory of the running program.
  return "data";
#endif
}

}  // namespace korvane
