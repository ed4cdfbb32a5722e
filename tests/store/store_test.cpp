/*
 * Checks what callers see of the key-value store: typed values, defaults, deletion, counters and
 * pending changes. The parameterised tests run the same steps on both kinds of store, writing
 * through store_ and reading through the reference that reopen() returns. The last test uses a
 * file store alone, because it counts commits.
 */
#include "engine/store.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <memory>

#include "temp_dir.h"

namespace {

using kv::Store;
using kv::StoreType;

// Every behaviour runs against the in-memory store and the file store; for
// the file store, reopen() commits, closes and opens the file again, so each
// check also proves the value came back from disk.
class StoreBehaviour : public ::testing::TestWithParam<bool> {
 protected:
  // A failed assertion here keeps the test body from running, so the tests can use store_ without
  // checking it.
  void SetUp() override {
    if (persistent()) {
      file_ = dir_ / "korvane.store";
      auto opened = Store::open(file_);
      ASSERT_TRUE(opened) << opened.error;
      store_ = std::move(opened.store);
    } else {
      store_ = Store::in_memory();
    }
  }

  // The test parameter: true for the file store, false for the in-memory one.
  bool persistent() const { return GetParam(); }

  // With a file store, earlier references to the store dangle after this call, so tests go on with
  // the one returned. The old store is destroyed before the file is opened again, which leaves no
  // value in memory to hide a failed save. The in-memory store is handed back unchanged.
  Store& reopen() {
    if (persistent()) {
      EXPECT_TRUE(store_->end_frame());
      store_.reset();
      auto opened = Store::open(file_);
      EXPECT_TRUE(opened) << opened.error;
      store_ = std::move(opened.store);
    }
    return *store_;
  }

  // Members are destroyed in reverse order, so store_ closes its file before dir_ deletes the
  // directory around it.
  TempDir dir_;
  std::filesystem::path file_;
  std::unique_ptr<Store> store_;
};

TEST_P(StoreBehaviour, EveryTypeRoundTripsAtItsLimits) {
  Store& s = *store_;
  s.set_int("int_min", std::numeric_limits<std::int32_t>::min());
  s.set_int("int_max", std::numeric_limits<std::int32_t>::max());
  s.set_int("zero", 0);
  s.set_float("pi", 3.14159274f);
  s.set_float("negative_zero", -0.0f);
  s.set_float("tiny", std::numeric_limits<float>::denorm_min());
  s.set_float("infinity", std::numeric_limits<float>::infinity());
  s.set_float("nan", std::numeric_limits<float>::quiet_NaN());
  s.set_string("empty", "");
  s.set_string("text", "Spaceship \xc3\xa9\t\"quoted\"\n");
  // The length 3 is given because a string built from the literal alone would end at the NUL byte.
  s.set_string("with_nul", std::string("a\0b", 3));
  s.set_string("long", std::string(100000, 'x'));

  Store& r = reopen();
  EXPECT_EQ(r.get_int("int_min"), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(r.get_int("int_max"), std::numeric_limits<std::int32_t>::max());
  EXPECT_TRUE(r.exists("zero"));
  EXPECT_EQ(r.type_of("zero"), StoreType::Int);
  EXPECT_EQ(r.get_float("pi"), 3.14159274f);
  // -0.0f compares equal to 0.0f, so only the bits can show that the sign was kept.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(r.get_float("negative_zero")),
            std::bit_cast<std::uint32_t>(-0.0f));
  EXPECT_EQ(r.get_float("tiny"), std::numeric_limits<float>::denorm_min());
  EXPECT_EQ(r.get_float("infinity"), std::numeric_limits<float>::infinity());
  // NaN is unequal even to itself, so an ordinary comparison would fail on a correct value.
  EXPECT_TRUE(std::isnan(r.get_float("nan")));
  EXPECT_EQ(r.type_of("nan"), StoreType::Float);
  EXPECT_TRUE(r.exists("empty"));
  EXPECT_EQ(r.type_of("empty"), StoreType::String);
  EXPECT_EQ(r.get_string("text"), "Spaceship \xc3\xa9\t\"quoted\"\n");
  EXPECT_EQ(r.get_string("with_nul"), std::string("a\0b", 3));
  EXPECT_EQ(r.get_string("long"), std::string(100000, 'x'));
  EXPECT_EQ(r.size(), 12u);
}

TEST_P(StoreBehaviour, WritingAnotherTypeReplacesTheValue) {
  Store& s = *store_;
  s.set_int("weapon1_dps", 0);
  s.set_float("weapon1_dps", 12.5f);
  s.set_string("name", "Ace");
  s.set_int("name", 7);
  s.set_float("ratio", 0.5f);
  s.set_string("ratio", "half");

  Store& r = reopen();
  EXPECT_EQ(r.type_of("weapon1_dps"), StoreType::Float);
  EXPECT_EQ(r.get_float("weapon1_dps"), 12.5f);
  // A getter of the wrong type acts as if the key were missing and doesn't convert: 12.5 is not
  // read as 12, and the default 0 comes back.
  EXPECT_EQ(r.get_int("weapon1_dps"), 0) << "the old integer is gone";
  EXPECT_EQ(r.type_of("name"), StoreType::Int);
  EXPECT_EQ(r.get_int("name"), 7);
  EXPECT_EQ(r.get_string("name"), "");
  EXPECT_EQ(r.get_string("ratio"), "half");
  // The explicit default tells "no float here" apart from a stored 0.
  EXPECT_EQ(r.get_float("ratio", -1.0f), -1.0f);
  EXPECT_EQ(r.size(), 3u);
}

TEST_P(StoreBehaviour, MissingKeysReadAsDefaults) {
  Store& s = *store_;
  EXPECT_FALSE(s.exists("tickets"));
  EXPECT_EQ(s.type_of("tickets"), std::nullopt);
  EXPECT_EQ(s.get_int("tickets"), 0);
  EXPECT_EQ(s.get_float("bossFight_normal_time"), 0.0f);
  EXPECT_EQ(s.get_string("name"), "");
  EXPECT_EQ(s.get_int("tickets", 5), 5);
  EXPECT_EQ(s.get_float("bossFight_normal_time", -1.0f), -1.0f);
  EXPECT_EQ(s.get_string("online_teammate", "unknown"), "unknown");
  EXPECT_FALSE(s.exists("tickets")) << "reading never creates a key";
  EXPECT_EQ(s.size(), 0u);
}

TEST_P(StoreBehaviour, DeletedKeysAreGoneAndCanComeBack) {
  Store& s = *store_;
  s.set_int("Online_Warning", 1);
  s.set_string("keep", "yes");
  Store& first = reopen();
  first.remove("Online_Warning");
  // Removing a key that doesn't exist is allowed and has no effect.
  first.remove("never_existed");
  EXPECT_FALSE(first.exists("Online_Warning"));
  EXPECT_EQ(first.get_int("Online_Warning", 9), 9);
  EXPECT_EQ(first.keys(), std::vector<std::string>{"keep"});

  Store& second = reopen();
  EXPECT_FALSE(second.exists("Online_Warning"));
  EXPECT_EQ(second.get_string("keep"), "yes");

  // Deleted and written again in one frame: the new value is what lasts.
  second.set_int("flag", 1);
  Store& third = reopen();
  // The key is on disk at this point, so the pending delete has to be replaced by the later write
  // and not applied after it.
  third.remove("flag");
  third.set_string("flag", "again");
  Store& fourth = reopen();
  EXPECT_EQ(fourth.type_of("flag"), StoreType::String);
  EXPECT_EQ(fourth.get_string("flag"), "again");
  EXPECT_EQ(fourth.size(), 2u);
}

TEST_P(StoreBehaviour, KeysAreCaseSensitive) {
  Store& s = *store_;
  s.set_int("Map", 3);
  s.set_int("map", 1);
  s.set_string("VIP", "upper");
  Store& r = reopen();
  EXPECT_EQ(r.get_int("Map"), 3);
  EXPECT_EQ(r.get_int("map"), 1);
  EXPECT_FALSE(r.exists("MAP"));
  EXPECT_FALSE(r.exists("vip"));
  // Keys come back in byte order, capitals first. The extra parentheses keep the commas in the
  // list from splitting the macro's arguments.
  EXPECT_EQ(r.keys(), (std::vector<std::string>{"Map", "VIP", "map"}));
}

TEST_P(StoreBehaviour, CountersAndNumberedKeys) {
  Store& s = *store_;
  // A missing key counts from 0, so each of the 21 keys becomes 1, and the extra call for ship 7
  // makes it 2.
  for (int ship = 1; ship <= 21; ++ship) s.add_int("used_ship" + std::to_string(ship));
  EXPECT_EQ(s.add_int("used_ship7"), 2);
  s.set_int("near_max", std::numeric_limits<std::int32_t>::max() - 1);
  // Sums stop at the limits instead of wrapping: max - 1 + 5 gives max, and below, min - 1 stays
  // at min. The missing key near_min reaches min exactly, as 0 + min.
  EXPECT_EQ(s.add_int("near_max", 5), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(s.add_int("near_min", std::numeric_limits<std::int32_t>::min()),
            std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(s.add_int("near_min", -1), std::numeric_limits<std::int32_t>::min());
  s.set_string("as_text", "12");
  // The text "12" is not parsed. The counter starts at 0, gives 1, and the key becomes an int.
  EXPECT_EQ(s.add_int("as_text"), 1) << "a key of another type counts from 0";

  Store& r = reopen();
  EXPECT_EQ(r.get_int("used_ship7"), 2);
  EXPECT_EQ(r.get_int("used_ship21"), 1);
  EXPECT_EQ(r.get_int("near_max"), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(r.type_of("as_text"), StoreType::Int);
}

// Names the two runs File and InMemory in the test output instead of numbering them.
INSTANTIATE_TEST_SUITE_P(Store, StoreBehaviour, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "File" : "InMemory"; });

TEST(StoreFrame, WritesAreVisibleAtOnceAndCommittedOncePerFrame) {
  TempDir dir;
  auto opened = Store::open(dir / "korvane.store");
  ASSERT_TRUE(opened) << opened.error;
  Store& s = *opened.store;

  for (int i = 0; i < 100; ++i) {
    // Each round reads back the value just written, which works only if pending writes are visible
    // before any commit.
    s.set_int("menuOpens", s.get_int("menuOpens") + 1);
    ASSERT_EQ(s.get_int("menuOpens"), i + 1);
  }
  s.set_string("name", "Ace");
  s.remove("nothing");
  // The hundred writes to menuOpens count as one entry and name as the other; removing a key that
  // was never there adds none.
  EXPECT_EQ(s.pending(), 2u) << "one pending entry per key, however often written";
  EXPECT_EQ(s.commit_count(), 0u) << "nothing reaches the file before the frame ends";

  EXPECT_TRUE(s.end_frame());
  EXPECT_EQ(s.commit_count(), 1u);
  EXPECT_EQ(s.pending(), 0u);

  EXPECT_TRUE(s.end_frame());
  EXPECT_EQ(s.commit_count(), 1u) << "a frame without changes commits nothing";

  s.set_int("menuOpens", 100);  // the value it already holds
  s.set_string("name", "Ace");
  s.remove("absent");
  EXPECT_EQ(s.pending(), 0u) << "writing an unchanged value is no change";
  EXPECT_TRUE(s.end_frame());
  EXPECT_EQ(s.commit_count(), 1u);

  // 100 and 100.0f are equal as numbers, so the comparison with the stored value has to include
  // its type.
  s.set_float("menuOpens", 100.0f);
  EXPECT_EQ(s.pending(), 1u) << "the same number as another type is a change";
}

}  // namespace
