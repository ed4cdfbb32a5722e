/*
 * Turns the JSON text of the weapon list into a WeaponsContent and checks it on the way. Load
 * reads the file and hands its text to Parse, which goes through the list, has ReadWeapon read
 * each entry and checks the rules that span entries, such as unique ids. ReadWeapon reads the
 * class first, because the class decides which keys are allowed and which defaults apply. The path
 * handed down with each entry lets an error point at the exact place in the file.
 */
#include "scenes/weapon_content.h"

#include <array>
#include <set>
#include <utility>

#include "scenes/content_reader.h"

namespace korvane {

namespace {

using namespace content;

constexpr int kMaxLevel = 8;
// Bounds the scatter's shot count and is also the limit passed for the offset lists.
constexpr std::size_t kMaxShots = 16;

// Read both ways: name to class in ReadWeapon, class to name in ToString. The size must match the
// rows, as a spare slot would hold a null name that ReadWeapon would compare with a string. A new
// class also needs its keys in the switch and its name in the error text below.
constexpr std::array<std::pair<WeaponClass, const char*>, 9> kClasses = {{
    {WeaponClass::Default, "Default"},
    {WeaponClass::RapidShots, "RapidShots"},
    {WeaponClass::ScatterShots, "ScatterShots"},
    {WeaponClass::DoubleShots, "DoubleShots"},
    {WeaponClass::ChargedShot, "ChargedShot"},
    {WeaponClass::BarrierMaker, "BarrierMaker"},
    {WeaponClass::DiscLauncher, "DiscLauncher"},
    {WeaponClass::BallBouncer, "BallBouncer"},
    {WeaponClass::Laser, "Laser"},
}};

WeaponChoiceContent ReadWeapon(const json& node, const std::string& file, const std::string& path) {
  const Reader r(node, file, path);
  WeaponChoiceContent w;
  const std::string kind = r.String("class", true);
  // The kind starts out as Default, so without this flag a misspelt class would pass as the plain
  // gun.
  bool known = false;
  for (const auto& [k, name] : kClasses)
    if (kind == name) w.kind = k, known = true;
  if (!known) r.Fail(path + "/class", "one of Default, RapidShots, ScatterShots, DoubleShots, ChargedShot, "
                                      "BarrierMaker, DiscLauncher, BallBouncer, Laser");
  // Each class reads its own pattern; a field of another class is a mistake.
  std::vector<const char*> keys = {"id", "name", "class", "order", "speed", "icon", "unlock_achievement",
                                   "unlock_requirement", "spaceship_id", "requirement_message", "dps"};
  auto allow = [&](std::initializer_list<const char*> more) { keys.insert(keys.end(), more); };
  // The plain gun may not give these two keys, so writing one there is reported as an unknown key.
  if (w.kind != WeaponClass::Default) allow({"reload_time", "projectile"});
  switch (w.kind) {
    case WeaponClass::Default: break;
    case WeaponClass::RapidShots: allow({"offsets", "burst_gap", "speed_factor", "damage"}); break;
    case WeaponClass::ScatterShots: allow({"shots", "burst_gap", "spread", "speed_factor", "damage"}); break;
    case WeaponClass::DoubleShots: allow({"offsets"}); break;
    case WeaponClass::ChargedShot: allow({"speed_factor", "scale_factor", "damage", "glow_scale"}); break;
    case WeaponClass::BarrierMaker: allow({"offsets", "side_offsets", "barrier_distance", "barrier_time"}); break;
    case WeaponClass::DiscLauncher: allow({"homing"}); break;
    case WeaponClass::BallBouncer:
    case WeaponClass::Laser: allow({"glow_scale"}); break;
  }
  // Runs before the values are read. Once it has passed, a key of another class cannot be present,
  // so the code below can ask for every field whatever the class and get the default for those
  // that do not apply.
  for (const auto& item : node.items())
    if (std::none_of(keys.begin(), keys.end(), [&](const char* k) { return item.key() == k; }))
      throw ContentError(file + ": " + path + "/" + item.key() + ": unknown key");

  // The fallback of -1 lies outside the allowed range, so it can only mean that the key is
  // missing.
  w.id = r.Integer("id", -1, 1, kMaxId);
  if (w.id < 0) r.Fail(path + "/id", "an integer from 1 to " + std::to_string(kMaxId));
  w.name = r.String("name", true);
  // Falls back to the id, which must therefore be read first: weapon 7 without an order sorts as
  // 7.
  w.order = r.Integer("order", w.id, 0, kMaxId);
  w.speed = r.Integer("speed", w.speed, 0, kMaxLevel);
  w.icon = r.String("icon", true);
  w.unlockAchievement = r.String("unlock_achievement", false);
  w.unlockRequirement = r.Integer("unlock_requirement", w.unlockRequirement, 0, 1000000);
  w.spaceshipID = r.Integer("spaceship_id", w.spaceshipID, 0, kMaxId);
  w.requirementMessage = r.String("requirement_message", false, w.requirementMessage);
  if (w.kind != WeaponClass::Default) {
    w.reloadTime = r.Positive("reload_time", w.reloadTime, kMaxSeconds, true);
    w.projectile = r.String("projectile", true);
  }
  // A list in the file replaces the class's default as a whole; the two are not merged.
  auto list = [&](const char* key, std::vector<float>& out, std::vector<float> fallback) {
    out = r.Has(key) ? Numbers(node.at(key), file, path + "/" + key, -kMaxLength, kMaxLength, kMaxShots)
                     : std::move(fallback);
  };
  // Sets the defaults that differ by class. This must come before the reads below, which use the
  // current values as their fallbacks: without a damage key, rapid shots get 0.7, scatter shots
  // 0.75 and the charged shot 2.45. Classes not named here keep the defaults of the struct.
  switch (w.kind) {
    case WeaponClass::RapidShots:
      list("offsets", w.offsets, {18.0f, -18.0f, 18.0f});
      w.burstGap = 0.2f, w.speedFactor = 2.0f, w.damage = 0.7f;
      break;
    case WeaponClass::ScatterShots:
      w.burstGap = 0.1f, w.speedFactor = 0.75f, w.damage = 0.75f;
      break;
    case WeaponClass::DoubleShots: list("offsets", w.offsets, {18.0f, -18.0f}); break;
    case WeaponClass::ChargedShot: w.speedFactor = 2.0f, w.scaleFactor = 1.4f, w.damage = 2.45f; break;
    case WeaponClass::BallBouncer: w.glowScale = 60.0f; break;
    case WeaponClass::BarrierMaker:
      list("offsets", w.offsets, {18.0f, -18.0f});
      list("side_offsets", w.sideOffsets, {16.0f, -16.0f});
      break;
    default: break;
  }
  w.shots = r.Integer("shots", w.shots, 1, static_cast<int>(kMaxShots));
  w.burstGap = r.Number("burst_gap", w.burstGap, 0.0f, kMaxSeconds);
  w.spread = r.Number("spread", w.spread, 0.0f, kMaxLength);
  w.speedFactor = r.Positive("speed_factor", w.speedFactor, kMaxFactor);
  // The file may give 0 or more, so the negative default, meaning the template's damage, is chosen
  // by leaving the key out.
  w.damage = r.Number("damage", w.damage, 0.0f, kMaxDamage);
  w.scaleFactor = r.Positive("scale_factor", w.scaleFactor, kMaxFactor);
  w.glowScale = r.Number("glow_scale", w.glowScale, 0.0f, kMaxLength);
  w.barrierDistance = r.Number("barrier_distance", w.barrierDistance, -kMaxLength, kMaxLength);
  w.barrierTime = r.Positive("barrier_time", w.barrierTime, kMaxSeconds);
  w.homing = r.Number("homing", w.homing, 0.0f, kMaxRate);
  // The band has no default: every weapon must state one, the plain gun included.
  if (!r.Has("dps")) r.Fail(path + "/dps", "[lowest, highest] damage per second");
  const std::vector<float> band = Numbers(node.at("dps"), file, path + "/dps", 0.0f, kMaxDamage, 2);
  // The size is tested before the elements are touched. Equal ends pass, while [12, 10] does not.
  // The two lines below rely on Fail not returning.
  if (band.size() != 2 || band[0] > band[1]) r.Fail(path + "/dps", "[lowest, highest] damage per second");
  w.dpsMin = band[0];
  w.dpsMax = band[1];
  return w;
}

}  // namespace

// A value outside the table, such as one cast from an integer, gives "?" and not null, so the
// result can go straight into a message.
const char* ToString(WeaponClass kind) {
  for (const auto& [k, name] : kClasses)
    if (k == kind) return name;
  return "?";
}

const WeaponChoiceContent* WeaponsContent::Find(int id) const { return FindById(weapons, id); }

WeaponsContent WeaponsContent::Parse(const std::string& text, const std::string& file) {
  const json root = ParseFile(text, file);
  const Reader r(root, file, "");
  r.Only({"weapons"});
  // The order of the tests matters: at throws on a missing key, so contains has to come first.
  if (!root.contains("weapons") || !root.at("weapons").is_array() || root.at("weapons").empty())
    r.Fail("/weapons", "a list of weapons");
  WeaponsContent c;
  std::set<int> ids;
  const json& list = root.at("weapons");
  for (std::size_t i = 0; i < list.size(); ++i) {
    // Counts from 0, so an error in the third weapon names /weapons/2.
    const std::string path = "/weapons/" + std::to_string(i);
    WeaponChoiceContent w = ReadWeapon(list[i], file, path);
    // The insert fails if the id was seen before, so a duplicate is reported at the later of the
    // two entries.
    if (!ids.insert(w.id).second) r.Fail(path + "/id", "an id of its own");
    // Binds only id 1; other weapons may be of class Default too.
    if (w.id == 1 && w.kind != WeaponClass::Default) r.Fail(path + "/class", "\"Default\" for weapon 1");
    c.weapons.push_back(std::move(w));
  }
  // Can only be known once the whole list has been read, hence after the loop.
  if (!ids.contains(1)) r.Fail("/weapons", "weapon 1, the starting weapon");
  return c;
}

WeaponsContent WeaponsContent::Load(const std::filesystem::path& file) {
  return Parse(ReadFile(file), file.string());
}

}  // namespace korvane
