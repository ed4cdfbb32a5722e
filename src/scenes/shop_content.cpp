/*
 * Reads the shop catalogue and the redeem codes from JSON into typed records and rejects unknown
 * names, duplicates and values out of range. Both Load functions read the file and leave the work
 * to Parse, which builds one record per list element. Type and action names are looked up in the
 * small tables at the top, so a name without a row there is an error. Nothing is bought or granted
 * here; the records only describe it.
 */
#include "scenes/shop_content.h"

#include <array>
#include <set>
#include <utility>

#include "scenes/content_reader.h"
#include "shop/RedeemCode.h"

namespace korvane {

namespace {

using namespace content;

constexpr int kMaxPrice = 10000;
constexpr int kMaxGrant = 1000;

// The type names a catalogue may use. A new type needs a row here and a mention in the error text
// in ShopContent::Parse, which is written out by hand.
constexpr std::array<ShopItemType, 5> kTypes = {ShopItemType::Background, ShopItemType::Spaceship,
                                                ShopItemType::Weapon, ShopItemType::Upgrade, ShopItemType::Token};

constexpr std::array<std::pair<const char*, RedeemAction>, 6> kActions = {{
    {"none", RedeemAction::None},
    {"schedule_daily_reminder", RedeemAction::ScheduleDailyReminder},
    {"daily_boss_available", RedeemAction::DailyBossAvailable},
    {"show_online_players", RedeemAction::ShowOnlinePlayers},
    {"log_weapon_dps", RedeemAction::LogWeaponDps},
    {"vibrate", RedeemAction::Vibrate},
}};

}  // namespace

// The pointers lead into `items`, so they hold only while this ShopContent lives and its list is
// unchanged. Catalogue order is kept, and a type without items gives an empty list.
std::vector<const ShopItemContent*> ShopContent::OfType(ShopItemType type) const {
  std::vector<const ShopItemContent*> out;
  for (const ShopItemContent& item : items)
    if (item.type == type) out.push_back(&item);
  return out;
}

ShopContent ShopContent::Parse(const std::string& text, const std::string& file) {
  const json root = ParseFile(text, file);
  const Reader r(root, file, "");
  r.Only({"items"});
  ShopContent c;
  std::set<std::string> keys;
  const json& list = List(r, root, "items");
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string path = "/items/" + std::to_string(i);
    const Reader s(list[i], file, path);
    s.Only({"name", "type", "key", "price", "sprite", "double_sprite", "caption"});
    ShopItemContent item;
    item.name = s.String("name", true);
    const std::string type = s.String("type", true);
    bool known = false;
    for (ShopItemType t : kTypes)
      if (ShopItemTypeName(t) == type) {
        item.type = t;
        known = true;
      }
    if (!known) s.Fail(path + "/type", "Background, Spaceship, Weapon, Upgrade or Token");
    item.key = s.String("key", true);
    if (!keys.insert(item.key).second) s.Fail(path + "/key", "a key of its own");
    // A missing price becomes -1 and fails below, so the header's default of 1 never reaches a
    // parsed item. A price of 0 is allowed.
    item.price = s.Integer("price", -1, 0, kMaxPrice);
    if (item.price < 0) s.Fail(path + "/price", "an integer from 0 to " + std::to_string(kMaxPrice));
    item.sprite = s.String("sprite", false);
    item.doubleSprite = s.String("double_sprite", false);
    item.caption = s.String("caption", false);
    c.items.push_back(std::move(item));
  }
  return c;
}

ShopContent ShopContent::Load(const std::filesystem::path& file) { return Parse(ReadFile(file), file.string()); }

RedeemCodesContent RedeemCodesContent::Parse(const std::string& text, const std::string& file) {
  const json root = ParseFile(text, file);
  const Reader r(root, file, "");
  r.Only({"codes"});
  RedeemCodesContent c;
  std::set<std::string> seen;
  const json& list = List(r, root, "codes");
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string path = "/codes/" + std::to_string(i);
    const json& node = list[i];
    const Reader s(node, file, path);
    s.Only({"code", "developer", "christmas_only", "once", "grants", "set", "set_text", "action", "redeemed"});
    RedeemCodeEntry entry;
    entry.code = s.String("code", true);
    // Upper case serves the comparison only: "Gift" and "GIFT" clash, but the entry keeps the
    // spelling from the file.
    if (!seen.insert(RedeemCode::Upper(entry.code)).second) s.Fail(path + "/code", "a code of its own, in any case");
    entry.developer = s.Bool("developer", false);
    entry.christmasOnly = s.Bool("christmas_only", false);
    entry.onceKey = s.String("once", false);
    entry.showRedeemed = s.Bool("redeemed", true);
    if (s.Has("grants")) {
      const json& grants = node.at("grants");
      // Checked before the elements are indexed by number, which works only on a list.
      if (!grants.is_array()) s.Fail(path + "/grants", "a list");
      for (std::size_t g = 0; g < grants.size(); ++g) {
        const Reader gr(grants[g], file, path + "/grants/" + std::to_string(g));
        gr.Only({"once", "tickets", "tokens"});
        RedeemCodeEntry::Grant grant;
        // Each grant may have a "once" key of its own, separate from the one for the whole code.
        grant.onceKey = gr.String("once", false);
        grant.tickets = gr.Integer("tickets", 0, 0, kMaxGrant);
        grant.tokens = gr.Integer("tokens", 0, 0, kMaxGrant);
        entry.grants.push_back(std::move(grant));
      }
    }
    // The keys stored each time the code runs: integers under "set", texts under "set_text".
    for (const bool texts : {false, true}) {
      const std::string key = texts ? "set_text" : "set";
      // Both objects are optional; an absent one leaves its list in the entry empty.
      if (!s.Has(key)) continue;
      const json& set = node.at(key);
      const std::string at = path + "/" + key;
      if (!set.is_object()) s.Fail(at, texts ? "an object of keys and texts" : "an object of keys and integers");
      // No list of allowed names is applied to this reader, because the keys are free to choose.
      // Only an empty key is refused.
      const Reader sr(set, file, at);
      for (const auto& [name, value] : set.items()) {
        if (name.empty()) sr.Fail(at, "keys that are not empty");
        if (texts) {
          entry.setTexts.emplace_back(name, sr.String(name, false));
        } else {
          // JSON numbers include fractions, so 1.5 is turned away here with the path of its key.
          // Whole numbers are then limited to a million either way.
          if (!value.is_number_integer()) sr.Fail(at + "/" + name, "an integer");
          entry.setInts.emplace_back(name, sr.Integer(name, 0, -1000000, 1000000));
        }
      }
    }
    // A code without an action reads as "none", which matches the first row of kActions and so
    // passes the check below.
    const std::string action = s.String("action", false, "none");
    bool known = false;
    for (const auto& [name, value] : kActions)
      if (action == name) {
        entry.action = value;
        known = true;
      }
    if (!known)
      s.Fail(path + "/action",
             "none, schedule_daily_reminder, daily_boss_available, show_online_players, log_weapon_dps or vibrate");
    c.codes.push_back(std::move(entry));
  }
  return c;
}

RedeemCodesContent RedeemCodesContent::Load(const std::filesystem::path& file) {
  return Parse(ReadFile(file), file.string());
}

}  // namespace korvane
