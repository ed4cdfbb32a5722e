#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio_clip.h"

namespace kv {

// A sound file that cannot be used. what() reads "FILE: PATH: PROBLEM", PATH
// being the JSON path of the offending value (e.g. "patterns.verse.lead").
class SoundDataError : public std::runtime_error {
 public:
  SoundDataError(std::string file, std::string path, const std::string& problem);
  const std::string& file() const { return file_; }
  const std::string& path() const { return path_; }

 private:
  std::string file_;
  std::string path_;
};

// Square (pulse with a duty cycle), triangle, and a 15-bit shift-register
// noise clocked at 16 x the frequency ("metal" is its short 93-step mode,
// which rings with a hard metallic tone).
enum class Waveform : std::uint8_t { Square, Triangle, Noise, Metal };

// Attack rises linearly; decay and release fall along a curve that lands
// exactly on its target, so a note never ends on a step.
struct Envelope {
  float attack = 0.005f;   // seconds
  float decay = 0.1f;      // seconds
  float sustain = 0.7f;    // level, 0..1
  float release = 0.05f;   // seconds
};

// How one voice sounds, independent of which note it plays and how long.
struct Instrument {
  Waveform wave = Waveform::Square;
  float duty = 0.5f;  // square only
  float volume = 0.5f;
  Envelope envelope;
  float slide = 0;       // semitones, reached after slide_time
  float slide_time = 0;  // seconds; 0 slides over the whole held time
  float vibrato_depth = 0;  // semitones
  float vibrato_rate = 0;   // Hz
  float vibrato_delay = 0;  // seconds before the vibrato sets in
  std::array<std::int8_t, 4> arpeggio{};  // semitone offsets cycled through
  int arpeggio_count = 0;
  float arpeggio_rate = 0;  // offsets per second
  float lowpass = 0;        // Hz at the start; 0 leaves the voice unfiltered
  float lowpass_end = 0;    // Hz at the end of the voice
  float gate = 0.9f;        // sequencer: share of the note's steps it is held
};

// MIDI note number of "C4", "F#2", "Bb5" (C4 = 60); nothing when malformed.
std::optional<int> parse_note(std::string_view text);
double note_frequency(int midi_note);

// Frames a voice lasts when held for gate seconds: the gate plus the release.
std::size_t tone_frames(const Instrument& instrument, double gate_seconds);
// Adds the voice, scaled by gain, into out[0 .. frames); renders at most
// tone_frames() frames.
void render_tone(const Instrument& instrument, double frequency,
                 double gate_seconds, float gain, float* out,
                 std::size_t frames);

// A one-shot: layers of voices, each with its own start and held time.
struct EffectLayer {
  Instrument instrument;
  double frequency = 440;
  double start = 0;     // seconds
  double duration = 0.1;  // seconds held before the release
};

struct Effect {
  std::string name;
  float volume = 1;
  std::vector<EffectLayer> layers;
};

// Parses a one-shot file (data/sounds/*.json); throws SoundDataError.
Effect parse_effect(std::string_view json_text, const std::string& file,
                    std::string name);
AudioClip render_effect(const Effect& effect);

// A tracker song: instruments, channels playing note patterns, an order of
// patterns, at a tempo in beats per minute split into steps.
struct SongNote {
  std::int64_t step = 0;
  int steps = 1;        // held length in steps
  int instrument = 0;   // index into Song::instruments
  double frequency = 440;
  float echo = 0;       // share sent to the echo
};

struct Song {
  std::string name;
  double tempo = 120;
  int steps_per_beat = 4;
  bool loop = false;
  float volume = 1;
  int echo_steps = 0;  // 0: no echo
  float echo_feedback = 0;
  std::vector<Instrument> instruments;
  std::vector<SongNote> notes;  // in step order
  std::int64_t steps = 0;       // length of one pass
};

// Parses a song file (data/music/*.json); throws SoundDataError.
Song parse_song(std::string_view json_text, const std::string& file,
                std::string name);
// First frame of a step, computed from the step index so long songs do not
// drift: step * 60 / (tempo * steps_per_beat) * 48000, rounded.
std::int64_t song_step_frame(const Song& song, std::int64_t step);
// A looping song is exactly one pass long, its tails folded onto its start so
// the loop is seamless; any other song ends when its last tail has died.
AudioClip render_song(const Song& song);

}  // namespace kv
