// Sound sources on objects through the world's mixer, and the audio service
// that advances the mixer when no device pulls from it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/audio_service.h"
#include "engine/audio_source.h"
#include "engine/world.h"

namespace {

// Plays sounds on components in a headless world and uses world.step as the clock, so a clip's end
// comes from counted frames and not from a device. The fixture makes its world current, then keeps
// the mixer of that world's audio service; a test starts a source and checks it through is_playing
// or through the mixer's count of voices. The tests of the service itself build their own worlds,
// because they also cover installing the bank and handing the mixer's clock to an output.
class AudioSourceTest : public ::testing::Test {
 protected:
  kv::World world;
  kv::World::Scope scope{world};
  kv::Mixer& mixer = kv::AudioService::Of(world).mixer();

  // The clip is a constant 0.5, so mixed output has a known level, and its length is seconds times
  // the sample rate.
  kv::AudioSource* MakeSource(float seconds) {
    auto clip = std::make_shared<kv::AudioClip>();
    clip->name = "beep";
    clip->samples.assign(static_cast<std::size_t>(seconds * kv::kAudioSampleRate), 0.5f);
    auto* source = world.create_object("Source")->add_component<kv::AudioSource>();
    source->clip = clip;
    return source;
  }
  // Steps in frames of 0.05 s. Adding 0.5 before the cast rounds to the nearest frame: 0.3 s gives
  // 6.5, cut to 6, where a float product just under 6 would otherwise lose a frame.
  void Run(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 20.0f + 0.5f); ++i) world.step(0.05f);
  }
};

TEST_F(AudioSourceTest, PlaysUntilTheClipEndsInRealTime) {
  kv::AudioSource* source = MakeSource(0.3f);
  source->play();
  EXPECT_TRUE(source->is_playing());
  world.time().time_scale = 0.0f;  // a paused game still hears its sounds end
  // After 0.2 s the 0.3 s clip still has 0.1 s left; the second run passes its end.
  Run(0.2f);
  EXPECT_TRUE(source->is_playing());
  Run(0.2f);
  EXPECT_FALSE(source->is_playing());
  EXPECT_EQ(mixer.playing_count(), 0);
}

TEST_F(AudioSourceTest, LoopStopAndRestart) {
  kv::AudioSource* source = MakeSource(0.1f);
  source->loop = true;
  source->play();
  // Five times the length of the 0.1 s clip, so only looping can keep it playing.
  Run(0.5f);
  EXPECT_TRUE(source->is_playing());
  source->stop();
  EXPECT_FALSE(source->is_playing());
  source->play();
  source->play();  // from the start again: still one voice
  EXPECT_EQ(mixer.playing_count(), 1);
  // The change has to reach the voice that is already playing, which then ends with its current
  // pass.
  source->set_loop(false);
  Run(0.3f);
  EXPECT_FALSE(source->is_playing());
}

TEST_F(AudioSourceTest, DisablingOrDestroyingStopsTheSound) {
  kv::AudioSource* first = MakeSource(2.0f);
  kv::AudioSource* second = MakeSource(2.0f);
  first->play();
  second->play();
  EXPECT_EQ(mixer.playing_count(), 2);
  first->game_object().set_active(false);
  EXPECT_FALSE(first->is_playing());
  world.destroy(&second->game_object());
  // The step gives the world a frame to carry out the destruction. At 0.01 s it is far too short
  // for a 2 s clip to end by itself.
  world.step(0.01f);
  EXPECT_EQ(mixer.playing_count(), 0);
}

TEST_F(AudioSourceTest, PlayOnAwakeAndEmptyClip) {
  kv::AudioSource* source = MakeSource(1.0f);
  // The component was added to an active object, so play_on_awake is set while the object is off
  // and takes effect when it is switched on again.
  source->game_object().set_active(false);
  source->play_on_awake = true;
  source->game_object().set_active(true);
  EXPECT_TRUE(source->is_playing());

  auto* silent = world.create_object("Silent")->add_component<kv::AudioSource>();
  silent->play();
  EXPECT_FALSE(silent->is_playing());
  silent->set_clip("no such clip");
  EXPECT_EQ(silent->clip, nullptr);
}

TEST_F(AudioSourceTest, VolumeAndPitchReachThePlayingVoice) {
  kv::AudioSource* source = MakeSource(0.4f);
  source->play();
  source->set_pitch(2.0f);  // twice as fast: over in 0.2 s
  source->set_volume(0.3f);
  EXPECT_FLOAT_EQ(source->pitch, 2.0f);
  EXPECT_FLOAT_EQ(source->volume, 0.3f);
  // 0.3 s lies between the 0.2 s at double pitch and the full 0.4 s, so a pitch that changed only
  // the field would leave the sound playing.
  Run(0.3f);
  EXPECT_FALSE(source->is_playing());
}

TEST(AudioService, InstallsTheGameBank) {
  kv::World world;
  kv::World::Scope scope(world);
  // An empty string means success; otherwise the result describes the error.
  ASSERT_EQ(kv::AudioService::install(world, KORVANE_DATA_DIR), "");
  kv::AudioService& audio = kv::AudioService::Of(world);
  for (const char* name : {"music_menu", "music_match_1", "music_match_2", "sfx_boss_explosion", "sfx_boss_hit",
                           "sfx_upgrade", "sfx_gameover", "sfx_barrier", "sfx_player_hit"})
    EXPECT_NE(audio.clip(name), nullptr) << name;
  auto* source = world.create_object("Hit")->add_component<kv::AudioSource>();
  source->set_clip("sfx_boss_hit");
  source->play();
  EXPECT_TRUE(source->is_playing());
}

TEST(AudioService, BadContentIsReported) {
  kv::World world;
  const std::filesystem::path missing = std::filesystem::temp_directory_path() / "korvane-no-such-data";
  EXPECT_NE(kv::AudioService::install(world, missing), "");
}

TEST_F(AudioSourceTest, HeadlessFramesMixOnlyWhenAskedToKeepTheOutput) {
  kv::AudioService& audio = kv::AudioService::Of(world);
  kv::AudioSource* source = MakeSource(1.0f);
  source->play();
  world.step(0.05f);
  EXPECT_TRUE(audio.headless_mix().empty()) << "nobody listens, so nothing is mixed";
  audio.keep_headless_mix(true);
  world.step(0.05f);
  // One frame of 0.05 s, with two interleaved samples for each moment, one per channel.
  ASSERT_EQ(audio.headless_mix().size(), static_cast<std::size_t>(0.05 * kv::kAudioSampleRate) * 2);
  EXPECT_FLOAT_EQ(audio.headless_mix().back(), 0.5f) << "the clip's level, in both channels";
}

TEST(AudioService, OutputIsUpdatedEveryFrameWithRealTime) {
  kv::World world;
  kv::World::Scope scope(world);
  auto output = std::make_shared<int>(0);
  double total = 0;
  kv::AudioService::Of(world).set_output(output, [&](double seconds) { total += seconds; });
  world.time().time_scale = 0.0f;
  for (int i = 0; i < 10; ++i) world.step(0.05f);
  EXPECT_NEAR(total, 0.5, 1e-6);
  EXPECT_TRUE(kv::AudioService::Of(world).has_output());
}

}  // namespace
