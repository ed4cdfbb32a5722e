/*
 * Checks the game's boss content and the parser that reads it. The shipped data, loaded once and
 * shared, is walked to see that the campaign uses the range of movements and attacks, grows
 * harder, and names sprites that exist with enough frames. The parser tests go the other way: they
 * start from a small valid document, spoil one thing at a time and compare the message, which
 * names the file and the path within it. Tests that alter the shipped content do so on a copy.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "boss_test_support.h"
#include "bosses/BossContent.h"

#include <unistd.h>

namespace {

using nlohmann::json;

const BossContent& Real() { return boss_test::GameContent(); }

// Every movement kind and special attack the boss's weapons use.
void Collect(const BossDef& b, std::set<ProjectileMovement>& moves, std::set<SpecialAttack>& specials, bool& mirrored,
             bool& random, bool& cycling, bool& absolute, bool& middle, bool& stop) {
  // Only ever adds to the sets and flags, so a caller can pass several bosses in turn and read the
  // union. It walks weaponDefs and not the weapons list, so a definition no variant uses counts as
  // well.
  for (const auto& w : b.weaponDefs) {
    middle = middle || w.moveBossMiddle;
    stop = stop || w.stopBoss;
    for (const auto& s : w.shootingSequences)
      for (const auto& p : s.projectiles) {
        // A special entry gives only its attack. Its sequence's movement and its own flags are
        // passed over, so a sequence made up of specials adds no movement.
        if (p.isSpecial) {
          specials.insert(p.specialAttack);
          continue;
        }
        moves.insert(s.projectileMovement);
        mirrored = mirrored || p.isMirrored;
        random = random || p.isRandom;
        cycling = cycling || p.isInCycle;
        absolute = absolute || !p.isRelative;
      }
  }
}

TEST(BossContentFiles, CampaignCoversEveryIdeaAndRisesInDifficulty) {
  const BossContent& c = Real();
  // Fatal on purpose, because the level-nine checks below index campaign[8].
  ASSERT_EQ(c.roster.campaign.size(), 10u);
  std::set<ProjectileMovement> moves;
  std::set<SpecialAttack> specials;
  bool mirrored = false, random = false, cycling = false, absolute = false, middle = false, stop = false;
  bool doubleBoss = false;
  float previousHealth = 0;
  // A ceiling for the first level, whose longest preparation may be at most 10; from then on the
  // previous level's value takes its place.
  float previousPreparation = 10;
  for (std::size_t i = 0; i < c.roster.campaign.size(); ++i) {
    const RosterEntryDef& e = c.roster.campaign[i];
    const BossDef* b = c.FindBoss(e.boss);
    ASSERT_NE(b, nullptr) << e.boss;
    // Ids follow the one-based level number, so entry 0 must name the boss with id 1.
    EXPECT_EQ(b->id, static_cast<int>(i + 1));
    doubleBoss = doubleBoss || e.doubleBoss;
    Collect(*b, moves, specials, mirrored, random, cycling, absolute, middle, stop);
    for (const auto& comp : b->companions) Collect(*comp.boss, moves, specials, mirrored, random, cycling, absolute, middle, stop);
    // Single bosses grow from level to level; a double level or one with
    // companions brings more health in all than the level before it.
    float total = b->health * (e.doubleBoss ? 2.0f : 1.0f);
    for (const auto& comp : b->companions) total += comp.boss->health;
    if (e.doubleBoss || !b->companions.empty()) {
      EXPECT_GT(total, previousHealth) << e.boss;
    } else {
      EXPECT_GT(b->health, previousHealth) << e.boss;
      // Only plain single bosses move this bar. After a single boss of 100, a double level of 60
      // each passes with 120, and the next single boss still has to beat 100, not 120.
      previousHealth = b->health;
    }
    float longest = 0;
    // A random variant counts by the longest wait it can draw. The check below allows equal
    // values, so two levels may share a longest time.
    for (const auto& v : b->weapons) longest = std::max(longest, v.isRandom ? v.maxPreparationTime : v.preparationTime);
    EXPECT_LE(longest, previousPreparation) << e.boss;
    previousPreparation = longest;
    EXPECT_GE(e.ticketRewardHard, e.ticketReward);
    EXPECT_GE(b->weapons.size(), 2u) << e.boss;
  }
  // These totals are over the whole campaign, companions included; no single boss has to use
  // everything.
  EXPECT_EQ(moves.size(), 4u);
  EXPECT_EQ(specials.size(), 6u);  // every special attack
  EXPECT_TRUE(mirrored && random && cycling && absolute && middle && stop && doubleBoss);
  EXPECT_TRUE(c.roster.campaign.back().upgradesAvailable.empty());

  const BossDef* nine = c.FindBoss(c.roster.campaign[8].boss);
  ASSERT_EQ(nine->companions.size(), 2u);
  EXPECT_EQ(nine->behaviour, "Boss9");
  // Both optionals are checked fatally first because the next line dereferences them.
  ASSERT_TRUE(nine->weapon1Companion && nine->weapon0Companion);
  EXPECT_NE(nine->weapon1Companion->weapon, nine->weapon0Companion->weapon);
}

TEST(BossContentFiles, DailyAndRandomBosses) {
  const BossContent& c = Real();
  ASSERT_GE(c.roster.daily.size(), 2u);
  std::set<int> ids;
  for (const auto& e : c.roster.daily) ids.insert(c.FindBoss(e.boss)->id);
  EXPECT_TRUE(ids.count(1) && ids.count(2));
  EXPECT_GE(c.random.arms.size(), 3u);
  EXPECT_GE(c.random.shoulders.size(), 3u);
  EXPECT_GE(c.random.bodies.size(), 3u);
  EXPECT_GE(c.random.base.weaponDefs.size(), 8u);
  std::set<ProjectileMovement> moves;
  std::set<SpecialAttack> specials;
  // Collect needs somewhere to write its flags; of its results only the movements are checked
  // here.
  bool a = false, b = false, cy = false, d = false, e = false, f = false;
  Collect(c.random.base, moves, specials, a, b, cy, d, e, f);
  EXPECT_EQ(moves.size(), 4u);
  EXPECT_EQ(c.specialAttacks.size(), 4u);
  for (const auto& [name, sa] : c.specialAttacks) {
    EXPECT_GE(sa.groups.size(), 2u) << name;
    EXPECT_GT(sa.animation.duration, 0.0f);
  }
}

// Returns a new document on each call, so a test may change it freely. It has three crack sprites,
// two overlays in each fire group, and one weapon with one sequence and one projectile.
json Minimal() {
  return json::parse(R"({
    "id": 1, "name": "Test", "health": 50,
    "body": ["b"], "cracks": ["c1", "c2", "c3"],
    "fireGroup1": ["f", "f"], "fireGroup2": ["f", "f"],
    "weaponDefs": {"w": {"sequences": [{"movement": "Forward", "projectiles": [{"position": [0, -60]}]}]}},
    "weapons": ["w"]
  })");
}

TEST(BossContentFiles, MinimalBossReadsWithDefaults) {
  std::string error;
  auto b = BossContent::ParseBoss(Minimal(), "bosses/campaign/t.json", &error);
  ASSERT_TRUE(b) << error;
  EXPECT_EQ(b->weapons.size(), 1u);
  EXPECT_FLOAT_EQ(b->weapons[0].preparationTime, 1.0f);
  // weaponDefs is an object keyed by name in the JSON but an indexed list once parsed, so the
  // weapon "w" is found at 0.
  const auto& p = b->weaponDefs[0].shootingSequences[0].projectiles[0];
  EXPECT_TRUE(p.isForBothPlayers && p.isRelative && !p.isMirrored);
  EXPECT_FLOAT_EQ(b->weaponDefs[0].shootingSequences[0].speed, -999.0f);
  EXPECT_EQ(b->projectileTag, "Projectile_Boss");
}

TEST(BossContentFiles, BadBossFilesNameTheFileAndThePath) {
  struct Case {
    const char* pointer;  // where to change the minimal boss
    json value;           // null erases
    // Text that must appear somewhere in the error; an empty string means the changed boss must
    // still parse.
    const char* expected;
  };
  // Several values are chosen to overflow the narrower types: 1e308 does not fit a float, and
  // 4000000000 does not fit a 32-bit int. Both must be refused with the range message and not be
  // cut down to something that passes. The position case also shows that an array element is named
  // by its index, here /position/1.
  const Case cases[] = {
      {"/health", nullptr, "/health: expected a value (required)"},
      {"/health", -5, "/health: expected a number above 0"},
      {"/health", 1e308, "/health: expected a number from -1000000 to 1000000"},
      {"/explosionFrames", 4000000000LL, "/explosionFrames: expected an integer from -1000000 to 1000000"},
      {"/weaponDefs/w/sequences/0/projectiles/0/position", json::array({0, -1e300}),
       "/projectiles/0/position/1: expected a number from -1000000 to 1000000"},
      {"/cracks", json::array({"a", "b", "c", "d", "e"}), "/cracks: expected 3 or 4 crack sprites"},
      {"/fireGroup2", json::array({"f"}), "/fireGroup2: expected two fire overlays"},
      {"/colour", "red", "/colour: expected no such field"},
      {"/weapons/0", "missing", "/weapons/0: expected the name of a weapon in weaponDefs"},
      {"/weaponDefs/w/sequences/0/movement", "Sideways", "/weaponDefs/w/sequences/0/movement: expected \"Central\""},
      {"/weaponDefs/w/sequences/0/projectiles", json::array(), "/weaponDefs/w/sequences/0/projectiles: expected at least one"},
      {"/weaponDefs/w/sequences/0/projectiles/0/position", json::array({1}), "/projectiles/0/position: expected [x, y]"},
      {"/weaponDefs/w/sequences/0/projectiles/0/specialAttack", "Square", "/specialAttack: expected \"Column\""},
      {"/weaponDefs/w/sequences/0/waitTime", -1, "/waitTime: expected a number of at least 0"},
      {"/weaponDefs/w/stopBoss", true, ""},  // valid on its own
      {"/behaviour", "Boss9", "/companions: expected a value (required)"},
      {"/behaviour", "Boss7", "/behaviour: expected \"Boss9\" or nothing"},
      {"/explosionFrames", 5, "/explosionFrames: expected at least 6 frames"},
  };
  for (const Case& c : cases) {
    // Starts afresh for each case, so changes do not pile up.
    json j = Minimal();
    const json::json_pointer ptr(c.pointer);
    // Erasing has to go through the parent: for "/health" that is the document root, and back()
    // gives the key "health". Assignment through a pointer creates a key that is not there yet,
    // which is how "/colour" gets in.
    if (c.value.is_null())
      j[ptr.parent_pointer()].erase(ptr.back());
    else
      j[ptr] = c.value;
    std::string error;
    auto b = BossContent::ParseBoss(j, "bosses/campaign/t.json", &error);
    if (std::string(c.expected).empty()) {
      EXPECT_TRUE(b) << c.pointer << ": " << error;
      continue;
    }
    EXPECT_FALSE(b) << c.pointer;
    // rfind with position 0 can match only at the start, so this is a "begins with" test. The next
    // check accepts the text anywhere, since some expected strings begin partway along the path.
    EXPECT_EQ(error.rfind("bosses/campaign/t.json: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.expected), std::string::npos) << "got: " << error;
  }
}

TEST(BossContentFiles, BadRosterAttacksAndProjectiles) {
  std::string error;
  EXPECT_FALSE(BossContent::ParseRoster(json::parse(R"({"campaign": [{"boss": "a", "upgradesAvailable": ["Armour"]}],
      "daily": [{"boss": "d"}], "random": {"boss": "r"}})"), "bosses/roster.json", &error));
  EXPECT_NE(error.find("bosses/roster.json: /campaign/0/upgradesAvailable/0: expected \"Size\""), std::string::npos) << error;
  // The list is present but empty, and that is refused too.
  EXPECT_FALSE(BossContent::ParseRoster(json::parse(R"({"campaign": [{"boss": "a"}], "daily": [], "random": {"boss": "r"}})"),
                                        "bosses/roster.json", &error));
  EXPECT_NE(error.find("/daily: expected at least one daily boss"), std::string::npos) << error;

  // P names no hit animation, and without one a projectile may not set deleteOnHit to false.
  EXPECT_FALSE(BossContent::ParseProjectiles(json::parse(R"({"P": {"sprite": "s", "collider": [1, 1], "deleteOnHit": false}})"),
                                             "bosses/projectiles.json", &error));
  EXPECT_NE(error.find("/P/deleteOnHit: expected true when there is no hit animation"), std::string::npos) << error;
  // Q is refused because P is the only projectile in the document.
  EXPECT_FALSE(BossContent::ParseProjectiles(
      json::parse(R"({"P": {"sprite": "s", "collider": [1, 1], "bestPerformanceTemplate": "Q"}})"), "bosses/projectiles.json",
      &error));
  EXPECT_NE(error.find("/P/bestPerformanceTemplate: expected the name"), std::string::npos) << error;

  json attacks = json::parse(R"({"warning": ["w"], "collider": [10, 10], "explosion": "e", "groups": [[[0, 0]]],
      "animation": {"duration": 1, "events": [{"time": 0.5, "operation": "Explode"}]}})");
  // The list of pairs, each starting with a string, becomes a JSON object. It holds copies of
  // attacks, so it has to be built again after attacks changes below.
  json all = {{"Column", attacks}, {"Circle", attacks}, {"CrossL", attacks}, {"CrossM", attacks}};
  EXPECT_FALSE(BossContent::ParseSpecialAttacks(all, "bosses/special_attacks.json", &error));
  // All four attacks lack the "Delete" event, yet the message must name Column, although Circle
  // comes first in the library's sorted key order.
  EXPECT_NE(error.find("bosses/special_attacks.json: /Column/animation/events: expected an \"Explode\" and a \"Delete\""),
            std::string::npos)
      << error;
  // With "Delete" added the attack is complete, which leaves the absent CrossM as the only thing
  // to refuse.
  attacks["animation"]["events"].push_back({{"time", 1.0}, {"operation", "Delete"}});
  all = {{"Column", attacks}, {"Circle", attacks}, {"CrossL", attacks}};
  EXPECT_FALSE(BossContent::ParseSpecialAttacks(all, "bosses/special_attacks.json", &error));
  EXPECT_NE(error.find("/CrossM: expected a value (required)"), std::string::npos) << error;
}

TEST(BossContentFiles, CrossFileNamesAreChecked) {
  // A copy, because the shared content behind Real() is const and is used by other tests.
  BossContent c = Real();
  c.roster.campaign[3].boss = "nobody";
  std::string error;
  EXPECT_FALSE(c.Validate(&error));
  EXPECT_EQ(error, "bosses/roster.json: /campaign/3/boss: expected the name of a boss file (no boss \"nobody\")");
  // Copied again so that the bad roster name above does not hide the next fault.
  c = Real();
  // Whichever boss comes first in the container is changed, so the check below looks only for the
  // field and not for the boss's own file.
  c.bosses.begin()->second.projectile = "Nothing";
  EXPECT_FALSE(c.Validate(&error));
  EXPECT_NE(error.find("/projectile: expected the name of a template in bosses/projectiles.json"), std::string::npos);
}

TEST(BossContentFiles, MissingFolderIsAnError) {
  std::string error;
  EXPECT_FALSE(BossContent::Load("/nonexistent-korvane", &error));
  // The roster is the file reported for an absent folder, and "/" stands for the document as a
  // whole.
  EXPECT_EQ(error, "/nonexistent-korvane/bosses/roster.json: /: expected a readable file");
}

// A syntax error and a number too large to hold are both refusals, not throws.
TEST(BossContentFiles, UnreadableJsonIsAnError) {
  // The process id keeps test processes that run at the same time out of each other's folder.
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("kv_boss_json_" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "bosses");
  // "{" is cut off, while "[1e999]" has valid syntax but overflows a double. nlohmann throws
  // out_of_range for the second and not parse_error, so a loader that caught only parse_error
  // would let it through.
  for (const char* text : {"{", "[1e999]"}) {
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before Load reads it. Opening it again in the second round replaces the earlier text.
    std::ofstream(root / "bosses" / "roster.json") << text;
    std::string error;
    EXPECT_FALSE(BossContent::Load(root, &error)) << text;
    // Only the part up to the bracket is compared; the detail after it is left open.
    EXPECT_EQ(error.rfind((root / "bosses" / "roster.json").string() + ": /: expected valid JSON (", 0), 0u) << error;
  }
  // The checks above are EXPECT and not ASSERT, so a failed one still reaches this cleanup.
  std::filesystem::remove_all(root);
}

}  // namespace

#include "engine/sprite_atlas.h"

namespace {

// Every sprite the boss content names exists in the game's sprite folder,
// with the frames the code steps through.
TEST(BossContentFiles, EveryNamedSpriteIsDrawn) {
  const BossContent& c = Real();
  const kv::SpriteAtlas atlas = kv::SpriteAtlas::load(std::string(KORVANE_DATA_DIR) + "/sprites");
  // Extra frames are fine; only too few fail. EXPECT lets one run list several lacking sprites.
  auto need = [&](const std::string& name, std::size_t frames, const std::string& where) {
    EXPECT_GE(atlas.frames(name).size(), frames) << where << ": " << name;
  };
  auto layers = [&](const std::vector<SpriteLayer>& list, std::size_t frames, const std::string& where) {
    for (const auto& l : list) need(l.sprite, frames, where);
  };
  auto boss = [&](const BossDef& b) {
    layers(b.body, 1, b.file);
    layers(b.flash, 1, b.file);
    for (const auto& crack : b.cracks) need(crack, 1, b.file);
    layers(b.fireGroup1, 2, b.file);  // fires flicker through two frames
    layers(b.fireGroup2, 2, b.file);
    // An empty name means there is no such sprite, so nothing is looked up; the hit and shatter
    // frames below follow the same rule.
    if (!b.freeze.sprite.empty()) need(b.freeze.sprite, 2, b.file);
    // The number of frames needed comes from the boss's own definition, so raising explosionFrames
    // without drawing more fails here.
    need(b.explosion, static_cast<std::size_t>(b.explosionFrames), b.file);
  };
  for (const auto& [key, b] : c.bosses) {
    boss(b);
    // Companions hang from their owner's definition and are visited through it, one level deep.
    for (const auto& comp : b.companions) boss(*comp.boss);
  }
  boss(c.random.base);
  // Looping over addresses avoids copying the three part lists; it works because they share one
  // type.
  for (const auto* parts : {&c.random.arms, &c.random.shoulders, &c.random.bodies})
    for (const auto& part : *parts) {
      layers(part.sprites, 1, part.name);
      layers(part.flashes, 1, part.name);
    }
  for (const auto& [name, sa] : c.specialAttacks) {
    layers(sa.warning, 1, name);
    need(sa.explosion, static_cast<std::size_t>(sa.explosionFrames), name);
  }
  for (const auto& [name, p] : c.projectiles) {
    need(p.sprite, 1, name);
    if (!p.hitFrames.empty()) need(p.hitFrames, static_cast<std::size_t>(p.hitFrameCount), name);
    if (!p.shatterFrames.empty()) need(p.shatterFrames, static_cast<std::size_t>(p.shatterFrameCount), name);
  }
}

}  // namespace
