#include "scenes/match_content.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/box_collider.h"
#include "engine/game_object.h"
#include "engine/sprite_renderer.h"
#include "engine/world.h"
#include "weapons/Projectile.h"
#include "weapons/ProjectileHit.h"

namespace korvane {

namespace {

using nlohmann::json;

// The ranges of the content's numbers: arena lengths in canvas units (the
// canvas is 1080 x 1920), speeds in units per second, times in seconds.
constexpr float kMaxLength = 10000.0f;
constexpr float kMaxSpeed = 100000.0f;
constexpr float kMaxRate = 1000.0f;
constexpr float kMaxSeconds = 600.0f;
constexpr float kMaxFactor = 100.0f;
constexpr float kMaxDamage = 1000000.0f;
constexpr int kMaxId = 1000;
constexpr int kMaxLives = 99;
constexpr int kMaxFrames = 64;

// Reads fields of one object, naming the JSON path of whatever is wrong.
class Reader {
 public:
  Reader(const json& node, std::string file, std::string path)
      : node_(node), file_(std::move(file)), path_(std::move(path)) {
    if (!node_.is_object()) Fail(path_, "an object");
  }

  [[noreturn]] void Fail(const std::string& path, const std::string& what) const {
    throw ContentError(file_ + ": " + (path.empty() ? "/" : path) + ": expected " + what);
  }

  Reader Object(const std::string& key) const {
    const json& child = Require(key);
    return Reader(child, file_, At(key));
  }
  bool Has(const std::string& key) const { return node_.contains(key); }

  // Every number has a range: a value such as 1e308 is a mistake that
  // would otherwise play on as infinity.
  float Number(const std::string& key, float fallback, float min, float max, bool required = false) const {
    if (!node_.contains(key)) {
      if (required) Fail(At(key), "a number");
      return fallback;
    }
    const json& v = node_.at(key);
    if (!v.is_number()) Fail(At(key), "a number");
    const double n = v.get<double>();
    if (!(n >= min && n <= max)) Fail(At(key), "a number from " + Shown(min) + " to " + Shown(max));
    return static_cast<float>(n);
  }
  float Positive(const std::string& key, float fallback, float max, bool required = false) const {
    if (!node_.contains(key) && !required) return fallback;
    const json& v = node_.contains(key) ? node_.at(key) : node_;
    if (!node_.contains(key) || !v.is_number()) Fail(At(key), "a number");
    const double n = v.get<double>();
    if (!(n > 0)) Fail(At(key), "a number above 0");
    if (!(n <= max)) Fail(At(key), "a number above 0 and at most " + Shown(max));
    return static_cast<float>(n);
  }
  int Integer(const std::string& key, int fallback, int min, int max) const {
    if (!node_.contains(key)) return fallback;
    const json& v = node_.at(key);
    if (!v.is_number_integer()) Fail(At(key), "an integer");
    const std::int64_t n = v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(max)
                               ? std::int64_t{max} + 1
                               : v.get<std::int64_t>();
    if (n < min || n > max) Fail(At(key), "an integer from " + std::to_string(min) + " to " + std::to_string(max));
    return static_cast<int>(n);
  }
  bool Bool(const std::string& key, bool fallback) const {
    if (!node_.contains(key)) return fallback;
    const json& v = node_.at(key);
    if (!v.is_boolean()) Fail(At(key), "true or false");
    return v.get<bool>();
  }
  std::string String(const std::string& key, bool required, std::string fallback = {}) const {
    if (!node_.contains(key)) {
      if (required) Fail(At(key), "a text");
      return fallback;
    }
    const json& v = node_.at(key);
    if (!v.is_string() || (required && v.get<std::string>().empty())) Fail(At(key), "a text");
    return v.get<std::string>();
  }
  kv::Color Color(const std::string& key, kv::Color fallback) const {
    if (!node_.contains(key)) return fallback;
    const json& v = node_.at(key);
    if (v.is_string()) {
      if (auto c = kv::Color::parse_hex(v.get<std::string>())) return *c;
    }
    Fail(At(key), "a colour \"#rrggbb\" or \"#rrggbbaa\"");
  }
  glm::vec2 Vec2(const std::string& key, glm::vec2 fallback, float max) const {
    if (!node_.contains(key)) return fallback;
    const json& v = node_.at(key);
    auto in_range = [&](const json& n) { return n.is_number() && n.get<double>() > 0 && n.get<double>() <= max; };
    if (!v.is_array() || v.size() != 2 || !in_range(v[0]) || !in_range(v[1]))
      Fail(At(key), "two numbers above 0 and at most " + Shown(max));
    return {v[0].get<float>(), v[1].get<float>()};
  }
  // Keys the code does not read are mistakes (a misspelt field).
  void Only(std::initializer_list<const char*> keys) const {
    for (const auto& item : node_.items()) {
      const std::string& key = item.key();
      if (std::none_of(keys.begin(), keys.end(), [&](const char* k) { return key == k; }))
        throw ContentError(file_ + ": " + At(key) + ": unknown key");
    }
  }

 private:
  const json& Require(const std::string& key) const {
    if (!node_.contains(key)) Fail(At(key), "an object");
    return node_.at(key);
  }
  std::string At(const std::string& key) const { return path_ + "/" + key; }
  static std::string Shown(float limit) {
    std::ostringstream text;
    text << limit;
    return text.str();
  }

  const json& node_;
  std::string file_;
  std::string path_;
};

json ParseFile(const std::string& text, const std::string& file) {
  try {
    return json::parse(text);
  } catch (const json::exception& e) {
    // Syntax errors and numbers too large to hold (out_of_range) alike.
    throw ContentError(file + ": /: expected JSON (" + e.what() + ")");
  }
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ContentError(path.string() + ": /: expected a readable file");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

ShipContent ReadShip(const Reader& r) {
  r.Only({"sprite", "speed", "acceleration", "deceleration", "box", "spawn_offset", "shot_color", "life_sprite",
          "life_shadow_color", "life_background_color"});
  ShipContent ship;
  ship.sprite = r.String("sprite", true);
  ship.speed = r.Positive("speed", ship.speed, kMaxSpeed);
  ship.acceleration = r.Positive("acceleration", ship.acceleration, kMaxRate);
  ship.deceleration = r.Positive("deceleration", ship.deceleration, kMaxRate);
  ship.box = r.Vec2("box", ship.box, kMaxLength);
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
  c.startLives = r.Integer("start_lives", c.startLives, 1, kMaxLives);
  return c;
}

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
  const std::string effect = r.String("effect", false, "Normal");
  if (effect != "Normal" && effect != "Freeze") r.Fail("/effect", "\"Normal\" or \"Freeze\"");
  p.freeze = effect == "Freeze";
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

kv::GameObject* AddAnimation(kv::World& world, kv::GameObject* shot, Projectile* projectile, const char* name,
                             const std::string& sprite, int frames, float length) {
  // NOTE: the child stands at scale 6 with its pixels a sixth of a unit, so
  // that the (6.66, 6) a boss shot gives it keeps the animation the size
  // of the shot.
  return ProjectileHit::AddTo(world, shot, projectile, name, {sprite, frames, length, 1.0f / 6.0f, 6.0f, 12});
}

}  // namespace

void RegisterProjectileTemplate(kv::World& world, const ProjectileContent& content) {
  world.register_template(content.name, [content](kv::World& w, kv::GameObject* parent) {
    kv::GameObject* shot = w.create_object(content.name, parent);
    shot->transform().set_local_scale({content.size, content.size, 1.0f});
    auto* renderer = shot->add_component<kv::SpriteRenderer>();
    renderer->set_sprite(content.sprite);
    renderer->units_per_pixel = 1.0f;
    renderer->sorting_layer = 10;
    auto* box = shot->add_component<kv::BoxCollider>();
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
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
    if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
  if (ec) throw ContentError(dir.string() + ": /: expected a readable folder");
  std::sort(files.begin(), files.end());
  std::vector<ProjectileContent> loaded;
  for (const auto& path : files) {
    ProjectileContent content = ProjectileContent::Parse(ReadFile(path), path.string());
    for (const auto& other : loaded)
      if (other.name == content.name) throw ContentError(path.string() + ": /name: expected a name of its own");
    RegisterProjectileTemplate(world, content);
    loaded.push_back(std::move(content));
  }
  return loaded;
}

std::filesystem::path DefaultDataDir() {
  if (const char* moved = std::getenv("KORVANE_CONTENT"); moved != nullptr && *moved != '\0') return moved;
#ifdef KORVANE_DATA_DIR_DEFAULT
  return KORVANE_DATA_DIR_DEFAULT;
#else
  return "data";
#endif
}

}  // namespace korvane
