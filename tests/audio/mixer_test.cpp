/*
 * Plays the part of both the game and the audio device: each test sends commands to a Mixer, pulls
 * frames out with mix() or advance(), and compares the samples with clips whose content is known.
 * Constant clips turn an output sample into a reading of gain, and ramp clips turn it into a
 * reading of position. A command is heard only in frames mixed after it, so the order of play,
 * mix, command and mix matters in the tests. The last test alone runs mix() on a second thread.
 * The replaced allocation operators serve the whole program but count only while a flag is set.
 */
#include "engine/mixer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

namespace {

// Counts heap allocations made while `counting` is set, to prove that the
// audio thread's work never allocates.
std::atomic<bool> counting{false};
std::atomic<int> allocations{0};

}  // namespace

// Being global, this also catches allocations made inside the mixer and the standard library.
// malloc(0) may return null, which would look like a failure here, so a size of zero asks for one
// byte.
void* operator new(std::size_t size) {
  if (counting.load(std::memory_order_relaxed)) ++allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// Forwards to the single-object form, so an array allocation is counted once, not twice.
void* operator new[](std::size_t size) { return operator new(size); }
// Counts like the throwing form, but hands null back to the caller when malloc fails.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (counting.load(std::memory_order_relaxed)) ++allocations;
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
// The memory comes from malloc, so these must release it with free. The sized forms ignore the
// size, which free does not need.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace kv {
namespace {

// With frames at 0 the clip has no samples, which is how the empty clip for the refusal check is
// made.
std::shared_ptr<const AudioClip> constant_clip(std::size_t frames, float value) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = "constant";
  clip->samples.assign(frames, value);
  return clip;
}

// Sample i holds i * kRampStep, so the output shows the read position (and
// stays below full scale, where the limiter would bend it).
constexpr float kRampStep = 1e-5f;

// The longest ramp used here has 48000 samples and peaks at 47999 * 1e-5 = 0.47999.
std::shared_ptr<const AudioClip> ramp_clip(std::size_t frames) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = "ramp";
  for (std::size_t i = 0; i < frames; ++i) clip->samples.push_back(static_cast<float>(i) * kRampStep);
  return clip;
}

std::vector<float> mix(Mixer& mixer, int frames) {
  // The fill value of -99 lies far outside full scale, so a sample that mix() failed to write
  // fails the checks. 100 frames on 2 channels need 200 floats.
  std::vector<float> out(static_cast<std::size_t>(frames * mixer.channels()), -99.0f);
  mixer.mix(out.data(), frames);
  return out;
}

struct Gain {
  float volume;
  float master;
  float expected;  // for a clip of constant 0.5
};

class MixerGain : public testing::TestWithParam<Gain> {};

TEST_P(MixerGain, OutputIsSampleTimesVolumeTimesMaster) {
  Mixer mixer(1);
  mixer.set_master_volume(GetParam().master);
  mixer.play(constant_clip(48000, 0.5f), {.volume = GetParam().volume});
  // The master glides to its new value within a few milliseconds.
  const std::vector<float> out = mix(mixer, 4800);
  // Only the last sample is compared, because earlier ones may still be on the glide. The clip is
  // ten times as long as the mix, so it cannot run out first.
  EXPECT_FLOAT_EQ(out.back(), GetParam().expected);
}

// For example, 0.5 * 0.4 * 0.5 gives 0.1. A volume of 3 would give 1.5 without the clamp, and a
// volume of -1 would give -0.5 where 0 is expected.
INSTANTIATE_TEST_SUITE_P(Table, MixerGain,
                         testing::Values(Gain{1, 1, 0.5f}, Gain{0.5f, 1, 0.25f},
                                         Gain{1, 0.25f, 0.125f}, Gain{0.4f, 0.5f, 0.1f},
                                         Gain{0, 1, 0}, Gain{1, 0, 0},
                                         Gain{3, 1, 0.5f} /* volume clamped to 1 */,
                                         Gain{-1, 1, 0}));

TEST(Mixer, VoicesSumAndStereoCopiesToBothChannels) {
  Mixer mixer(2);
  mixer.play(constant_clip(1000, 0.25f), {.volume = 1});
  mixer.play(constant_clip(1000, 0.25f), {.volume = 0.5f});
  const std::vector<float> out = mix(mixer, 100);
  ASSERT_EQ(out.size(), 200u);
  // 0.25 * 1 + 0.25 * 0.5 = 0.375, expected from the first frame on: a new voice starts at its own
  // volume without gliding up to it.
  for (std::size_t i = 0; i < out.size(); ++i) EXPECT_FLOAT_EQ(out[i], 0.375f) << i;
}

TEST(Mixer, SetVolumeGlidesToTheNewValue) {
  Mixer mixer(1);
  const VoiceHandle voice = mixer.play(constant_clip(48000, 1.0f));
  // The voice must already be sounding at 1.0 when the volume changes, so that there is a level to
  // glide from.
  mix(mixer, 10);
  mixer.set_volume(voice, 0.2f);
  const std::vector<float> out = mix(mixer, 4800);
  EXPECT_LT(out[0], 1.0f);
  EXPECT_GT(out[0], 0.9f) << "no jump on the first sample";
  // Equal neighbours are allowed because the level stays flat once it has reached 0.2.
  for (std::size_t i = 1; i < out.size(); ++i) EXPECT_LE(out[i], out[i - 1]);
  EXPECT_FLOAT_EQ(out.back(), 0.2f);
}

class MixerPitch : public testing::TestWithParam<float> {};

TEST_P(MixerPitch, ClipLastsItsLengthOverPitch) {
  const float pitch = GetParam();
  const int frames = 4800;
  // Pitch is the reading speed: 4800 samples last 9600 frames at 0.5 and 3200 at 1.5.
  const int expected = static_cast<int>(std::ceil(frames / pitch));
  Mixer mixer(1);
  const VoiceHandle voice = mixer.play(constant_clip(frames, 0.5f), {.pitch = pitch});
  // Stopping one frame short pins the end exactly. At pitch 1.5 the voice must still play after
  // 3199 frames, sound in frame 3200, then be over and silent.
  const std::vector<float> out = mix(mixer, expected - 1);
  EXPECT_TRUE(mixer.is_playing(voice));
  EXPECT_NE(mix(mixer, 1)[0], 0.0f) << "the last frame still sounds";
  EXPECT_FALSE(mixer.is_playing(voice));
  EXPECT_EQ(mix(mixer, 1)[0], 0.0f);
  for (float sample : out) ASSERT_NE(sample, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Table, MixerPitch, testing::Values(0.5f, 1.0f, 2.0f, 1.5f));

// Frames until the voice ends, moving the mixer on in steps of `chunk`.
template <class Step>
int frames_until_ended(Mixer& mixer, VoiceHandle voice, int chunk, Step step) {
  int frames = 0;
  // The cap keeps a voice that never ends from hanging the test.
  while (mixer.is_playing(voice) && frames < 480000) {
    step(chunk);
    frames += chunk;
  }
  return frames;
}

TEST(Mixer, AdvancingWithoutOutputEndsVoicesWhenMixingWould) {
  struct Case {
    const char* what;
    float pitch;
    bool glide;  // a pitch change mid-way, so the voice glides
    bool stop;   // stopped mid-way, so it fades
  };
  const Case cases[] = {
      {"steady", 1.0f, false, false},
      {"fast", 1.5f, false, false},
      {"gliding", 0.75f, true, false},
      {"stopped", 1.0f, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int ended[2] = {};
    // Each case runs twice on a fresh mixer, first with mix() and then with advance(), and the two
    // frame counts are compared.
    for (int advance = 0; advance < 2; ++advance) {
      Mixer mixer(2);
      const VoiceHandle voice = mixer.play(constant_clip(9000, 0.5f), {.pitch = c.pitch});
      // Sized for the largest step, 1280 frames on two channels, so that the same buffer serves
      // the later steps of one frame.
      std::vector<float> out(2 * 64 * 20);
      auto step = [&](int frames) {
        if (advance) {
          mixer.advance(frames);
        } else {
          mixer.mix(out.data(), frames);
        }
      };
      // Moves into the clip before the pitch change or stop. In the steady case this leaves 9000 -
      // 1280 = 7720 frames to count, and in the fast one (9000 - 1920) / 1.5 = 4720.
      step(64 * 20);
      if (c.glide) mixer.set_pitch(voice, 2.0f);
      if (c.stop) mixer.stop(voice);
      ended[advance] = frames_until_ended(mixer, voice, 1, step);
    }
    EXPECT_NEAR(ended[1], ended[0], 1) << "advance and mix end the voice on the same frame, give or take one";
  }
}

TEST(Mixer, AdvancingFreesTheSlotsOfEndedVoices) {
  // The second argument is the number of voices. With a single slot, the later play() can succeed
  // only if advance() has released it.
  Mixer mixer(1, 1);
  const VoiceHandle first = mixer.play(constant_clip(100, 0.5f));
  EXPECT_FALSE(mixer.play(constant_clip(100, 0.5f)).valid()) << "the only voice is busy";
  mixer.advance(100);
  EXPECT_FALSE(mixer.is_playing(first));
  EXPECT_TRUE(mixer.play(constant_clip(100, 0.5f)).valid());
}

TEST(Mixer, HalfPitchInterpolatesBetweenSamples) {
  Mixer mixer(1);
  mixer.play(ramp_clip(100), {.pitch = 0.5f});
  const std::vector<float> out = mix(mixer, 8);
  // Frame 3 reads position 1.5, midway between samples 1 and 2, and so gives 1.5e-5. The tolerance
  // is far smaller than half a ramp step, so picking the nearest sample would fail.
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(out[i], i * 0.5f * kRampStep, 1e-9f) << i;
}

TEST(Mixer, PitchChangeWhilePlayingGlidesWithoutAStep) {
  Mixer mixer(1);
  const VoiceHandle voice = mixer.play(ramp_clip(48000));
  mix(mixer, 100);
  mixer.set_pitch(voice, 2.0f);
  const std::vector<float> out = mix(mixer, 4800);
  float previous_step = 1.0f;  // in clip samples per output frame
  for (std::size_t i = 1; i < out.size(); ++i) {
    // On a ramp, the rise between two frames divided by kRampStep is the reading speed, which must
    // climb from 1 to 2. The small slack below absorbs float rounding, which the division
    // magnifies.
    const float step = (out[i] - out[i - 1]) / kRampStep;
    ASSERT_GE(step, previous_step - 5e-3f) << i;
    ASSERT_LT(step - previous_step, 0.02f) << "pitch jumped at frame " << i;
    previous_step = step;
  }
  EXPECT_NEAR(previous_step, 2.0f, 5e-3f);
}

TEST(Mixer, PitchZeroHoldsTheVoiceSilently) {
  Mixer mixer(1);
  const VoiceHandle voice = mixer.play(constant_clip(1000, 0.5f));
  mix(mixer, 10);
  mixer.set_pitch(voice, 0.0f);
  // This is 48 times the clip's length, so a voice that still moved on would have ended.
  const std::vector<float> held = mix(mixer, 48000);
  EXPECT_TRUE(mixer.is_playing(voice));
  EXPECT_EQ(held.back(), 0.0f) << "a held voice must not leave a DC offset";
  mixer.set_pitch(voice, 1.0f);
  mix(mixer, 4800);
  EXPECT_FALSE(mixer.is_playing(voice)) << "it resumes and ends";
}

TEST(Mixer, LoopRepeatsUntilLoopIsTurnedOff) {
  Mixer mixer(1);
  const VoiceHandle voice = mixer.play(ramp_clip(100), {.loop = true});
  const std::vector<float> out = mix(mixer, 1000);
  EXPECT_TRUE(mixer.is_playing(voice));
  // Compares every frame with the one a whole pass later, exactly. The wrap goes straight from
  // sample 99 to sample 0, with no gap or blending.
  for (std::size_t i = 0; i + 100 < out.size(); ++i) ASSERT_EQ(out[i], out[i + 100]) << i;
  EXPECT_FLOAT_EQ(out[99], 99 * kRampStep);
  EXPECT_EQ(out[100], 0.0f);
  mixer.set_loop(voice, false);
  // The 1000 frames before were ten whole passes, so the voice stands at the start of the clip and
  // 100 more frames finish it.
  mix(mixer, 100);
  EXPECT_FALSE(mixer.is_playing(voice)) << "ends at the end of its pass";
}

TEST(Mixer, StopEndsAtOnceAndFadesOutWithoutAClick) {
  Mixer mixer(1);
  const VoiceHandle voice = mixer.play(constant_clip(48000, 0.5f));
  mix(mixer, 10);
  mixer.stop(voice);
  // Already false before another mix(): the voice counts as ended while its fade is still to be
  // heard.
  EXPECT_FALSE(mixer.is_playing(voice));
  const std::vector<float> out = mix(mixer, Mixer::kStopFadeFrames + 10);
  EXPECT_GT(out[0], 0.45f);
  for (std::size_t i = 1; i < out.size(); ++i) {
    ASSERT_LE(out[i], out[i - 1]);
    // With steps below 0.01, falling from 0.5 to 0 takes more than 50 frames.
    ASSERT_LT(out[i - 1] - out[i], 0.01f) << "fade steps at " << i;
  }
  EXPECT_EQ(out.back(), 0.0f);
}

TEST(Mixer, StopAllSilencesEveryVoice) {
  Mixer mixer(1);
  // This voice loops, so nothing but a stop would end it.
  const VoiceHandle a = mixer.play(constant_clip(48000, 0.2f), {.loop = true});
  const VoiceHandle b = mixer.play(constant_clip(48000, 0.2f));
  mix(mixer, 10);
  mixer.stop_all();
  EXPECT_FALSE(mixer.is_playing(a));
  EXPECT_FALSE(mixer.is_playing(b));
  EXPECT_EQ(mixer.playing_count(), 0);
  EXPECT_EQ(mix(mixer, Mixer::kStopFadeFrames + 1).back(), 0.0f);
}

TEST(Mixer, StaleHandleDoesNothingToTheVoiceThatReusedItsSlot) {
  Mixer mixer(1, 1);
  const VoiceHandle old_voice = mixer.play(constant_clip(10, 0.1f));
  // Runs past the 10-frame clip so that its only slot is free for the next play().
  mix(mixer, 20);
  EXPECT_FALSE(mixer.is_playing(old_voice));
  const VoiceHandle new_voice = mixer.play(constant_clip(48000, 0.5f));
  ASSERT_TRUE(new_voice.valid());
  EXPECT_EQ(new_voice.slot, old_voice.slot);
  // The slot is the same, so the generation is what tells the two voices apart, and the commands
  // below must be dropped because theirs is old.
  EXPECT_NE(new_voice.generation, old_voice.generation);

  mixer.stop(old_voice);
  mixer.set_volume(old_voice, 0);
  mixer.set_pitch(old_voice, 2);
  mixer.set_loop(old_voice, true);
  EXPECT_FALSE(mixer.is_playing(old_voice));
  EXPECT_TRUE(mixer.is_playing(new_voice));
  // Had the old handle's stop or zero volume got through, this would not be 0.5.
  EXPECT_FLOAT_EQ(mix(mixer, 100).back(), 0.5f);

  const VoiceHandle none;
  mixer.stop(none);
  EXPECT_FALSE(mixer.is_playing(none));
  EXPECT_TRUE(mixer.is_playing(new_voice));
}

TEST(Mixer, RefusesWhenAllVoicesAreBusyAndRecoversWhenOneEnds) {
  Mixer mixer(1, 2);
  const VoiceHandle a = mixer.play(constant_clip(100, 0.1f));
  const VoiceHandle b = mixer.play(constant_clip(1000, 0.1f));
  EXPECT_TRUE(a.valid() && b.valid());
  EXPECT_FALSE(mixer.play(constant_clip(100, 0.1f)).valid());
  // A stopped voice keeps its slot until the audio thread lets go of it.
  mixer.stop(b);
  EXPECT_FALSE(mixer.play(constant_clip(100, 0.1f)).valid());
  // Both slots come free in this mix: one voice finishes its fade, the other runs out of its 100
  // frames.
  mix(mixer, Mixer::kStopFadeFrames + 1);
  EXPECT_TRUE(mixer.play(constant_clip(100, 0.1f)).valid());
  EXPECT_TRUE(mixer.play(constant_clip(100, 0.1f)).valid());
  EXPECT_FALSE(mixer.play(nullptr).valid());
  EXPECT_FALSE(mixer.play(constant_clip(0, 0)).valid());
}

TEST(Mixer, CommandsBeyondTheQueueAreKeptInOrder) {
  Mixer mixer(1, 1000);
  std::vector<VoiceHandle> voices;
  const auto clip = constant_clip(48000, 0.001f);
  for (int i = 0; i < 600; ++i) voices.push_back(mixer.play(clip));
  // With the 600 plays this makes 900 commands. A stop that overtook its play would leave that
  // voice sounding, and the final level would be too high.
  for (int i = 0; i < 300; ++i) mixer.stop(voices[static_cast<std::size_t>(i)]);
  // The queue holds 256; the rest waits on the game side until flushed.
  std::vector<float> out;
  // Each round lets mix() empty the queue and flush() refill it from the commands still waiting.
  // 900 commands need four fillings of 256, so eight rounds leave room for the fades.
  for (int round = 0; round < 8; ++round) {
    out = mix(mixer, Mixer::kStopFadeFrames + 1);
    mixer.flush();
  }
  EXPECT_NEAR(out.back(), 0.3f, 1e-4f) << "300 voices left, each at 0.001";
  EXPECT_EQ(mixer.playing_count(), 300);
}

TEST(Mixer, LimiterKeepsTheSumWithinFullScale) {
  Mixer mixer(1);
  // Unlimited, the four voices would add up to 3.6.
  for (int i = 0; i < 4; ++i) mixer.play(constant_clip(4800, 0.9f));
  const std::vector<float> out = mix(mixer, 4800);
  for (float sample : out) ASSERT_LE(std::abs(sample), 1.0f);
  EXPECT_GT(out.back(), 0.99f) << "limited to full scale, not muted";
}

TEST(Mixer, MixDoesNotAllocate) {
  Mixer mixer(2);
  for (int i = 0; i < 32; ++i) {
    mixer.play(ramp_clip(2000), {.volume = 0.01f, .pitch = 0.5f + i * 0.05f, .loop = i % 2 == 0});
  }
  std::vector<float> out(2 * 4096);
  allocations = 0;
  counting = true;
  // These 81920 frames outlast the 2000-sample clips even at the lowest pitch, so both looping and
  // ending voices are covered.
  for (int i = 0; i < 20; ++i) mixer.mix(out.data(), 4096);
  // Cleared before the check, since the test framework may allocate too.
  counting = false;
  EXPECT_EQ(allocations.load(), 0);
}

TEST(Mixer, GameAndAudioThreadsRunTogether) {
  // With 16 voices and 20000 plays, refusals are part of the run, so only valid handles are kept.
  Mixer mixer(2, 16);
  const auto clip = constant_clip(300, 0.01f);
  std::atomic<bool> done{false};
  std::thread audio([&] {
    std::vector<float> out(2 * 128);
    while (!done.load()) mixer.mix(out.data(), 128);
  });
  std::vector<VoiceHandle> voices;
  for (int i = 0; i < 20000; ++i) {
    const VoiceHandle voice = mixer.play(clip, {.pitch = 0.5f + (i % 7) * 0.25f, .loop = i % 3 == 0});
    if (voice.valid()) voices.push_back(voice);
    if (i % 5 == 0 && !voices.empty()) {
      mixer.set_pitch(voices.back(), 1.5f);
      // The list also holds voices that have since ended, so stale handles are sent while the
      // audio thread is mixing.
      mixer.stop(voices[voices.size() / 2]);
    }
    if (voices.size() > 64) voices.erase(voices.begin(), voices.begin() + 32);
  }
  mixer.stop_all();
  done = true;
  // After the join no other thread calls mix(), so this one may do so to carry out what is still
  // queued.
  audio.join();
  std::vector<float> out(2 * 1024);
  mixer.mix(out.data(), 1024);
  EXPECT_EQ(mixer.playing_count(), 0);
  EXPECT_EQ(out.back(), 0.0f);
  EXPECT_TRUE(mixer.play(clip).valid());
}

}  // namespace
}  // namespace kv
