/*
 * Checks the game's own sound data and the loader that turns it into clips. The GameSounds tests
 * share one bank loaded from KORVANE_DATA_DIR, look clips up by name and judge them by measured
 * levels, length and sample steps. The tempo test skips the bank and parses the song files
 * themselves. The BrokenData tests write small JSON files into a temporary folder, load a bank
 * from there and check the clips or the error that comes out.
 */
#include "engine/sound_bank.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "engine/mixer.h"
#include "engine/synth.h"
#include "wav_file.h"

namespace kv {
namespace {

using testing::HasSubstr;

class GameSounds : public testing::Test {
 protected:
  // Runs once for the suite, so the clips are built once rather than for every test. The tests
  // share this bank and must leave it unchanged.
  static void SetUpTestSuite() { bank_ = new SoundBank(SoundBank::load(KORVANE_DATA_DIR)); }
  static void TearDownTestSuite() {
    delete bank_;
    bank_ = nullptr;
  }
  static SoundBank* bank_;
};

SoundBank* GameSounds::bank_ = nullptr;

struct ClipExpectation {
  const char* name;
  double min_seconds;
  double max_seconds;
};

// What the game asks for, with the lengths that suit each use.
constexpr ClipExpectation kGameClips[] = {
    {"music_menu", 30, 120},         {"music_match_1", 45, 180},    {"music_match_2", 45, 180},
    {"music_match_3", 45, 180},
    {"sting_gameover", 2, 12},       {"sfx_boss_explosion", 0.6, 3}, {"sfx_boss_hit", 0.01, 0.15},
    {"sfx_upgrade", 0.2, 1.5},       {"sfx_gameover", 0.5, 3},      {"sfx_barrier", 0.1, 1.5},
    {"sfx_player_hit", 0.1, 0.8},    {"sfx_shot", 0.01, 0.1},
};

TEST_F(GameSounds, EveryClipExistsWithASensibleLengthAndIsHeard) {
  for (const ClipExpectation& want : kGameClips) {
    const auto clip = bank_->find(want.name);
    // Must be fatal, because the lines below read through the pointer.
    ASSERT_NE(clip, nullptr) << want.name;
    EXPECT_EQ(clip->name, want.name);
    EXPECT_GE(clip->seconds(), want.min_seconds) << want.name;
    EXPECT_LE(clip->seconds(), want.max_seconds) << want.name;
    const test::Levels levels = test::measure(clip->samples);
    // -30 dBFS is an rms of about 0.032.
    EXPECT_GT(test::to_dbfs(levels.rms), -30.0f) << want.name;
    // A hundredth of the sample rate is 10 ms, or 480 samples at 48 kHz.
    EXPECT_LT(levels.first_sound, kAudioSampleRate / 100) << want.name << " starts late";
  }
  EXPECT_EQ(bank_->find("music_none"), nullptr);
}

// Both play many times a second in a fight; the shot is the quieter one.
TEST_F(GameSounds, TheShotIsSofterThanABossHit) {
  const auto shot = bank_->find("sfx_shot");
  const auto hit = bank_->find("sfx_boss_hit");
  ASSERT_NE(shot, nullptr);
  ASSERT_NE(hit, nullptr);
  // 3 dB lower means an rms of at most about 0.71 times that of the hit.
  EXPECT_LT(test::to_dbfs(test::measure(shot->samples).rms), test::to_dbfs(test::measure(hit->samples).rms) - 3.0f);
}

TEST_F(GameSounds, NoClipClipsAtFullVolume) {
  for (const std::string& name : bank_->names()) {
    const auto clip = bank_->find(name);
    // Through the mixer at full volume: the output must be the clip itself,
    // within full scale, with the limiter never touching it.
    Mixer mixer(1);
    mixer.play(clip);
    // With one channel, a frame is one sample, so the output lines up with the clip index by
    // index.
    std::vector<float> out(clip->frames());
    mixer.mix(out.data(), static_cast<int>(out.size()));
    const test::Levels levels = test::measure(out);
    EXPECT_EQ(levels.clipped, 0u) << name;
    EXPECT_LT(levels.peak, 1.0f) << name;
    float largest_difference = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
      largest_difference = std::max(largest_difference, std::abs(out[i] - clip->samples[i]));
    }
    // Leaves room for rounding only; any bending by the limiter would show as a larger difference.
    EXPECT_LT(largest_difference, 1e-6f) << name;
  }
}

TEST_F(GameSounds, MenuMusicLoopsWithoutAClick) {
  const auto clip = bank_->find("music_menu");
  ASSERT_NE(clip, nullptr);
  const std::vector<float>& s = clip->samples;
  float largest_step = 0;
  for (std::size_t i = 1; i < s.size(); ++i) largest_step = std::max(largest_step, std::abs(s[i] - s[i - 1]));
  // Looping puts the first sample right after the last. That jump passes if it is no larger than
  // the largest step the music makes anyway.
  EXPECT_LE(std::abs(s.front() - s.back()), largest_step);
}

TEST(GameMusic, MenuIsCalmAndMatchesDrive) {
  auto tempo_of = [](const std::string& name) {
    const std::filesystem::path file = std::filesystem::path(KORVANE_DATA_DIR) / "music" / (name + ".json");
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return parse_song(text, file.string(), name).tempo;
  };
  EXPECT_NEAR(tempo_of("music_menu"), 100, 10);
  int match_tracks = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(KORVANE_DATA_DIR) / "music")) {
    const std::string name = entry.path().stem().string();
    // Searching backwards from position 0 can match only at the very start, so this keeps just the
    // names that begin with the prefix.
    if (name.rfind("music_match_", 0) != 0) continue;
    ++match_tracks;
    EXPECT_NEAR(tempo_of(name), 140, 10) << name;
  }
  // Without this, a folder with no match tracks would pass, as the loop would check nothing.
  EXPECT_GE(match_tracks, 2);
}

TEST_F(GameSounds, SynthesisIsTheSameOnAnyNumberOfThreads) {
  const SoundBank single = SoundBank::load(KORVANE_DATA_DIR, 1);
  // Equal name lists are required first, so that both lookups below find a clip. The samples are
  // then compared exactly, with no tolerance, so the thread count may not change even the
  // rounding.
  ASSERT_EQ(single.names(), bank_->names());
  for (const std::string& name : single.names()) {
    EXPECT_EQ(single.find(name)->samples, bank_->find(name)->samples) << name;
  }
}

class BrokenData : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep tests that run at the same time out of each other's
    // folders.
    dir_ = std::filesystem::temp_directory_path() /
           ("korvane_sound_test_" + std::to_string(::getpid()) + "_" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    // Both folders are needed even when a test fills only one, because load() throws if one is
    // missing.
    std::filesystem::create_directories(dir_ / "music");
    std::filesystem::create_directories(dir_ / "sounds");
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // The temporary stream closes at the end of the statement, so the text is in the file before
  // load() reads it.
  void write(const std::string& file, const std::string& text) { std::ofstream(dir_ / file) << text; }
  std::filesystem::path dir_;
};

TEST_F(BrokenData, ABadFileIsReportedByItsPath) {
  write("sounds/sfx_ok.json", R"({"layers": [{"note": "C5"}]})");
  write("sounds/sfx_bad.json", R"({"layers": [{"note": "C5", "wave": "sine"}]})");
  try {
    SoundBank::load(dir_);
    // Reached only if load() returns without throwing, which must count as a failure.
    ADD_FAILURE();
  } catch (const SoundDataError& error) {
    EXPECT_EQ(error.file(), (dir_ / "sounds/sfx_bad.json").string());
    // file() tells which file is bad and path() the place inside its JSON, with list entries
    // counted from 0.
    EXPECT_EQ(error.path(), "layers[0].wave");
  }
}

TEST_F(BrokenData, TwoFilesGivingOneClipNameAreRefused) {
  // A clip's name is the file name without folder or extension, so both files claim "ping". The
  // error names the one in sounds, which means the music file took the name first.
  write("sounds/ping.json", R"({"layers": [{"note": "C5"}]})");
  write("music/ping.json", R"({"tempo": 120, "instruments": {"i": {}}, "channels": {"c": {"instrument": "i"}},
                                "patterns": {"a": {"c": "C4"}}, "order": ["a"]})");
  try {
    SoundBank::load(dir_);
    ADD_FAILURE();
  } catch (const SoundDataError& error) {
    EXPECT_EQ(error.file(), (dir_ / "sounds/ping.json").string());
    EXPECT_THAT(error.what(), HasSubstr("is taken by"));
  }
}

TEST_F(BrokenData, AMissingFolderIsReported) {
  std::filesystem::remove_all(dir_ / "music");
  EXPECT_THROW(SoundBank::load(dir_), SoundDataError);
}

TEST_F(BrokenData, ClipsAreNamedAfterTheirFilesAndOtherFilesAreIgnored) {
  write("sounds/sfx_ping.json", R"({"layers": [{"note": "C6", "duration": 0.05}]})");
  write("sounds/notes.txt", "not a sound");
  write("music/music_tiny.json", R"({"tempo": 120, "instruments": {"i": {}}, "channels": {"c": {"instrument": "i"}},
                                     "patterns": {"a": {"c": "C4 E4 G4 C5"}}, "order": ["a"], "loop": true})");
  const SoundBank bank = SoundBank::load(dir_);
  EXPECT_EQ(bank.names(), (std::vector<std::string>{"music_tiny", "sfx_ping"}));
  // One beat at tempo 120 lasts 0.5 s, which is 24000 frames at 48 kHz, so the four notes share a
  // beat at 6000 frames each.
  EXPECT_EQ(bank.find("music_tiny")->frames(), 24000u);
}

}  // namespace
}  // namespace kv
