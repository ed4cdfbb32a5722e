#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "engine/audio_clip.h"

namespace kv {

// Names one playing voice. The generation changes every time the slot is
// reused, so a handle kept after its sound ended (or was stopped) does nothing.
struct VoiceHandle {
  std::uint32_t slot = 0;
  std::uint32_t generation = 0;  // 0: no voice

  bool valid() const { return generation != 0; }
  friend bool operator==(const VoiceHandle&, const VoiceHandle&) = default;
};

struct PlayParams {
  float volume = 1;  // clamped to [0, 1]
  float pitch = 1;   // playback rate; clamped to [0, 8]; 0 holds the voice
  bool loop = false;
};

// Our software mixer: a fixed pool of voices that play mono clips with
// volume, pitch (linear-interpolated resampling) and looping, summed under a
// master volume into mono or interleaved stereo.
//
// Threads: every method except mix() belongs to one game thread; mix() belongs
// to one audio thread (the device callback, or whoever pumps the mixer when
// there is no device). They meet only through a lock-free single-producer
// queue (play, stop) and per-voice atomics (volume, pitch, loop, ended), and
// mix() never allocates or blocks.
//
// NOTE: a stopped voice fades out over a few milliseconds instead of cutting
// off (which clicks). is_playing() turns false at once; the slot is reused
// only after the audio thread has let go of it. Clips stay alive until then
// because the game side keeps a reference per slot.
class Mixer {
 public:
  static constexpr int kDefaultVoices = 64;
  // Length of the fade of a stopped voice.
  static constexpr int kStopFadeFrames = kAudioSampleRate / 200;

  explicit Mixer(int channels = 2, int voices = kDefaultVoices);
  ~Mixer();
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  int channels() const { return channels_; }
  int voice_count() const { return static_cast<int>(slots_.size()); }

  // Game thread. play() starts the clip from its first sample and returns an
  // invalid handle when the clip is empty or every voice is busy.
  VoiceHandle play(std::shared_ptr<const AudioClip> clip,
                   const PlayParams& params = {});
  void stop(VoiceHandle voice);
  void stop_all();
  bool is_playing(VoiceHandle voice) const;
  // Changes glide over a few milliseconds, so fades and slow motion never
  // step audibly.
  void set_volume(VoiceHandle voice, float volume);
  void set_pitch(VoiceHandle voice, float pitch);
  void set_loop(VoiceHandle voice, bool loop);
  void set_master_volume(float volume);
  float master_volume() const;
  // Voices the game side counts as playing.
  int playing_count() const;
  // Hands commands that did not fit into the queue to the audio thread;
  // every other game-thread call does this too.
  void flush();

  // Audio thread: writes frames * channels() samples.
  void mix(float* out, int frames);
  // Audio thread, when nobody listens: moves every voice on by `frames` as
  // mix() would (to within a sample), ending those that run out, without
  // computing any output.
  void advance(int frames);

 private:
  enum class CommandType : std::uint8_t { Play, Stop, StopAll };
  struct Command {
    CommandType type = CommandType::Play;
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;
    const float* samples = nullptr;
    std::uint32_t frames = 0;
  };
  // One producer, one consumer; capacity a power of two.
  class CommandQueue {
   public:
    static constexpr std::size_t kCapacity = 256;
    bool push(const Command& command);
    bool pop(Command& command);

   private:
    Command items_[kCapacity];
    alignas(64) std::atomic<std::size_t> head_{0};  // written by the consumer
    alignas(64) std::atomic<std::size_t> tail_{0};  // written by the producer
  };
  // What both threads read about a voice.
  struct Shared {
    std::atomic<float> volume{1};
    std::atomic<float> pitch{1};
    std::atomic<bool> loop{false};
    // Generation of the last voice in this slot that the audio thread let go.
    std::atomic<std::uint32_t> ended{0};
  };
  // The game thread's view of a slot.
  struct Slot {
    std::uint32_t generation = 0;
    bool stopped = true;
    std::shared_ptr<const AudioClip> clip;
  };
  // The audio thread's voice.
  struct Voice {
    std::uint32_t generation = 0;
    const float* samples = nullptr;
    std::uint32_t frames = 0;
    double position = 0;
    float pitch = 1;
    float volume = 1;
    int fade = 0;  // frames left of a stop fade; 0 when not stopping
    bool active = false;
  };

  const Slot* live_slot(VoiceHandle voice) const;
  void send(const Command& command);
  void apply(const Command& command);
  void end_voice(std::uint32_t index);
  void mix_voice(std::uint32_t index, float* sum, int frames);  // sum null: advance only

  int channels_;
  std::vector<Slot> slots_;
  std::unique_ptr<Shared[]> shared_;
  std::vector<Voice> voices_;
  CommandQueue queue_;
  std::deque<Command> backlog_;
  std::atomic<float> master_target_{1};
  std::uint32_t next_generation_ = 1;
  // Audio-thread state.
  float master_ = 1;
  float limiter_gain_ = 1;
  std::vector<float> sum_;
};

}  // namespace kv
