/*
 * Turns the JSON files of the bosses folder into definition structs and refuses bad content with a
 * text that names the file, the JSON path and what was expected there. Load drives it: it reads
 * each file, hands it to the matching Parse function and finally calls Validate for names that
 * point from one file into another. Inside, the Read functions walk the JSON through Node, whose
 * getters check type and range and throw ContentError at the first problem. Guard turns that
 * exception into the error text and an empty result, so content errors do not leave the public
 * functions as exceptions.
 */
#include "bosses/BossContent.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

// Thrown inside the readers only; the public functions turn it into the
// error text and return nullopt.
struct ContentError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A JSON value together with its file and path, so that every failure names
// exactly where it happened.
class Node {
 public:
  Node(const json& value, std::string_view file, std::string path)
      : value_(&value), file_(file), path_(std::move(path)) {}

  // Builds the text "file: path: expected what", for example "x.json: /weapons/2: expected a
  // string"; the root, whose path is empty, shows as "/". It does not return, so readers may end
  // on it without a return value.
  [[noreturn]] void Fail(std::string_view what) const {
    throw ContentError(std::string(file_) + ": " + (path_.empty() ? "/" : path_) + ": expected " + std::string(what));
  }
  const json& value() const { return *value_; }
  const std::string& path() const { return path_; }
  // False for a value that is not an object, so the getters with a fallback do not notice a wrong
  // type by themselves; Object, Field or OnlyKeys has to refuse it. A key set to null counts as
  // present and then fails its type check.
  bool Has(std::string_view key) const { return value_->is_object() && value_->contains(key); }

  Node Object() const {
    if (!value_->is_object()) Fail("an object");
    return *this;
  }
  // Also the way to report a rule broken by a value already read: Field(key).Fail(...). If the key
  // is absent and the default broke the rule, Field throws first and reports the key as required.
  Node Field(std::string_view key) const {
    Object();
    auto it = value_->find(key);
    // Borrows the parent's value to carry the path of the missing key, so the message names the
    // key and not the object around it.
    if (it == value_->end()) Node(*value_, file_, path_ + "/" + std::string(key)).Fail("a value (required)");
    return Node(*it, file_, path_ + "/" + std::string(key));
  }
  // Does no check of its own: the caller must have called ArraySize, which refuses anything but an
  // array, and must stay below its result.
  Node Index(std::size_t i) const { return Node((*value_)[i], file_, path_ + "/" + std::to_string(i)); }
  std::size_t ArraySize() const {
    if (!value_->is_array()) Fail("an array");
    return value_->size();
  }

  // No number of a boss (health, speeds, positions in canvas units, times)
  // comes near this; beyond it a value such as 1e308 would play on as
  // infinity or wrap round as an integer.
  static constexpr double kLimit = 1000000;

  float Float() const {
    if (!value_->is_number()) Fail("a number");
    const double v = value_->get<double>();
    // Checked as a double, before the narrowing to float. The negated form also refuses NaN, for
    // which both comparisons are false.
    if (!(v >= -kLimit && v <= kLimit)) Fail("a number from -1000000 to 1000000");
    return static_cast<float>(v);
  }
  // Whole numbers written with a fraction, such as 2.0, are refused too, because the JSON library
  // stores them as floating point.
  int Int() const {
    if (!value_->is_number_integer()) Fail("an integer");
    // A large unsigned value would turn negative in the signed conversion: 18446744073709551615
    // would become -1 and pass the range check. Anything above the limit is therefore replaced by
    // 1000001, which the next test refuses.
    const bool huge = value_->is_number_unsigned() && value_->get<std::uint64_t>() > static_cast<std::uint64_t>(kLimit);
    const std::int64_t v = huge ? static_cast<std::int64_t>(kLimit) + 1 : value_->get<std::int64_t>();
    if (v < -kLimit || v > kLimit) Fail("an integer from -1000000 to 1000000");
    return static_cast<int>(v);
  }
  bool Bool() const {
    if (!value_->is_boolean()) Fail("true or false");
    return value_->get<bool>();
  }
  std::string String() const {
    if (!value_->is_string()) Fail("a string");
    return value_->get<std::string>();
  }
  std::string NonEmptyString() const {
    std::string s = String();
    if (s.empty()) Fail("a non-empty string");
    return s;
  }
  // Checks the shape here and leaves the range to Float, so a coordinate that is too large is
  // reported at its own index, such as /position/1.
  glm::vec2 Vec2() const {
    if (!value_->is_array() || value_->size() != 2 || !(*value_)[0].is_number() || !(*value_)[1].is_number())
      Fail("[x, y]");
    return {Index(0).Float(), Index(1).Float()};
  }
  kv::Color Colour() const {
    auto c = kv::Color::parse_hex(String());
    if (!c) Fail("a colour \"#rrggbb\" or \"#rrggbbaa\"");
    return *c;
  }

  // The getters that take a key fall back only when the key is absent; a value that is present but
  // wrong is still an error.
  float Float(std::string_view key, float fallback) const { return Has(key) ? Field(key).Float() : fallback; }
  // The fallback is tested as well, so a default of 0 or less makes the key required.
  float Positive(std::string_view key, float fallback) const {
    float v = Float(key, fallback);
    if (v <= 0.0f) Field(key).Fail("a number above 0");
    return v;
  }
  float NonNegative(std::string_view key, float fallback) const {
    float v = Float(key, fallback);
    if (v < 0.0f) Field(key).Fail("a number of at least 0");
    return v;
  }
  int Int(std::string_view key, int fallback) const { return Has(key) ? Field(key).Int() : fallback; }
  bool Bool(std::string_view key, bool fallback) const { return Has(key) ? Field(key).Bool() : fallback; }
  std::string String(std::string_view key, std::string fallback) const {
    return Has(key) ? Field(key).String() : fallback;
  }
  glm::vec2 Vec2(std::string_view key, glm::vec2 fallback) const { return Has(key) ? Field(key).Vec2() : fallback; }

  // Refuses keys the reader does not know, so a misspelt field is an error
  // rather than a silent default.
  void OnlyKeys(std::initializer_list<std::string_view> keys) const {
    Object();
    for (auto it = value_->begin(); it != value_->end(); ++it) {
      bool known = false;
      for (auto k : keys) known = known || it.key() == k;
      if (!known) Node(it.value(), file_, path_ + "/" + it.key()).Fail("no such field (unknown key)");
    }
  }

 private:
  // Borrowed, like file_: the JSON document and the file name must outlive each Node made from
  // them. path_ is owned because every step down builds a new one.
  const json* value_;
  std::string_view file_;
  std::string path_;
};

// Catches ContentError alone; other exceptions pass through. On success the error text is left as
// it was, so callers must judge by the returned optional and not by the text.
template <class F>
auto Guard(std::string* error, F&& f) -> std::optional<decltype(f())> {
  try {
    return f();
  } catch (const ContentError& e) {
    if (error != nullptr) *error = e.what();
    return std::nullopt;
  }
}

ProjectileMovement ReadMovement(const Node& n) {
  const std::string s = n.String();
  if (s == "Central") return ProjectileMovement::Central;
  if (s == "Forward") return ProjectileMovement::Forward;
  if (s == "Spiral") return ProjectileMovement::Spiral;
  if (s == "JoinedSpiral") return ProjectileMovement::JoinedSpiral;
  n.Fail("\"Central\", \"Forward\", \"Spiral\" or \"JoinedSpiral\"");
}

// A layer may be a bare sprite name or an object. The short form takes the caller's units and
// leaves position, order and flip at the struct's defaults.
SpriteLayer ReadLayer(const Node& n, float defaultUnits) {
  SpriteLayer layer;
  if (n.value().is_string()) {
    layer.sprite = n.NonEmptyString();
    layer.unitsPerPixel = defaultUnits;
    return layer;
  }
  n.OnlyKeys({"sprite", "position", "unitsPerPixel", "order", "flipX"});
  layer.sprite = n.Field("sprite").NonEmptyString();
  layer.position = n.Vec2("position", {0, 0});
  layer.unitsPerPixel = n.Positive("unitsPerPixel", defaultUnits);
  layer.order = n.Int("order", 0);
  layer.flipX = n.Bool("flipX", false);
  return layer;
}

// A missing key and an empty array both give an empty list; callers that need at least one layer
// check for that themselves.
std::vector<SpriteLayer> ReadLayers(const Node& parent, std::string_view key, float defaultUnits) {
  std::vector<SpriteLayer> out;
  if (!parent.Has(key)) return out;
  Node list = parent.Field(key);
  for (std::size_t i = 0; i < list.ArraySize(); ++i) out.push_back(ReadLayer(list.Index(i), defaultUnits));
  return out;
}

// Passes the fresh struct's own members as fallbacks, so the defaults of an entry are kept in
// ProjectilePosition and not repeated here.
ProjectilePosition ReadPosition(const Node& n) {
  n.OnlyKeys({"isForBothPlayers", "isMirrored", "isInCycle", "isRelative", "isSpecial", "specialAttack",
              "specialSpeed", "position", "isRandom", "randomRange", "randomYCurve"});
  ProjectilePosition p;
  p.isForBothPlayers = n.Bool("isForBothPlayers", p.isForBothPlayers);
  p.isMirrored = n.Bool("isMirrored", p.isMirrored);
  p.isInCycle = n.Bool("isInCycle", p.isInCycle);
  p.isRelative = n.Bool("isRelative", p.isRelative);
  p.isSpecial = n.Bool("isSpecial", p.isSpecial);
  // A name that is given must be a known one even when isSpecial is false, so a typing error shows
  // up before the entry is switched to special.
  if (n.Has("specialAttack")) {
    Node s = n.Field("specialAttack");
    auto attack = ParseSpecialAttack(s.String());
    if (!attack) s.Fail("\"Column\", \"Circle\", \"CrossL\", \"CrossR\", \"Cross\" or \"CrossM\"");
    p.specialAttack = *attack;
  } else if (p.isSpecial) {
    n.Field("specialAttack");  // required for a special entry
  }
  p.specialSpeed = n.Positive("specialSpeed", p.specialSpeed);
  const glm::vec2 xy = n.Vec2("position", {0, 0});
  p.position = {xy.x, xy.y, 0.0f};
  p.isRandom = n.Bool("isRandom", p.isRandom);
  p.randomRange = n.Float("randomRange", p.randomRange);
  // A range of 0 or less is accepted as long as the entry is not random. A random entry that
  // relies on a default of 0 or less is told that randomRange is required.
  if (p.isRandom && p.randomRange <= 0.0f) n.Field("randomRange").Fail("a number above 0 for a random entry");
  p.randomYCurve = n.Float("randomYCurve", p.randomYCurve);
  return p;
}

ShootingSequence ReadSequence(const Node& n) {
  // "repeat" is listed although ReadWeapon reads it, because this check sees the whole sequence
  // object and would refuse the key otherwise.
  n.OnlyKeys({"movement", "speed", "spiralSpeed", "waitTime", "projectiles", "repeat"});
  ShootingSequence s;
  s.projectileMovement = ReadMovement(n.Field("movement"));
  s.speed = n.Float("speed", s.speed);
  // kTemplateSpeed is the one value not above 0 that passes; 0 or -5 is refused. The exact
  // comparison works because the value is taken from the file unchanged and not calculated.
  if (s.speed != ShootingSequence::kTemplateSpeed && s.speed <= 0.0f) n.Field("speed").Fail("a number above 0 or -999");
  s.spiralSpeed = n.Float("spiralSpeed", s.spiralSpeed);
  s.waitTime = n.NonNegative("waitTime", s.waitTime);
  Node list = n.Field("projectiles");
  if (list.ArraySize() == 0) list.Fail("at least one projectile position");
  for (std::size_t i = 0; i < list.ArraySize(); ++i) s.projectiles.push_back(ReadPosition(list.Index(i)));
  return s;
}

// The name comes from the key in weaponDefs, not from a field of the weapon, so "name" inside the
// object is an unknown key.
BossWeaponDef ReadWeapon(const Node& n, std::string name) {
  n.OnlyKeys({"moveBossMiddle", "stopBoss", "projectile", "cycleSpeed", "sequences"});
  BossWeaponDef w;
  w.name = std::move(name);
  w.moveBossMiddle = n.Bool("moveBossMiddle", false);
  w.stopBoss = n.Bool("stopBoss", false);
  // Boss::ApplyVariantMovement tests moveBossMiddle first, so a stopBoss set beside it would have
  // no effect; the pair is refused instead.
  if (w.moveBossMiddle && w.stopBoss) n.Field("stopBoss").Fail("false when moveBossMiddle is set");
  // May stay empty. Validate looks the name up among the projectile templates only when one is
  // given.
  w.projectile = n.String("projectile", "");
  w.cycleSpeed = n.Float("cycleSpeed", w.cycleSpeed);
  Node list = n.Field("sequences");
  if (list.ArraySize() == 0) list.Fail("at least one shooting sequence");
  for (std::size_t i = 0; i < list.ArraySize(); ++i) {
    Node seq = list.Index(i);
    // "repeat" unrolls a sequence n times, which keeps long cycles short in
    // the files; cycling entries still advance between the copies.
    const int repeat = seq.Int("repeat", 1);
    if (repeat < 1) seq.Field("repeat").Fail("an integer of at least 1");
    ShootingSequence s = ReadSequence(seq);
    // Copies the finished sequence, so the file is checked once per entry: an A with repeat 3
    // followed by a B gives A, A, A, B.
    for (int r = 0; r < repeat; ++r) w.shootingSequences.push_back(s);
  }
  return w;
}

// Like a layer, a variant has a short form: a bare weapon name keeps the default timings. Whether
// the weapon exists is checked by the caller, which has the boss's weaponDefs at hand.
BossVariantDef ReadVariant(const Node& n) {
  BossVariantDef v;
  if (n.value().is_string()) {
    v.weapon = n.NonEmptyString();
    return v;
  }
  n.OnlyKeys({"weapon", "preparationTime", "isRandom", "minPreparationTime", "maxPreparationTime"});
  v.weapon = n.Field("weapon").NonEmptyString();
  v.preparationTime = n.NonNegative("preparationTime", v.preparationTime);
  v.isRandom = n.Bool("isRandom", v.isRandom);
  v.minPreparationTime = n.NonNegative("minPreparationTime", v.minPreparationTime);
  v.maxPreparationTime = n.NonNegative("maxPreparationTime", v.maxPreparationTime);
  // Compared after the defaults are filled in. Raising minPreparationTime above the default
  // maximum without giving maxPreparationTime is therefore reported as a missing
  // maxPreparationTime.
  if (v.maxPreparationTime < v.minPreparationTime)
    n.Field("maxPreparationTime").Fail("a number of at least minPreparationTime");
  return v;
}

// The JSON library keeps object members sorted by key, so weaponDefs ends up in the order of the
// names and not in that of the file. Anything that needs a set order has to use the weapons list,
// which is an array.
void ReadWeaponDefs(const Node& n, BossDef& boss) {
  Node defs = n.Field("weaponDefs").Object();
  if (defs.value().empty()) defs.Fail("at least one weapon definition");
  for (auto it = defs.value().begin(); it != defs.value().end(); ++it)
    boss.weaponDefs.push_back(ReadWeapon(defs.Field(it.key()), it.key()));
}

// Declared ahead because ReadBossInto reads companions through it, and it calls ReadBossInto in
// turn. The nesting ends after one level, since a companion may have neither a behaviour nor
// companions.
BossDef ReadBoss(const Node& n, std::string_view file, bool companion, bool randomBoss);

// Shared by full bosses, companions and the base of the random boss. For the random boss it reads
// no body, flash or weapons list; ParseRandomBoss adds the body parts and colour afterwards.
void ReadBossInto(const Node& n, BossDef& b, std::string_view file, bool companion, bool randomBoss) {
  // Holds keys that are read elsewhere too: "position" is taken by the code that reads the
  // companions, and the extra random-boss keys by ParseRandomBoss. A new field has to be added
  // here as well as where it is read, or files that use it are refused.
  std::vector<std::string_view> keys = {"id", "name", "health", "scale", "unitsPerPixel", "body", "flash",
                                        "cracks", "cracksLayer", "fireGroup1", "fireGroup2", "freeze",
                                        "explosion", "explosionFrames", "explosionSpeed", "explosionUnitsPerPixel", "collider", "colliderOffset",
                                        "projectileColor", "projectileTag", "opponentTags", "projectile",
                                        "isRandom", "canRepeat", "keepWeapon", "keepWeaponTime", "movement",
                                        "weaponDefs", "weapons", "behaviour", "companions", "weapon1Companion",
                                        "weapon0Companion", "position"};
  if (randomBoss)
    for (auto k : {"defaultColor", "arms", "shoulders", "bodies"}) keys.push_back(k);
  n.Object();
  for (auto it = n.value().begin(); it != n.value().end(); ++it) {
    bool known = false;
    for (auto k : keys) known = known || it.key() == k;
    if (!known) n.Field(it.key()).Fail("no such field (unknown key)");
  }
  b.file = std::string(file);
  b.id = n.Field("id").Int();
  b.name = n.Field("name").NonEmptyString();
  b.health = n.Positive("health", b.health);
  // Makes health required even when the struct's default is above 0, since Positive would accept
  // that default for a missing key.
  if (!n.Has("health")) n.Field("health");
  b.scale = n.Positive("scale", 1.0f);
  // The boss's own scale for its sprites; each layer below takes it unless the layer gives its
  // own.
  const float units = n.Positive("unitsPerPixel", 10.0f);
  if (!randomBoss) {
    b.body = ReadLayers(n, "body", units);
    if (b.body.empty()) n.Field("body").Fail("at least one sprite");
    b.flash = ReadLayers(n, "flash", units);
  }
  {
    Node cracks = n.Field("cracks");
    const std::size_t count = cracks.ArraySize();
    // Boss::UpdateCracks has one set of thresholds for up to three sprites and another for four,
    // so these are the counts for which each stage has a sprite and each sprite a stage.
    if (count < 3 || count > 4) cracks.Fail("3 or 4 crack sprites");
    for (std::size_t i = 0; i < count; ++i) b.cracks.push_back(cracks.Index(i).NonEmptyString());
  }
  b.cracksLayer = n.Has("cracksLayer") ? ReadLayer(n.Field("cracksLayer"), units) : SpriteLayer{"", {0, 0}, units};
  b.fireGroup1 = ReadLayers(n, "fireGroup1", units);
  b.fireGroup2 = ReadLayers(n, "fireGroup2", units);
  // Boss::FireStage1 lights index 0 or 1 of the first group and FireStage2 the opposite index of
  // the second, so both groups need exactly two entries. A group left out reads as empty and is
  // reported as required.
  if (b.fireGroup1.size() != 2) n.Field("fireGroup1").Fail("two fire overlays");
  if (b.fireGroup2.size() != 2) n.Field("fireGroup2").Fail("two fire overlays");
  if (n.Has("freeze")) b.freeze = ReadLayer(n.Field("freeze"), units);
  b.explosion = n.String("explosion", "boss_explosion");
  b.explosionFrames = n.Int("explosionFrames", b.explosionFrames);
  if (b.explosionFrames < 6) n.Field("explosionFrames").Fail("at least 6 frames (the boss vanishes at the sixth)");
  b.explosionSpeed = n.Positive("explosionSpeed", b.explosionSpeed);
  b.explosionUnitsPerPixel = n.Positive("explosionUnitsPerPixel", b.explosionUnitsPerPixel);
  b.colliderSize = n.Vec2("collider", b.colliderSize);
  if (b.colliderSize.x <= 0 || b.colliderSize.y <= 0) n.Field("collider").Fail("a size above 0");
  b.colliderOffset = n.Vec2("colliderOffset", {0, 0});
  if (n.Has("projectileColor")) b.projectileColor = n.Field("projectileColor").Colour();
  b.projectileTag = n.String("projectileTag", b.projectileTag);
  // The four default tags stand in for a missing key only; an empty array is kept and gives the
  // boss no opponent tags.
  if (n.Has("opponentTags")) {
    Node tags = n.Field("opponentTags");
    for (std::size_t i = 0; i < tags.ArraySize(); ++i) b.opponentTags.push_back(tags.Index(i).NonEmptyString());
  } else {
    b.opponentTags = {"Projectile_Player_R", "Projectile_Player_B", "Projectile_Player", "Forced"};
  }
  b.projectile = n.String("projectile", "Boss Projectile");
  b.isRandom = n.Bool("isRandom", false);
  b.canRepeat = n.Bool("canRepeat", true);
  b.keepWeapon = n.Bool("keepWeapon", false);
  b.keepWeaponTime = n.NonNegative("keepWeaponTime", 3.0f);
  // The fallbacks in this block apply when a movement object is present; without one, the struct's
  // own defaults stay.
  if (n.Has("movement")) {
    Node m = n.Field("movement");
    m.OnlyKeys({"speedMultiplier", "acceleration", "newPositionLow", "newPositionHigh"});
    b.movement.speedMultiplier = m.NonNegative("speedMultiplier", 1.0f);
    b.movement.acceleration = m.Positive("acceleration", 2.0f);
    b.movement.newPositionLow = m.Positive("newPositionLow", 0.5f);
    b.movement.newPositionHigh = m.Positive("newPositionHigh", 1.0f);
    // A newPositionLow of 1.5 on its own fails here, because newPositionHigh then stays at 1.0;
    // the message asks for the missing newPositionHigh.
    if (b.movement.newPositionHigh < b.movement.newPositionLow)
      m.Field("newPositionHigh").Fail("a number of at least newPositionLow");
  }
  // Has to run before the weapons list and the companion attacks are read, because both look their
  // names up in b.weaponDefs.
  ReadWeaponDefs(n, b);
  if (!randomBoss) {
    Node list = n.Field("weapons");
    if (list.ArraySize() == 0) list.Fail("at least one weapon variant");
    for (std::size_t i = 0; i < list.ArraySize(); ++i) {
      BossVariantDef v = ReadVariant(list.Index(i));
      // Fails at the list entry, so the message gives the position of the unknown name, such as
      // /weapons/1. The same weapon may be listed more than once.
      if (b.FindWeapon(v.weapon) == nullptr) list.Index(i).Fail("the name of a weapon in weaponDefs");
      b.weapons.push_back(std::move(v));
    }
  }
  b.behaviour = n.String("behaviour", "");
  if (!b.behaviour.empty() && b.behaviour != "Boss9") n.Field("behaviour").Fail("\"Boss9\" or nothing");
  if (companion && !b.behaviour.empty()) n.Field("behaviour").Fail("no behaviour on a companion");
  if (b.behaviour == "Boss9") {
    Node list = n.Field("companions");
    if (list.ArraySize() != 2) list.Fail("exactly two companions");
    for (std::size_t i = 0; i < 2; ++i) {
      Node c = list.Index(i);
      CompanionDef def;
      def.boss = std::make_shared<BossDef>(ReadBoss(c, file, true, false));
      // A file being loaded has no key yet at this point, so Load writes these keys again once it
      // knows the file name.
      def.boss->key = b.key + "_companion" + std::to_string(i + 1);
      // Read from the companion's JSON and kept in CompanionDef, because ReadBoss accepts the key
      // but does not store it.
      def.position = c.Vec2("position", {0, 0});
      b.companions.push_back(std::move(def));
    }
    // Both attacks are required with this behaviour and must name weapons of the main boss, not of
    // the companion.
    for (auto key : {"weapon1Companion", "weapon0Companion"}) {
      BossVariantDef v = ReadVariant(n.Field(key));
      if (b.FindWeapon(v.weapon) == nullptr) n.Field(key).Fail("the name of a weapon in weaponDefs");
      (std::string_view(key) == "weapon1Companion" ? b.weapon1Companion : b.weapon0Companion) = v;
    }
  } else if (n.Has("companions")) {
    n.Field("companions").Fail("no companions without the \"Boss9\" behaviour");
  }
}

BossDef ReadBoss(const Node& n, std::string_view file, bool companion, bool randomBoss) {
  BossDef b;
  ReadBossInto(n, b, file, companion, randomBoss);
  return b;
}

BodyPartDef ReadPart(const Node& n, BodyPart kind, float units) {
  n.OnlyKeys({"name", "sprites", "flashes"});
  BodyPartDef p;
  p.bodypart = kind;
  p.name = n.Field("name").NonEmptyString();
  p.sprites = ReadLayers(n, "sprites", units);
  if (p.sprites.empty()) n.Field("sprites").Fail("at least one sprite");
  p.flashes = ReadLayers(n, "flashes", units);
  return p;
}

// Turns the JSON library's exceptions into ContentError, because Guard would let them through.
// There is no Node yet, so the message is built by hand in the same form, with "/" as its path.
json ReadFile(const std::filesystem::path& path, std::string_view shown) {
  std::ifstream in(path);
  if (!in) throw ContentError(std::string(shown) + ": /: expected a readable file");
  try {
    return json::parse(in);
  } catch (const json::exception& e) {  // NOTE: also a number too large to hold.
    throw ContentError(std::string(shown) + ": /: expected valid JSON (" + e.what() + ")");
  }
}

}  // namespace

// Exact and case-sensitive. The result points into weaponDefs and becomes invalid when that vector
// grows or its boss is destroyed.
const BossWeaponDef* BossDef::FindWeapon(std::string_view weaponName) const {
  for (const auto& w : weaponDefs)
    if (w.name == weaponName) return &w;
  return nullptr;
}

// The key is the file name without its extension. Companions are held inside their main boss and
// are not entries of this map, so they are not found here.
const BossDef* BossContent::FindBoss(std::string_view key) const {
  auto it = bosses.find(key);
  return it == bosses.end() ? nullptr : &it->second;
}

// Checks one boss on its own: whether its projectile templates exist is left to Validate, and its
// key to Load.
std::optional<BossDef> BossContent::ParseBoss(const json& j, std::string_view file, std::string* error) {
  return Guard(error, [&] { return ReadBoss(Node(j, file, ""), file, false, false); });
}

std::optional<RandomBossDef> BossContent::ParseRandomBoss(const json& j, std::string_view file, std::string* error) {
  return Guard(error, [&] {
    Node n(j, file, "");
    RandomBossDef r;
    ReadBossInto(n, r.base, file, false, true);
    r.defaultColor = n.Field("defaultColor").Colour();
    // Read a second time because ReadBossInto does not hand its value back; the default of 10 must
    // stay the same in both places, or parts and overlays would be scaled differently.
    const float units = n.Positive("unitsPerPixel", 10.0f);
    const std::pair<const char*, BodyPart> kinds[] = {
        {"arms", BodyPart::Arm}, {"shoulders", BodyPart::Shoulder}, {"bodies", BodyPart::Body}};
    for (const auto& [key, kind] : kinds) {
      Node list = n.Field(key);
      if (list.ArraySize() < 3) list.Fail("at least three alternatives");
      auto& out = kind == BodyPart::Arm ? r.arms : kind == BodyPart::Shoulder ? r.shoulders : r.bodies;
      for (std::size_t i = 0; i < list.ArraySize(); ++i) out.push_back(ReadPart(list.Index(i), kind, units));
    }
    if (r.base.weaponDefs.size() < 8) n.Field("weaponDefs").Fail("a set of at least eight weapons");
    return r;
  });
}

// The four attacks named in the loop are all required. Each is stored under its prefixed name, so
// the entry for Column is found as "SpecialAttack Column".
std::optional<std::map<std::string, SpecialAttackDef, std::less<>>> BossContent::ParseSpecialAttacks(
    const json& j, std::string_view file, std::string* error) {
  return Guard(error, [&] {
    std::map<std::string, SpecialAttackDef, std::less<>> out;
    Node root = Node(j, file, "").Object();
    for (const char* key : {"Column", "Circle", "CrossL", "CrossM"}) {
      Node n = root.Field(key);
      n.OnlyKeys({"warning", "warningSize", "collider", "colliderOffset", "explosionDelay", "explosion",
                  "explosionFrames", "explosionSpeed", "explosionUnitsPerPixel", "groups", "sound", "animation"});
      SpecialAttackDef d;
      d.name = std::string("SpecialAttack ") + key;
      d.warning = ReadLayers(n, "warning", 10.0f);
      if (d.warning.empty()) n.Field("warning").Fail("at least one warning sprite");
      d.warningSize = n.Vec2("warningSize", {0, 0});
      d.colliderSize = n.Field("collider").Vec2();
      if (d.colliderSize.x <= 0 || d.colliderSize.y <= 0) n.Field("collider").Fail("a size above 0");
      d.colliderOffset = n.Vec2("colliderOffset", {0, 0});
      d.explosionDelay = n.NonNegative("explosionDelay", d.explosionDelay);
      d.explosion = n.Field("explosion").NonEmptyString();
      d.explosionFrames = n.Int("explosionFrames", d.explosionFrames);
      if (d.explosionFrames < 1) n.Field("explosionFrames").Fail("at least 1 frame");
      d.explosionSpeed = n.Positive("explosionSpeed", d.explosionSpeed);
      d.explosionUnitsPerPixel = n.Positive("explosionUnitsPerPixel", d.explosionUnitsPerPixel);
      Node groups = n.Field("groups");
      if (groups.ArraySize() == 0) groups.Fail("at least one explosion group");
      for (std::size_t g = 0; g < groups.ArraySize(); ++g) {
        Node group = groups.Index(g);
        if (group.ArraySize() == 0) group.Fail("at least one explosion position");
        std::vector<glm::vec2> positions;
        for (std::size_t i = 0; i < group.ArraySize(); ++i) positions.push_back(group.Index(i).Vec2());
        d.groups.push_back(std::move(positions));
      }
      d.sound = n.String("sound", "");
      Node anim = n.Field("animation");
      std::string clipError;
      // The clip parser reports through its own string instead of throwing, so its text is wrapped
      // in a ContentError together with the path of the animation.
      auto clip = kv::AnimationClip::parse(anim.value(), file, &clipError);
      if (!clip) throw ContentError(clipError + " (in " + anim.path() + ")");
      bool explodes = false, deletes = false;
      for (const auto& e : clip->events) {
        explodes = explodes || e.operation == "Explode";
        deletes = deletes || e.operation == "Delete";
      }
      // Both events must occur somewhere in the clip; their times and order are not compared.
      // Without an events list, Field reports that key as required.
      if (!explodes || !deletes) anim.Field("events").Fail("an \"Explode\" and a \"Delete\" event");
      d.animation = std::move(*clip);
      out.emplace(d.name, std::move(d));
    }
    return out;
  });
}

std::optional<std::map<std::string, BossProjectileDef, std::less<>>> BossContent::ParseProjectiles(
    const json& j, std::string_view file, std::string* error) {
  return Guard(error, [&] {
    std::map<std::string, BossProjectileDef, std::less<>> out;
    // Object() refuses anything but an object before the loop below walks j directly and takes
    // each key as a template name.
    Node root = Node(j, file, "").Object();
    for (auto it = j.begin(); it != j.end(); ++it) {
      Node n = root.Field(it.key());
      n.OnlyKeys({"sprite", "scale", "collider", "speed", "damage", "deleteOnHit", "bestPerformance",
                  "bestPerformanceTemplate", "hitFrames", "hitFrameCount", "shatterFrames", "shatterFrameCount",
                  "animationLength"});
      BossProjectileDef d;
      d.name = it.key();
      d.sprite = n.Field("sprite").NonEmptyString();
      d.scale = n.Positive("scale", d.scale);
      d.colliderSize = n.Field("collider").Vec2();
      if (d.colliderSize.x <= 0 || d.colliderSize.y <= 0) n.Field("collider").Fail("a size above 0");
      d.speed = n.Positive("speed", d.speed);
      d.damage = n.Positive("damage", d.damage);
      d.deleteOnHit = n.Bool("deleteOnHit", d.deleteOnHit);
      d.bestPerformance = n.Bool("bestPerformance", false);
      d.bestPerformanceTemplate = n.String("bestPerformanceTemplate", "");
      d.hitFrames = n.String("hitFrames", "");
      d.shatterFrames = n.String("shatterFrames", "");
      d.hitFrameCount = n.Int("hitFrameCount", d.hitFrameCount);
      d.shatterFrameCount = n.Int("shatterFrameCount", d.shatterFrameCount);
      if (d.hitFrameCount < 1) n.Field("hitFrameCount").Fail("at least 1 frame");
      if (d.shatterFrameCount < 1) n.Field("shatterFrameCount").Fail("at least 1 frame");
      d.animationLength = n.Positive("animationLength", d.animationLength);
      // The frames are looked at only when deleteOnHit is false; a shot that is deleted on its hit
      // may leave hitFrames empty.
      if (!d.deleteOnHit && d.hitFrames.empty())
        n.Field("deleteOnHit").Fail("true when there is no hit animation (a dead shot would stand)");
      out.emplace(d.name, std::move(d));
    }
    // Waits for a second pass because a template may name one that comes later: while "A" is being
    // read, its alternative "B" is not in the map yet.
    for (const auto& [name, d] : out)
      if (!d.bestPerformanceTemplate.empty() && out.find(d.bestPerformanceTemplate) == out.end())
        root.Field(name).Field("bestPerformanceTemplate").Fail("the name of a projectile template in this file");
    return out;
  });
}

// Checks the shape of the roster and requires a boss name in each entry. Load reads this file
// before the boss files, so looking the names up has to wait for Validate.
std::optional<RosterDef> BossContent::ParseRoster(const json& j, std::string_view file, std::string* error) {
  return Guard(error, [&] {
    Node root = Node(j, file, "");
    root.OnlyKeys({"campaign", "daily", "random"});
    // One reader for all three sections, so the random entry follows the same rules as a campaign
    // level or a daily boss, including rewards of at least 0.
    auto entry = [](const Node& n) {
      n.OnlyKeys({"boss", "doubleBoss", "upgradesAvailable", "ticketReward", "ticketRewardHard"});
      RosterEntryDef e;
      e.boss = n.Field("boss").NonEmptyString();
      e.doubleBoss = n.Bool("doubleBoss", false);
      if (n.Has("upgradesAvailable")) {
        Node list = n.Field("upgradesAvailable");
        for (std::size_t i = 0; i < list.ArraySize(); ++i) {
          auto t = ParseUpgradeType(list.Index(i).String());
          if (!t) list.Index(i).Fail("\"Size\", \"Speed\", \"Life\", \"Weapon\" or \"InactiveShots\"");
          e.upgradesAvailable.push_back(*t);
        }
      }
      e.ticketReward = n.Int("ticketReward", e.ticketReward);
      e.ticketRewardHard = n.Int("ticketRewardHard", e.ticketRewardHard);
      if (e.ticketReward < 0) n.Field("ticketReward").Fail("an integer of at least 0");
      if (e.ticketRewardHard < 0) n.Field("ticketRewardHard").Fail("an integer of at least 0");
      return e;
    };
    RosterDef r;
    Node campaign = root.Field("campaign");
    if (campaign.ArraySize() == 0) campaign.Fail("at least one level");
    for (std::size_t i = 0; i < campaign.ArraySize(); ++i) r.campaign.push_back(entry(campaign.Index(i)));
    Node daily = root.Field("daily");
    if (daily.ArraySize() == 0) daily.Fail("at least one daily boss");
    for (std::size_t i = 0; i < daily.ArraySize(); ++i) r.daily.push_back(entry(daily.Index(i)));
    r.random = entry(root.Field("random"));
    return r;
  });
}

// Checks what no single file can show, so all parts must be loaded first. It stops at the first
// problem, and error may be null when just the answer matters.
bool BossContent::Validate(std::string* error) const {
  auto fail = [&](const std::string& text) {
    if (error != nullptr) *error = text;
    return false;
  };
  auto checkEntries = [&](const std::vector<RosterEntryDef>& list, const char* key) -> bool {
    for (std::size_t i = 0; i < list.size(); ++i)
      if (FindBoss(list[i].boss) == nullptr)
        return fail("bosses/roster.json: /" + std::string(key) + "/" + std::to_string(i) +
                    "/boss: expected the name of a boss file (no boss \"" + list[i].boss + "\")");
    return true;
  };
  // Has to come before the ids are collected, because the loop below uses the result of FindBoss
  // without a null test.
  if (!checkEntries(roster.campaign, "campaign") || !checkEntries(roster.daily, "daily")) return false;
  std::set<int> dailyIds;
  for (const auto& e : roster.daily) dailyIds.insert(FindBoss(e.boss)->id);
  // The set drops duplicates, so a smaller size means a repeated id: ids 4, 5, 4 leave two in the
  // set against three entries. Listing one boss twice fails in the same way.
  if (dailyIds.size() != roster.daily.size()) return fail("bosses/roster.json: /daily: expected distinct boss ids");

  auto checkProjectiles = [&](const BossDef& b) -> bool {
    if (projectiles.find(b.projectile) == projectiles.end())
      return fail(b.file + ": /projectile: expected the name of a template in bosses/projectiles.json");
    for (const auto& w : b.weaponDefs)
      if (!w.projectile.empty() && projectiles.find(w.projectile) == projectiles.end())
        return fail(b.file + ": /weaponDefs/" + w.name +
                    "/projectile: expected the name of a template in bosses/projectiles.json");
    return true;
  };
  for (const auto& [key, b] : bosses) {
    if (!checkProjectiles(b)) return false;
    // Companions are visited through their main boss because they have no entry of their own in
    // bosses.
    for (const auto& c : b.companions)
      if (!checkProjectiles(*c.boss)) return false;
  }
  return checkProjectiles(random.base);
}

// Gives either complete, cross-checked content or nothing; a single bad file ends the load. The
// Parse functions each have a Guard of their own, so their failure arrives here as text in e, and
// rethrow passes it on to the outer Guard.
std::optional<BossContent> BossContent::Load(const std::filesystem::path& dataDir, std::string* error) {
  namespace fs = std::filesystem;
  const fs::path root = dataDir / "bosses";
  auto result = Guard(error, [&]() -> std::optional<BossContent> {
    BossContent c;
    std::string e;
    auto rethrow = [&] { throw ContentError(e); };
    {
      // The braces let each JSON document go before the next file is read.
      json j = ReadFile(root / "roster.json", (root / "roster.json").string());
      auto r = ParseRoster(j, (root / "roster.json").string(), &e);
      if (!r) rethrow();
      c.roster = std::move(*r);
    }
    {
      json j = ReadFile(root / "projectiles.json", (root / "projectiles.json").string());
      auto p = ParseProjectiles(j, (root / "projectiles.json").string(), &e);
      if (!p) rethrow();
      c.projectiles = std::move(*p);
    }
    {
      json j = ReadFile(root / "special_attacks.json", (root / "special_attacks.json").string());
      auto s = ParseSpecialAttacks(j, (root / "special_attacks.json").string(), &e);
      if (!s) rethrow();
      c.specialAttacks = std::move(*s);
    }
    for (const char* folder : {"campaign", "daily"}) {
      std::vector<fs::path> files;
      std::error_code ec;
      for (const auto& entry : fs::directory_iterator(root / folder, ec))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
      // A missing folder sets ec and gives an empty loop instead of an exception, so it is tested
      // after the loop. A folder without any .json file is no error at this step.
      if (ec) throw ContentError((root / folder).string() + ": /: expected a folder of boss files");
      // The file system lists a folder in no fixed order; sorting makes the same bad file the
      // first to be reported on each run.
      std::sort(files.begin(), files.end());
      for (const auto& path : files) {
        const std::string shown = path.string();
        json j = ReadFile(path, shown);
        auto b = ParseBoss(j, shown, &e);
        if (!b) rethrow();
        // The file name gives the key that the roster refers to: a file boss1.json is listed there
        // as "boss1".
        b->key = path.stem().string();
        for (std::size_t i = 0; i < b->companions.size(); ++i)
          b->companions[i].boss->key = b->key + "_companion" + std::to_string(i + 1);
        // Copied out first, because the message below still needs the name after *b may have been
        // moved from.
        const std::string key = b->key;
        // Both folders fill the same map, so campaign/x.json and daily/x.json collide even though
        // their paths differ.
        if (!c.bosses.emplace(key, std::move(*b)).second)
          throw ContentError(shown + ": /: expected a file name of its own (\"" + key + "\" is used twice)");
      }
    }
    {
      json j = ReadFile(root / "random.json", (root / "random.json").string());
      auto r = ParseRandomBoss(j, (root / "random.json").string(), &e);
      if (!r) rethrow();
      // A fixed key, because the random boss is kept in its own member and not in the bosses map.
      r->base.key = "random";
      c.random = std::move(*r);
    }
    if (!c.Validate(&e)) rethrow();
    return c;
  });
  // The lambda itself returns an optional and Guard wraps it in another, hence the two tests and
  // the double dereference. On failure Guard has already filled in the error text.
  if (!result || !*result) return std::nullopt;
  return std::move(**result);
}
