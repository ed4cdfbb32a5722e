/*
 * Builds the table of store keys once and serves three uses from it: looking up one key, storing
 * the missing defaults of one owner, and printing the table beside a live store. MakeTable drives
 * a Builder group by group, and All keeps the result for the rest of the run. Find, StoreDefaults
 * and Dump walk that one table in order, and Dump relies on Find to decide which entry a stored
 * key belongs to. Defaults are held as text and become numbers only when StoreDefaults writes
 * them.
 */
#include "shell/StoredKeys.h"

#include <charconv>
#include <ostream>
#include <set>

#include "core/Prefs.h"
#include "economy/TicketManager.h"
#include "shell/AppOpenData.h"
#include "shell/Manager.h"
#include "shell/Modifiers.h"
#include "shell/Stats.h"

namespace StoredKeys {

namespace {

using kv::StoreType;

// Appends straight into the caller's vector, which must outlive the builder. Each call returns the
// builder, so calls chain, and the group given to In applies to every later entry until the next
// In.
class Builder {
 public:
  explicit Builder(std::vector<Entry>& out) : out_(out) {}

  Builder& In(Group group) {
    group_ = group;
    return *this;
  }
  // A key with no stored default.
  Builder& Key(std::string name, StoreType type = StoreType::Int) {
    // The braces fill Entry by position: name, type, owner, value, group, then flag and prefix,
    // which stay false here. Changing the order of Entry's fields means changing these calls too.
    out_.push_back({std::move(name), type, Owner::None, std::nullopt, group_});
    return *this;
  }
  // A flag counts as set by existing, whatever its number, so it gets no owner and no default:
  // storing even a 0 for it would turn it on.
  Builder& Flag(std::string name) {
    out_.push_back({std::move(name), StoreType::Int, Owner::None, std::nullopt, group_, true});
    return *this;
  }
  // Such an entry is a pattern and not a key of its own. With no owner, StoreDefaults never writes
  // it.
  Builder& Prefix(std::string name, bool flag) {
    out_.push_back({std::move(name), StoreType::Int, Owner::None, std::nullopt, group_, flag, true});
    return *this;
  }
  // The number is kept as decimal text, so one field serves all three types; StoreDefaults parses
  // it back.
  Builder& Int(std::string name, Owner owner, int value) {
    out_.push_back({std::move(name), StoreType::Int, owner, std::to_string(value), group_});
    return *this;
  }
  // Takes text instead of a float, so Dump prints the default just as it is written in the table.
  // It has to be in a form std::from_chars reads, without a leading plus sign.
  Builder& Float(std::string name, Owner owner, std::string value) {
    out_.push_back({std::move(name), StoreType::Float, owner, std::move(value), group_});
    return *this;
  }
  // An unset value means the owner makes the text up at run time: StoreDefaults skips it. An empty
  // string would be a real default and would be stored.
  Builder& String(std::string name, Owner owner, std::optional<std::string> value) {
    out_.push_back({std::move(name), StoreType::String, owner, std::move(value), group_});
    return *this;
  }
  // "prefix" + first .. "prefix" + last (+ suffix), each an int of `value`.
  Builder& Numbered(std::string_view prefix, int first, int last, std::string_view suffix, Owner owner, int value) {
    // Both ends are included: "versus_Gun" from 1 to 9 gives nine entries. If first is above last,
    // nothing is added.
    for (int n = first; n <= last; ++n) Int(Prefs::Key(prefix, n, suffix), owner, value);
    return *this;
  }
  Builder& NumberedKeys(std::string_view prefix, int first, int last, std::string_view suffix) {
    for (int n = first; n <= last; ++n) Key(Prefs::Key(prefix, n, suffix));
    return *this;
  }

 private:
  std::vector<Entry>& out_;
  Group group_ = Group::Identity;
};

// A name should be entered only once: of two equal names Find returns the first, while Dump prints
// a line for both. The order here is also the order of Dump's lines.
std::vector<Entry> MakeTable() {
  std::vector<Entry> keys;
  Builder b(keys);

  b.In(Group::Identity)
      .String("tag", Owner::DatabaseManager, std::nullopt)  // made up once
      .Key("name", StoreType::String)
      .Int(Stats::kChangeName, Owner::Stats, 1)
      .String("platform", Owner::DatabaseManager, "android")
      .String("ver", Owner::Manager, std::nullopt)  // the version, at every start
      .Int(AppOpenData::kStartups, Owner::DatabaseManager, 1)
      .Key("appOpens")
      .Int("menuOpens", Owner::Stats, 0)
      .Int(Manager::kGameTime, Owner::Stats, 0)
      .Int(Manager::kPreviousGameTime, Owner::Stats, 0)
      .Flag("offline")
      .Flag("PrivacyPolicy")
      .Key("ads")
      .Flag(Manager::kRateUs)
      .Prefix("Update_", true)
      .Flag("Online_Warning")
      .Flag("Arena_Opened")
      .String("online_teammate", Owner::Stats, "unknown")
      .String("online_mode", Owner::Stats, "bossfight")
      .Key("Map")
      .Key("map_InUse");

  b.In(Group::Currencies)
      .Int(TicketManager::kTickets, Owner::DatabaseManager, 0)
      .Key("coupons")
      .Key("tokens")
      .Int("coupon_progress", Owner::TicketManager, 0)
      .Int(TicketManager::kTicketsWeekly, Owner::TicketManager, 0);

  b.In(Group::Options)
      .Int(Modifiers::kGameSpeed, Owner::Modifiers, 1)
      .Int(Modifiers::kPlayerSwitch, Owner::Modifiers, 0)
      .Int(Modifiers::kBestPerformance, Owner::Modifiers, 0)
      .Int(Modifiers::kVibrate, Owner::Modifiers, 0)
      .Int("isMuted", Owner::SoundManager, 0);

  // Ends the chain here so that the loop can add its flags; the builder remembers the group
  // between statements.
  b.In(Group::Ownership);
  for (const char* item :
       {"background_stripes", "background_shock", "background_waves", "background_arrows", "background_classic",
        "background_scale", "background_wiggly", "background_pyramid", "background_crystal", "background_christmas",
        "background_football", "background_halloween", "Spaceship_12", "Spaceship_13", "Spaceship_14",
        "Spaceship_15", "Spaceship_17", "Spaceship_18", "Spaceship_All", "Spaceship_Christmas",
        "Spaceship_Halloween", "Weapon_3", "Weapon_4", "Weapon_5", "Weapon_6", "Weapon_8", "Weapon_All",
        "Upgrade_Life", "Upgrade_Weapon", "Upgrade_Inactiveshots"})
    b.Flag(item);
  b.Key("Current_Background")
      .Int(Stats::kVIP, Owner::Stats, 0)
      .Int("two_SpecialShip", Owner::Stats, 0)
      .Int("four_SpecialShip", Owner::Stats, 0)
      .Flag("RedeemCode");

  // DailyTicket::start also stores 0 under "DailyTicket" when it is missing, so a change of this
  // default has to be made there as well.
  b.In(Group::DailyRewards)
      .Int("DailyTicket", Owner::DailyTicket, 0)
      .Key("Daily_AD")
      .Int("received_dailyticket", Owner::Stats, 0)
      .Int("watched_dailyticket", Owner::Stats, 0)
      .Int("DailyBoss", Owner::DailyBossSchedule, 0)
      .Int("DailyBoss_AD", Owner::DailyBossSchedule, 0)
      .Int("DailyBoss_DefeatedToday", Owner::Stats, 0)
      .Int("watched_dailyboss", Owner::Stats, 0)
      .Flag("weekly_reward");

  b.In(Group::MatchStatistics);
  for (const char* stat :
       {Stats::kBossFightPlays, Stats::kBossFight1p, Stats::kBossFight2p, "endless_1p", "endless_2p", "dailyBoss_1p",
        "dailyBoss_2p", Stats::kOptionNormal, Stats::kOptionHard, Stats::kOptionLastChance, Stats::kOptionSharedLife,
        Stats::kOptionPlayerSwitch, Stats::kOptionGameSpeed, "versus_Plays", "versus_RedWins", "versus_BlueWins"})
    b.Int(stat, Owner::Stats, 0);
  b.Numbered("versus_Gun", 1, 9, "", Owner::Stats, 0);
  for (const char* stat : {"online_bossFight", "online_versus", "brickbreaker_Tries", "brickbreaker_Wins",
                           "dailyBoss_Tries", "dailyBoss_Wins"})
    b.Int(stat, Owner::Stats, 0);
  b.Numbered("dailyBoss_Tries_boss", 1, 2, "", Owner::Stats, 0)
      .Numbered("dailyBoss_Wins_boss", 1, 2, "", Owner::Stats, 0)
      .Numbered(Stats::kBoss, 1, 10, Stats::kRecord, Owner::Stats, 0)
      .Numbered(Stats::kBoss, 1, 10, Stats::kRecordHard, Owner::Stats, 0);
  for (const char* stat : {"endless_record", "endless_record_hard", "endless_defeated", Stats::kBossFightRevives,
                           "endless_revives", "dailyBoss_revives"})
    b.Int(stat, Owner::Stats, 0);
  // The ranges differ in their start: backgrounds count from 0, so 0 to 13 makes 14 keys, while
  // ships 1 to 21 make 21.
  b.Numbered(Stats::kUsedShip, 1, 21, "", Owner::Stats, 0)
      .Numbered(Stats::kUsedWeapon, 1, 9, "", Owner::Stats, 0)
      .Numbered(Stats::kUsedBackground, 0, 13, "", Owner::Stats, 0);
  for (const char* stat : {"used_upgrade_size", "used_upgrade_speed", "used_upgrade_life", "used_upgrade_weapon",
                           "used_upgrade_inactiveshots"})
    b.Int(stat, Owner::Stats, 0);
  // NOTE: created as integers; they read as 0.0 until the first match
  // writes its damage per second as a float.
  b.Numbered(Stats::kWeapon, 1, 9, Stats::kDps, Owner::Stats, 0);
  // -1: no finished campaign yet.
  b.Float(Stats::kBossFightNormalTime, Owner::Stats, "-1").Float(Stats::kBossFightHardTime, Owner::Stats, "-1");
  b.NumberedKeys("boss", 1, 9, "_Defeats");

  b.In(Group::SpaceshipEditor)
      .Int("SpaceshipCreation_CanCreate", Owner::SpaceshipCreation, 0)
      .String("SpaceshipCreation_Creation", Owner::SpaceshipCreation, std::nullopt)  // the preset ship
      .String("SpaceshipCreation_CurrentCreation", Owner::SpaceshipCreation, std::nullopt)
      .Int("SpaceshipCreation_Speed", Owner::SpaceshipCreation, 3)
      .Int("SpaceshipCreation_Size", Owner::SpaceshipCreation, 3)
      .Int("SpaceshipCreation_Purchased", Owner::SpaceshipCreation, 0)
      .Key("SpaceshipCreation_Saved");  // ships finished; unlocks the custom ship's entries

  // The two prefixes cover any longer key that begins with them. The Christmas 2021 key is one
  // exact name, so the same name with a number added would be reported as unlisted.
  b.In(Group::SeasonalEvents)
      .Prefix("event_halloween2021_used_spaceship", true)
      .Prefix("event_christmas2022_used_spaceship", true)
      .Key("event_christmas2021_used_spaceship")
      .Flag("event_christmas2021_completed")
      .Key("event_christmas2022_snowballs");

  b.In(Group::RedeemCodes);
  for (const char* code : {"lgpexks_neaowry", "btfrutz_xkmbreh", "plumage31", "quivering", "ygbn_zsdn4548"})
    b.Flag(code);

  b.In(Group::FirstGeneration)
      .Key("untilVideo")
      .Key("watchVideo")
      .Key("myID", StoreType::String)
      .Flag("UpdateXmas")
      .Flag("UpdateXmas2");

  // What the desktop build keeps besides: the notification schedule, the
  // controls hint a new player saw, and the menu's and the selection's last
  // choices.
  b.In(Group::Device)
      .Key("LocalNotifications", StoreType::String)
      .Flag("controls_hint_seen")
      .Key("menu_solo")
      .Key("menu_sharedlife")
      .Key("menu_lastchance")
      .Key("menu_ship_red")
      .Key("menu_ship_blue")
      .Key("menu_weapon_red")
      .Key("menu_weapon_blue");
  return keys;
}

// The last column: the default and who stores it.
void WriteDefault(const Entry& entry, std::ostream& out) {
  // The owner decides, not the value: "tag" has an owner but no value and prints "default made up
  // by DatabaseManager", while an entry without an owner prints "no default".
  if (entry.owner == Owner::None) {
    out << "\tno default";
  } else {
    out << "\tdefault " << (entry.value ? *entry.value : std::string("made up")) << " by " << OwnerName(entry.owner);
  }
  out << '\n';
}

// Stands in for kv::dump_store_entry when the key is not in the store, printing what a read would
// give. A string leaves its column empty, but the tabs around it stay so the columns still line
// up.
void WriteMissing(const Entry& entry, std::ostream& out) {
  out << entry.name << '\t' << kv::store_type_name(entry.type) << '\t';
  switch (entry.type) {
    case StoreType::Int: out << 0; break;
    case StoreType::Float: out << 0; break;
    case StoreType::String: break;
  }
  // The line is left open; WriteDefault follows and ends it.
  out << "\tmissing";
}

}  // namespace

const std::vector<Entry>& All() {
  // Built on the first call and never changed or moved afterwards. The pointers Find returns
  // therefore stay valid, and Dump can compare entries by address.
  static const std::vector<Entry> table = MakeTable();
  return table;
}

// An exact name wins over a prefix wherever it stands in the table, so the loop goes on after a
// prefix has matched. Among several matching prefixes the first in the table is kept. A key that
// nothing matches gives null.
const Entry* Find(std::string_view key) {
  const Entry* byPrefix = nullptr;
  for (const Entry& entry : All()) {
    if (entry.prefix) {
      // The key must be longer than the prefix: "Update_5" matches "Update_", but "Update_" alone
      // does not.
      if (byPrefix == nullptr && key.starts_with(entry.name) && key.size() > entry.name.size()) byPrefix = &entry;
    } else if (entry.name == key) {
      return &entry;
    }
  }
  return byPrefix;
}

// The switch has no default branch, so a compiler can warn when a new owner lacks a name. The last
// return serves values outside the enum.
const char* OwnerName(Owner owner) {
  switch (owner) {
    case Owner::None: return "none";
    case Owner::Stats: return "Stats";
    case Owner::Manager: return "Manager";
    case Owner::DatabaseManager: return "DatabaseManager";
    case Owner::TicketManager: return "TicketManager";
    case Owner::Modifiers: return "Modifiers";
    case Owner::SoundManager: return "SoundManager";
    case Owner::DailyTicket: return "DailyTicket";
    case Owner::DailyBossSchedule: return "DailyBossSchedule";
    case Owner::SpaceshipCreation: return "SpaceshipCreation";
  }
  return "none";
}

const char* GroupName(Group group) {
  switch (group) {
    case Group::Identity: return "identity and app";
    case Group::Currencies: return "currencies";
    case Group::Options: return "options";
    case Group::Ownership: return "ownership";
    case Group::DailyRewards: return "daily and weekly rewards";
    case Group::MatchStatistics: return "match statistics";
    case Group::SpaceshipEditor: return "spaceship editor";
    case Group::SeasonalEvents: return "seasonal events";
    case Group::RedeemCodes: return "redeem codes";
    case Group::FirstGeneration: return "first-generation loop";
    case Group::Device: return "desktop build";
  }
  return "";
}

// Never overwrites a stored value, so it can be called at every start. SpaceshipCreation owns six
// entries, four of them with a fixed value: on an empty store the call returns 4, and a second
// call returns 0. Owner::None stores nothing, since its entries carry no value.
int StoreDefaults(kv::Store& store, Owner owner) {
  int stored = 0;
  for (const Entry& entry : All()) {
    if (entry.owner != owner || !entry.value || store.exists(entry.name)) continue;
    const std::string& text = *entry.value;
    switch (entry.type) {
      case StoreType::Int: {
        int value = 0;
        // Reads the digits independently of the locale. If the text is not a number, value keeps
        // the 0 it was given above.
        std::from_chars(text.data(), text.data() + text.size(), value);
        store.set_int(entry.name, value);
        break;
      }
      case StoreType::Float: {
        float value = 0.0f;
        std::from_chars(text.data(), text.data() + text.size(), value);
        store.set_float(entry.name, value);
        break;
      }
      case StoreType::String: store.set_string(entry.name, text); break;
    }
    ++stored;
  }
  return stored;
}

// Works in two passes: the table first, then the stored keys that the table did not account for.
// The set carries what the first pass covered over to the second.
void Dump(const kv::Store& store, std::ostream& out) {
  std::set<std::string, std::less<>> listed;
  for (const Entry& entry : All()) {
    // A prefix with no stored keys prints nothing, unlike a plain key, which gets a "missing"
    // line. The comparison with Find gives each stored key one place: a key with its own exact
    // entry, or one claimed by an earlier prefix, is left out here.
    if (entry.prefix) {
      // The keys made from data that exist, under their prefix's place.
      for (const std::string& key : store.keys())
        if (key.starts_with(entry.name) && Find(key) == &entry) {
          kv::dump_store_entry(store, key, out);
          out << "\tstored";
          WriteDefault(entry, out);
          listed.insert(key);
        }
      continue;
    }
    // Noted whether or not the key is stored; the second pass looks only at stored keys, so a
    // missing name does no harm.
    listed.insert(entry.name);
    if (store.exists(entry.name)) {
      kv::dump_store_entry(store, entry.name, out);
      out << "\tstored";
    } else {
      WriteMissing(entry, out);
    }
    WriteDefault(entry, out);
  }
  // What remains matches no entry. A stored key that equals a bare prefix also ends up here,
  // because Find does not match it.
  for (const std::string& key : store.keys()) {
    if (listed.contains(key)) continue;
    kv::dump_store_entry(store, key, out);
    out << "\tunlisted\tno default\n";
  }
}

}  // namespace StoredKeys
