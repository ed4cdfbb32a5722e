/*
 * Plays mono clips through a fixed pool of voices, with the work split between a game thread and
 * an audio thread. Game-side calls claim a slot, write its atomics and send a command through the
 * queue, or through the backlog when the queue is full. mix() and advance() first drain the queue
 * into the voices, then move the active voices on in chunks. When a voice finishes, its generation
 * is published in `ended`, which is what makes its slot free for play() again.
 */
#include "engine/mixer.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

// If these atomics fell back to a lock, the audio thread could end up waiting for the game thread.
static_assert(std::atomic<float>::is_always_lock_free);
static_assert(std::atomic<std::uint32_t>::is_always_lock_free);

// The audio thread works in chunks so its scratch buffer has a fixed size.
constexpr int kChunkFrames = 256;

// One-pole smoothing factor per sample for a time constant in seconds.
float smoothing(double seconds) {
  // After `seconds` worth of samples the remaining distance has shrunk to 1/e, about 37%.
  return static_cast<float>(1.0 - std::exp(-1.0 / (seconds * kAudioSampleRate)));
}
const float kPitchGlide = smoothing(0.010);
const float kVolumeGlide = smoothing(0.005);
// The limiter recovers from a peak over about 100 ms.
const float kLimiterRelease = smoothing(0.100);

// Moves value towards target; lands on it once the rest is inaudible.
inline void glide(float& value, float target, float factor) {
  // Landing exactly on the target matters: mix_voice() compares with == to choose its steady path,
  // which a merely approaching value might not reach.
  const float rest = target - value;
  value = std::abs(rest) < 1e-5f ? target : value + rest * factor;
}

float clamp_volume(float volume) {
  return volume > 0 ? std::min(volume, 1.0f) : 0.0f;  // NaN becomes 0
}

float clamp_pitch(float pitch) {
  return pitch > 0 ? std::min(pitch, 8.0f) : 0.0f;  // NaN becomes 0
}

}  // namespace

bool Mixer::CommandQueue::push(const Command& command) {
  const std::size_t tail = tail_.load(std::memory_order_relaxed);
  // Both counters run on without wrapping to the capacity, so their difference is the fill level.
  // With tail 300 and head 44 the queue holds 256 commands and is full.
  if (tail - head_.load(std::memory_order_acquire) == kCapacity) return false;
  items_[tail % kCapacity] = command;
  // The release store publishes the item written above; pop() acquires tail_ before it reads that
  // item.
  tail_.store(tail + 1, std::memory_order_release);
  return true;
}

bool Mixer::CommandQueue::pop(Command& command) {
  const std::size_t head = head_.load(std::memory_order_relaxed);
  if (head == tail_.load(std::memory_order_acquire)) return false;
  command = items_[head % kCapacity];
  // Released after the copy, so the producer cannot overwrite the item while it is still being
  // read.
  head_.store(head + 1, std::memory_order_release);
  return true;
}

// Members initialise in declaration order, so slots_ must stay declared before shared_ and
// voices_, which take their size from it. sum_ is allocated here so that mix() does not have to.
Mixer::Mixer(int channels, int voices)
    : channels_(std::clamp(channels, 1, 8)),
      slots_(static_cast<std::size_t>(std::max(voices, 1))),
      shared_(std::make_unique<Shared[]>(slots_.size())),
      voices_(slots_.size()),
      sum_(kChunkFrames) {}

Mixer::~Mixer() = default;

// Returns null for a handle that is out of range, from an earlier use of the slot, already
// stopped, or whose voice ran out. The last case shows only in `ended`, since the game side is not
// told otherwise.
const Mixer::Slot* Mixer::live_slot(VoiceHandle voice) const {
  if (!voice.valid() || voice.slot >= slots_.size()) return nullptr;
  const Slot& slot = slots_[voice.slot];
  if (slot.generation != voice.generation || slot.stopped) return nullptr;
  if (shared_[voice.slot].ended.load(std::memory_order_acquire) ==
      voice.generation) {
    return nullptr;
  }
  return &slot;
}

VoiceHandle Mixer::play(std::shared_ptr<const AudioClip> clip,
                        const PlayParams& params) {
  flush();
  if (!clip || clip->samples.empty()) return {};
  for (std::uint32_t i = 0; i < slots_.size(); ++i) {
    Slot& slot = slots_[i];
    Shared& shared = shared_[i];
    // A slot is free once the audio thread has let go of its last voice.
    if (slot.generation != 0 &&
        shared.ended.load(std::memory_order_acquire) != slot.generation) {
      continue;
    }
    // After the counter wraps, 0 is skipped because it means "no voice".
    if (next_generation_ == 0) next_generation_ = 1;
    slot.generation = next_generation_++;
    slot.stopped = false;
    // This may free the previous clip. The audio thread dropped its pointer to it before storing
    // the `ended` value acquired above.
    slot.clip = std::move(clip);
    // Relaxed stores are enough: the queue's release store comes after them, so apply() sees these
    // values when it pops the Play.
    shared.volume.store(clamp_volume(params.volume), std::memory_order_relaxed);
    shared.pitch.store(clamp_pitch(params.pitch), std::memory_order_relaxed);
    shared.loop.store(params.loop, std::memory_order_relaxed);
    send({CommandType::Play, i, slot.generation, slot.clip->samples.data(),
          static_cast<std::uint32_t>(slot.clip->samples.size())});
    return {i, slot.generation};
  }
  return {};
}

void Mixer::stop(VoiceHandle voice) {
  flush();
  if (!live_slot(voice)) return;
  // Ends the voice for the game side at once, while the slot stays taken until `ended` catches up.
  // A second stop() with this handle does nothing.
  slots_[voice.slot].stopped = true;
  send({CommandType::Stop, voice.slot, voice.generation});
}

void Mixer::stop_all() {
  flush();
  for (Slot& slot : slots_) slot.stopped = true;
  // A play() made after this is queued behind it and is therefore not stopped.
  send({CommandType::StopAll});
}

bool Mixer::is_playing(VoiceHandle voice) const {
  return live_slot(voice) != nullptr;
}

void Mixer::set_volume(VoiceHandle voice, float volume) {
  flush();
  // No command is needed: mix_voice() reads the atomic once per chunk and glides towards it. The
  // check keeps an old handle from changing the slot's next voice.
  if (live_slot(voice)) {
    shared_[voice.slot].volume.store(clamp_volume(volume),
                                     std::memory_order_relaxed);
  }
}

void Mixer::set_pitch(VoiceHandle voice, float pitch) {
  flush();
  if (live_slot(voice)) {
    shared_[voice.slot].pitch.store(clamp_pitch(pitch),
                                    std::memory_order_relaxed);
  }
}

void Mixer::set_loop(VoiceHandle voice, bool loop) {
  flush();
  if (live_slot(voice)) {
    shared_[voice.slot].loop.store(loop, std::memory_order_relaxed);
  }
}

void Mixer::set_master_volume(float volume) {
  master_target_.store(clamp_volume(volume), std::memory_order_relaxed);
}

float Mixer::master_volume() const {
  return master_target_.load(std::memory_order_relaxed);
}

int Mixer::playing_count() const {
  int count = 0;
  for (std::uint32_t i = 0; i < slots_.size(); ++i) {
    // A slot that was never used has generation 0, which makes an invalid handle and is not
    // counted.
    if (live_slot({i, slots_[i].generation})) ++count;
  }
  return count;
}

void Mixer::flush() {
  // A command leaves the backlog after its push succeeded, so a full queue leaves it in place for
  // the next flush.
  while (!backlog_.empty() && queue_.push(backlog_.front())) {
    backlog_.pop_front();
  }
}

void Mixer::send(const Command& command) {
  // NOTE: the backlog keeps the order of commands when the audio thread
  // falls behind; nothing is dropped, so a stop can never be lost.
  if (!backlog_.empty() || !queue_.push(command)) backlog_.push_back(command);
}

// ---- audio thread -------------------------------------------------------

void Mixer::end_voice(std::uint32_t index) {
  Voice& voice = voices_[index];
  voice.active = false;
  voice.samples = nullptr;
  // Must come last: once this is visible, the game thread may release the clip and reuse the slot.
  shared_[index].ended.store(voice.generation, std::memory_order_release);
}

void Mixer::apply(const Command& command) {
  switch (command.type) {
    case CommandType::Play: {
      Voice& voice = voices_[command.slot];
      const Shared& shared = shared_[command.slot];
      voice.generation = command.generation;
      voice.samples = command.samples;
      voice.frames = command.frames;
      voice.position = 0;
      // Starting from the current targets rather than the old voice's values lets the sound begin
      // at its set pitch and volume without a glide.
      voice.pitch = shared.pitch.load(std::memory_order_relaxed);
      voice.volume = shared.volume.load(std::memory_order_relaxed);
      voice.fade = 0;
      voice.active = true;
      break;
    }
    case CommandType::Stop: {
      Voice& voice = voices_[command.slot];
      // The voice may have run out by itself before the Stop arrived.
      if (!voice.active || voice.generation != command.generation) break;
      // A voice that has not sounded yet has nothing to fade.
      if (voice.position == 0) {
        end_voice(command.slot);
      } else if (voice.fade == 0) {
        voice.fade = kStopFadeFrames;
      }
      break;
    }
    case CommandType::StopAll:
      for (std::uint32_t i = 0; i < voices_.size(); ++i) {
        Voice& voice = voices_[i];
        if (!voice.active) continue;
        if (voice.position == 0) {
          end_voice(i);
        } else if (voice.fade == 0) {
          voice.fade = kStopFadeFrames;
        }
      }
      break;
  }
}

// Adds up to one chunk of a voice to `sum`, or just moves it on when `sum` is null. The voice may
// end inside the chunk, and the rest then gets nothing from it.
void Mixer::mix_voice(std::uint32_t index, float* sum, int frames) {
  Voice& voice = voices_[index];
  const Shared& shared = shared_[index];
  const float target_pitch = shared.pitch.load(std::memory_order_relaxed);
  const float target_volume = shared.volume.load(std::memory_order_relaxed);
  const bool loop = shared.loop.load(std::memory_order_relaxed);
  const float* samples = voice.samples;
  const std::uint32_t length = voice.frames;
  if (voice.pitch == target_pitch && voice.volume == target_volume &&
      voice.fade == 0) {
    // Steady voice, the common case: no glides, one gain for the chunk.
    const float gain = voice.volume * std::min(1.0f, voice.pitch * 20.0f);
    const double step = voice.pitch;
    double position = voice.position;
    // Advancing only: a chunk that does not reach the end moves in one step.
    if (sum == nullptr && position + step * frames < length) {
      voice.position = position + step * frames;
      return;
    }
    for (int k = 0; k < frames; ++k) {
      if (sum != nullptr) {
        const auto i = static_cast<std::uint32_t>(position);
        const float frac = static_cast<float>(position - i);
        const float a = samples[i];
        // Position 10.25 blends 75% of sample 10 with 25% of sample 11. Past the last sample, a
        // loop blends into its first sample and a single play into silence.
        const float b = i + 1 < length ? samples[i + 1] : (loop ? samples[0] : 0.0f);
        sum[k] += (a + (b - a) * frac) * gain;
      }
      position += step;
      if (position >= length) {
        if (!loop) {
          end_voice(index);
          return;
        }
        // fmod rather than one subtraction, as a step can pass a short clip several times: length
        // 3, position 2 and pitch 8 give 10, which wraps to 1.
        position = std::fmod(position, static_cast<double>(length));
      }
    }
    voice.position = position;
    return;
  }
  for (int k = 0; k < frames; ++k) {
    glide(voice.pitch, target_pitch, kPitchGlide);
    glide(voice.volume, target_volume, kVolumeGlide);
    const auto i = static_cast<std::uint32_t>(voice.position);
    const float frac = static_cast<float>(voice.position - i);
    const float a = samples[i];
    const float b = i + 1 < length ? samples[i + 1] : (loop ? samples[0] : 0.0f);
    // Near pitch 0 the voice would hold one sample as a DC offset; fade it.
    float gain = voice.volume * std::min(1.0f, voice.pitch * 20.0f);
    if (voice.fade > 0) {
      gain *= static_cast<float>(voice.fade) / kStopFadeFrames;
      // Reaching 0 has to end the voice right here, because a fade of 0 otherwise means "not
      // stopping".
      if (--voice.fade == 0) {
        end_voice(index);
        return;
      }
    }
    if (sum != nullptr) sum[k] += (a + (b - a) * frac) * gain;
    voice.position += voice.pitch;
    if (voice.position >= length) {
      if (!loop) {
        end_voice(index);
        return;
      }
      voice.position = std::fmod(voice.position, static_cast<double>(length));
    }
  }
}

void Mixer::advance(int frames) {
  Command command;
  while (queue_.pop(command)) apply(command);
  // Chunks as in mix(), so glides and fades take the same course.
  while (frames > 0) {
    const int n = std::min(frames, kChunkFrames);
    for (std::uint32_t i = 0; i < voices_.size(); ++i) {
      if (voices_[i].active) mix_voice(i, nullptr, n);
    }
    frames -= n;
  }
  // Jumps without a glide, so a later mix() does not start from an outdated master volume.
  master_ = master_target_.load(std::memory_order_relaxed);
}

void Mixer::mix(float* out, int frames) {
  Command command;
  while (queue_.pop(command)) apply(command);
  // Commands and the master target are taken once per call, so changes made during a call wait for
  // the next one.
  const float master_target = master_target_.load(std::memory_order_relaxed);
  while (frames > 0) {
    const int n = std::min(frames, kChunkFrames);
    float* sum = sum_.data();
    std::fill(sum, sum + n, 0.0f);
    for (std::uint32_t i = 0; i < voices_.size(); ++i) {
      if (voices_[i].active) mix_voice(i, sum, n);
    }
    for (int k = 0; k < n; ++k) {
      glide(master_, master_target, kVolumeGlide);
      float y = sum[k] * master_;
      // A peak limiter instead of hard clipping: the gain drops at once to
      // keep the peak at full scale and recovers slowly.
      if (limiter_gain_ < 1.0f) {
        limiter_gain_ += (1.0f - limiter_gain_) * kLimiterRelease;
        if (1.0f - limiter_gain_ < 1e-6f) limiter_gain_ = 1.0f;
      }
      const float peak = std::abs(y);
      // Checked after the recovery step, so recovering cannot push a peak over full scale. With y
      // = 2 and gain 1 the gain drops to 0.5 and the output is 1.
      if (peak * limiter_gain_ > 1.0f) limiter_gain_ = 1.0f / peak;
      y *= limiter_gain_;
      for (int c = 0; c < channels_; ++c) out[c] = y;
      out += channels_;
    }
    frames -= n;
  }
}

}  // namespace kv
