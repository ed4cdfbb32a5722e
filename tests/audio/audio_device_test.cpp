/*
 * Checks an audio device driving a real mixer in two settings: SDL's dummy driver, where an audio
 * thread pulls samples, and a driver name that cannot be opened, where update() moves the mixer
 * on. SDL picks its driver from the environment, so each test sets SDL_AUDIODRIVER before building
 * the device. The mixer and log capture are declared first and so outlive it.
 */
#include "engine/sdl/audio_device.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/log.h"
#include "engine/mixer.h"

namespace kv {
namespace {

std::shared_ptr<const AudioClip> tone(double seconds) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = "tone";
  clip->samples.assign(static_cast<std::size_t>(seconds * kAudioSampleRate), 0.1f);
  return clip;
}

// Collects log lines for the length of a test.
class LogCapture {
 public:
  LogCapture() {
    previous_ = set_log_sink([this](LogLevel, std::string_view text) { lines.emplace_back(text); });
  }
  // The sink holds a pointer to this object, so the previous one must be back before lines is
  // destroyed.
  ~LogCapture() { set_log_sink(previous_); }
  std::vector<std::string> lines;

 private:
  LogSink previous_;
};

TEST(AudioDevice, DummyDriverOpensAndPullsTheMixer) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  Mixer mixer(2);
  LogCapture log;
  sdl::AudioDevice device(mixer);
  ASSERT_TRUE(device.is_open());
  EXPECT_EQ(device.driver(), "dummy");
  EXPECT_TRUE(log.lines.empty());
  const VoiceHandle voice = mixer.play(tone(0.05));
  ASSERT_TRUE(mixer.is_playing(voice));
  // The audio thread plays the clip in real time; allow a loaded machine
  // plenty of slack.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (mixer.is_playing(voice) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_FALSE(mixer.is_playing(voice));
}

TEST(AudioDevice, WithoutADeviceItLogsOnceAndAdvancesTheMixerByRealTime) {
  setenv("SDL_AUDIODRIVER", "korvane_no_such_driver", 1);
  Mixer mixer(2);
  LogCapture log;
  {
    sdl::AudioDevice device(mixer);
    EXPECT_FALSE(device.is_open());
    EXPECT_TRUE(device.driver().empty());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].rfind("Audio off: ", 0), 0u) << log.lines[0];

    const VoiceHandle voice = mixer.play(tone(0.3));
    device.update(0.1);
    // About 0.117 s have passed here, ten more frames make 0.283 s, and the final 1/30 s reaches
    // 0.317 s, past the 0.3 s clip.
    device.update(1.0 / 60);
    EXPECT_TRUE(mixer.is_playing(voice));
    for (int frame = 0; frame < 10; ++frame) device.update(1.0 / 60);
    EXPECT_TRUE(mixer.is_playing(voice)) << "0.283 s played";
    device.update(0.0);
    device.update(1.0 / 30);
    EXPECT_FALSE(mixer.is_playing(voice));
  }
  // Checked after the device is gone, so closing it must not log either.
  EXPECT_EQ(log.lines.size(), 1u);
  unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace kv
