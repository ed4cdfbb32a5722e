/*
 * Turns the JSON descriptions of ships and backgrounds into typed lists, refusing data that would
 * leave a choice ambiguous or impossible to unlock. Load reads a file and passes its text to
 * Parse, which walks the list entry by entry, checks the allowed field names, fills in defaults
 * and appends the result. The file name and a path such as /ships/2/id travel along so that an
 * error can point at its place. After the loop, each parser insists on the starting entry: ship 1
 * or background 0.
 */
#include "scenes/selection_content.h"

#include <set>

#include "scenes/content_reader.h"

namespace korvane {

namespace {

using namespace content;

constexpr int kMaxLevel = 8;
constexpr int kMaxThreshold = 1000000;

}  // namespace

const ShipChoiceContent* ShipsContent::Find(int id) const { return FindById(ships, id); }

// Optional fields pass the struct's own initial value as the fallback, so the defaults live in the
// header: a ship with no "speed" keeps 3.
ShipsContent ShipsContent::Parse(const std::string& text, const std::string& file) {
  const json root = ParseFile(text, file);
  const Reader r(root, file, "");
  r.Only({"ships"});
  ShipsContent c;
  std::set<int> ids;
  const json& list = List(r, root, "ships");
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string path = "/ships/" + std::to_string(i);
    const Reader s(list[i], file, path);
    s.Only({"id", "name", "order", "sprite", "blue_sprite", "flash_sprite", "speed", "size", "collider", "offset", "unlocked_by_default",
            "unlock_achievement", "unlock_requirement", "requirement_message"});
    ShipChoiceContent ship;
    // The fallback -1 lies outside the accepted range, so it can only mean that the id is missing,
    // which the next check reports.
    ship.id = s.Integer("id", -1, 1, kMaxId);
    if (ship.id < 0) s.Fail(path + "/id", "an integer from 1 to " + std::to_string(kMaxId));
    // The insert fails for an id already seen, so a duplicate stops at its second entry.
    if (!ids.insert(ship.id).second) s.Fail(path + "/id", "an id of its own");
    ship.name = s.String("name", true);
    // Without an "order" the id decides: ship 4 gets order 4.
    ship.order = s.Integer("order", ship.id, 0, kMaxId);
    ship.sprite = s.String("sprite", true);
    // Both names derive from the sprite read just above, so "sprite" has to be read first. A
    // sprite "ship_a" gives "ship_a_blue" and "ship_a_flash".
    ship.blueSprite = s.String("blue_sprite", false, ship.sprite + "_blue");
    ship.flashSprite = s.String("flash_sprite", false, ship.sprite + "_flash");
    ship.speed = s.Integer("speed", ship.speed, 0, kMaxLevel);
    ship.size = s.Integer("size", ship.size, 0, kMaxLevel);
    ship.collider = s.Vec2("collider", ship.collider, kMaxLength);
    if (s.Has("offset")) {
      const std::vector<float> o = Numbers(list[i].at("offset"), file, path + "/offset", -kMaxLength, kMaxLength, 2);
      // Both elements are indexed below, so a shorter list must not get past this check.
      if (o.size() != 2) s.Fail(path + "/offset", "two numbers");
      ship.offset = {o[0], o[1]};
    }
    ship.unlockedByDefault = s.Bool("unlocked_by_default", ship.unlockedByDefault);
    ship.unlockAchievement = s.String("unlock_achievement", false);
    ship.unlockRequirement = s.Integer("unlock_requirement", ship.unlockRequirement, 0, kMaxThreshold);
    ship.requirementMessage = s.String("requirement_message", false, ship.requirementMessage);
    // A ship needs some way to be obtained: unlocked from the outset or by an achievement key.
    // Ship 1, the starting ship, is exempt and may have neither.
    if (!ship.unlockedByDefault && ship.unlockAchievement.empty() && ship.id != 1)
      s.Fail(path + "/unlock_achievement", "the key that unlocks the ship, or unlocked_by_default");
    c.ships.push_back(std::move(ship));
  }
  // Checked after the loop because ship 1 may stand anywhere in the list.
  if (!ids.contains(1)) r.Fail("/ships", "ship 1, the starting ship");
  return c;
}

ShipsContent ShipsContent::Load(const std::filesystem::path& file) { return Parse(ReadFile(file), file.string()); }

const BackgroundChoiceContent* BackgroundsContent::Find(int id) const { return FindById(backgrounds, id); }

BackgroundsContent BackgroundsContent::Parse(const std::string& text, const std::string& file) {
  const json root = ParseFile(text, file);
  const Reader r(root, file, "");
  r.Only({"backgrounds", "blur"});
  BackgroundsContent c;
  {
    const Reader blur = r.Object("blur");
    blur.Only({"sprite", "default", "red", "blue"});
    // The sprite is required, while the three colours fall back to white.
    c.blurSprite = blur.String("sprite", true);
    c.defaultBlur = blur.Color("default", c.defaultBlur);
    c.redBlur = blur.Color("red", c.redBlur);
    c.blueBlur = blur.Color("blue", c.blueBlur);
  }
  std::set<int> ids;
  const json& list = List(r, root, "backgrounds");
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string path = "/backgrounds/" + std::to_string(i);
    const Reader b(list[i], file, path);
    b.Only({"id", "name", "order", "sprite", "tiled", "tile_size", "background_color", "pattern_color",
            "unlocked_by_default", "item_pref", "item_pref_amount", "requirement"});
    BackgroundChoiceContent bg;
    bg.id = b.Integer("id", -1, 0, kMaxId);
    // Background ids start at 0, one lower than ship ids, so 0 is valid here and only the fallback
    // -1 is refused.
    if (bg.id < 0) b.Fail(path + "/id", "an integer from 0 to " + std::to_string(kMaxId));
    if (!ids.insert(bg.id).second) b.Fail(path + "/id", "an id of its own");
    bg.name = b.String("name", true);
    bg.order = b.Integer("order", bg.id, 0, kMaxId);
    bg.sprite = b.String("sprite", true);
    bg.tiled = b.Bool("tiled", bg.tiled);
    bg.tileSize = b.Positive("tile_size", bg.tileSize, kMaxLength);
    bg.backgroundColor = b.Color("background_color", bg.backgroundColor);
    bg.patternColor = b.Color("pattern_color", bg.patternColor);
    bg.unlockedByDefault = b.Bool("unlocked_by_default", bg.unlockedByDefault);
    bg.itemPref = b.String("item_pref", false);
    bg.itemPrefAmount = b.Integer("item_pref_amount", bg.itemPrefAmount, 0, kMaxThreshold);
    bg.requirement = b.String("requirement", false, bg.requirement);
    // Unlike ship 1, background 0 gets no exemption: it too needs the default unlock or an item
    // key.
    if (!bg.unlockedByDefault && bg.itemPref.empty())
      b.Fail(path + "/item_pref", "the key that owns the background, or unlocked_by_default");
    c.backgrounds.push_back(std::move(bg));
  }
  if (!ids.contains(0)) r.Fail("/backgrounds", "background 0, the starting background");
  return c;
}

BackgroundsContent BackgroundsContent::Load(const std::filesystem::path& file) {
  return Parse(ReadFile(file), file.string());
}

}  // namespace korvane
