#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/store.h"

// The one table of every key the game keeps in the store: its name, type,
// default and which component stores that default when the key is missing.
// Numbered keys are listed one by one ("used_ship1" .. "used_ship21"); keys
// whose number or name comes from data (an event's ship ids, a task's
// progress key) are listed by their prefix. Keys of the libraries above the
// shell (backend, services, modes) are written out here by name, since the
// shell does not see their classes; the first-start test of the table
// catches a name that drifts.
namespace StoredKeys {

// Who stores a key's default when it is missing. `None`: nobody; a missing
// key reads as 0, 0.0 or "".
enum class Owner {
  None,
  Stats,
  Manager,           // "ver", written at every start
  DatabaseManager,   // the identity and the totals the uploads send
  TicketManager,
  Modifiers,
  SoundManager,
  DailyTicket,
  DailyBossSchedule,
  SpaceshipCreation,
};

enum class Group {
  Identity,
  Currencies,
  Options,
  Ownership,
  DailyRewards,
  MatchStatistics,
  SpaceshipEditor,
  SeasonalEvents,
  RedeemCodes,
  FirstGeneration,
  Device,
};

struct Entry {
  std::string name;
  kv::StoreType type = kv::StoreType::Int;
  Owner owner = Owner::None;
  // The default's value as it is stored (ints and floats in decimal); unset
  // when the owner makes it up (the player's tag, the preset ship).
  std::optional<std::string> value;
  Group group = Group::Identity;
  // A flag: true by existing.
  bool flag = false;
  // `name` is a prefix of keys made from data.
  bool prefix = false;
};

// Every key, in the order of the groups above.
const std::vector<Entry>& All();
// The entry of a key (a prefix entry matches the keys it begins), or null.
const Entry* Find(std::string_view key);

const char* OwnerName(Owner owner);
const char* GroupName(Group group);

// Stores the default of every key of `owner` that is missing and has a
// fixed default. Returns how many were stored.
int StoreDefaults(kv::Store& store, Owner owner);

// Writes the whole table against the store, one line a key, tab-separated
// and escaped as kv::dump_store escapes: name, type, the stored value or
// what a missing key reads as, "stored" or "missing", and "default V by
// OWNER" or "no default". Then the stored keys the table does not list,
// as "unlisted".
void Dump(const kv::Store& store, std::ostream& out);

}  // namespace StoredKeys
