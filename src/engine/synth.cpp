/*
 * Turns JSON descriptions of sound effects and songs into clips of float samples. Parsing checks
 * the whole text first: it throws SoundDataError at the first bad value, naming its place, and
 * otherwise yields an Effect or a Song whose values lie in the ranges that rendering relies on.
 * Both renderers work out the clip's full length, allocate a zeroed buffer and let render_tone add
 * voices into it. Lengths come from the same rounding helpers in sizing and rendering, so the two
 * agree to the frame. No state outlives a call.
 */
#include "engine/synth.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <numbers>
#include <span>
#include <tuple>

namespace kv {

// The message reads file, place, problem, for example "a.json: layers[0].wave: expected a string".
// The base class is initialised before the members, so the message is built while file and path
// still hold their text; the moves come after.
SoundDataError::SoundDataError(std::string file, std::string path,
                               const std::string& problem)
    : std::runtime_error(file + ": " + (path.empty() ? "(document)" : path) +
                         ": " + problem),
      file_(std::move(file)),
      path_(std::move(path)) {}

// ---- notes and voices ---------------------------------------------------

std::optional<int> parse_note(std::string_view text) {
  // Semitones above C in the same octave, since octave numbers change at C and not at A.
  static constexpr int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A..G
  // Two characters is the shortest note, which also makes the read of text[1] below valid.
  if (text.size() < 2 || text[0] < 'A' || text[0] > 'G') return std::nullopt;
  int note = kSemitone[text[0] - 'A'];
  std::size_t i = 1;
  if (text[i] == '#') {
    // An accidental may cross the octave: B#4 gives 12 + 60 = 72, the same as C5, and Cb4 gives
    // 59, the same as B3.
    ++note;
    ++i;
  } else if (text[i] == 'b') {
    --note;
    ++i;
  }
  bool negative = false;
  if (i < text.size() && text[i] == '-') {
    negative = true;
    ++i;
  }
  // Exactly one digit must remain and end the text. The length is tested first, so "Ab", where i
  // is already past the end, is refused without reading beyond it.
  if (i + 1 != text.size() || text[i] < '0' || text[i] > '9') {
    return std::nullopt;
  }
  const int octave = (text[i] - '0') * (negative ? -1 : 1);
  // Octave -1 starts at 0, so C4 is (4 + 1) * 12 + 0 = 60 and Bb5 is 72 + 10 = 82.
  const int midi = (octave + 1) * 12 + note;
  // The highest note is G9 at 127; C-2 comes to -12 and is refused.
  if (midi < 0 || midi > 127) return std::nullopt;
  return midi;
}

// Equal temperament around A4: note 69 gives 440 Hz, 81 gives 880 Hz and 60 about 261.6 Hz.
double note_frequency(int midi_note) {
  return 440.0 * std::exp2((midi_note - 69) / 12.0);
}

namespace {

constexpr double kRate = kAudioSampleRate;
// Frequency, vibrato, arpeggio and filter move at this many frames per step.
constexpr std::size_t kControlFrames = 16;
// Where exp(-5x) stands at x = 1, about 0.0067; Curve subtracts a growing share of it to land on
// zero.
const float kCurveEnd = std::exp(-5.0f);

// Rounds to the nearest frame; zero and negative times give 0. Sizing and rendering must both
// convert through this function, or a buffer could differ from its voice by a frame.
std::size_t seconds_to_frames(double seconds) {
  return seconds > 0 ? static_cast<std::size_t>(std::llround(seconds * kRate))
                     : 0;
}

// PolyBLEP: the band-limited correction around a step of the square wave,
// which keeps high notes from aliasing into a hiss.
inline float blep(float t, float dt) {
  // Just after the step. At t = 0 this gives -1, which brings the square's +1 to 0, the middle of
  // the edge.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0f;
  }
  // Just before the step. As t nears 1 this approaches +1, which lifts the square's -1 to the same
  // 0, so both sides meet.
  if (t > 1.0f - dt) {
    t = (t - 1.0f) / dt;
    return t * t + t + t + 1.0f;
  }
  return 0.0f;
}

// A falling curve from 1 to exactly 0 over `frames` frames: exp(-5x) - x e^-5.
class Curve {
 public:
  // With 0 frames the first value is 1 and the following ones 0, which avoids a division by zero.
  explicit Curve(std::size_t frames)
      : step_(frames ? std::exp(-5.0f / static_cast<float>(frames)) : 0.0f),
        slope_(frames ? 1.0f / static_cast<float>(frames) : 1.0f) {}
  // Advances by one frame per call, replacing an exp() per sample with one multiplication. It must
  // therefore be called exactly once for each frame of its stage.
  float next() {
    // The max keeps rounding errors near the end from turning the level slightly negative.
    const float value = std::max(exp_ - x_ * kCurveEnd, 0.0f);
    exp_ *= step_;
    x_ += slope_;
    return value;
  }

 private:
  float step_;
  float slope_;
  float exp_ = 1.0f;
  float x_ = 0.0f;
};

}  // namespace

// The gate and the release are rounded separately and then added, exactly as render_voice does it,
// so the release ends on the last frame of the tone.
std::size_t tone_frames(const Instrument& instrument, double gate_seconds) {
  return seconds_to_frames(std::max(gate_seconds, 0.0)) +
         seconds_to_frames(instrument.envelope.release);
}

namespace {

// One voice, specialised by waveform and filter so the per-sample loop has
// no branches on either.
template <Waveform W, bool Filter>
void render_voice(const Instrument& in, double frequency, double gate_seconds,
                  float gain, float* out, std::size_t total) {
  const std::size_t gate = seconds_to_frames(std::max(gate_seconds, 0.0));
  const std::size_t attack = seconds_to_frames(in.envelope.attack);
  const std::size_t decay = seconds_to_frames(in.envelope.decay);
  const std::size_t release = seconds_to_frames(in.envelope.release);
  const float sustain = in.envelope.sustain;
  // Without a slide time the slide spans the gate. The floor of one millisecond keeps the division
  // below finite for a gate of zero.
  const double slide_time =
      in.slide_time > 0 ? in.slide_time : std::max(gate_seconds, 1e-3);
  const double length_seconds = std::max(static_cast<double>(total) / kRate, 1e-3);
  const float amplitude = in.volume * gain;
  // Pulses narrower than half lose their DC and are scaled to full range.
  const float duty = std::clamp(in.duty, 0.05f, 0.95f);
  // The mean of a pulse that is +1 for duty and -1 for the rest. A duty of 0.25 has mean -0.5, so
  // the levels become 1.5 and -0.5, and the scale of 1/1.5 brings them to 1 and -0.33.
  const float dc = 2.0f * duty - 1.0f;
  const float pulse_scale = 1.0f / std::max(2.0f - 2.0f * duty, 2.0f * duty);
  constexpr bool kNoise = W == Waveform::Noise || W == Waveform::Metal;
  // The distance between the two bits that feed the shift register. Tap 1 runs through 32767
  // states before repeating, heard as noise; tap 6 repeats after at most 93, short enough to be
  // heard as a pitched, metallic buzz.
  constexpr int kTap = W == Waveform::Metal ? 6 : 1;
  // When nothing moves the pitch, the first block's increment holds for the whole voice and the
  // exp2 is skipped afterwards.
  const bool moves = in.slide != 0 || in.vibrato_depth > 0 || in.arpeggio_count > 0;

  Curve decay_curve(decay);
  Curve release_curve(release);
  // The level the release falls from. The starting value counts only when the gate is 0 frames:
  // without an attack the voice is then a pure release from full level, with one it stays silent.
  float held_level = attack ? 0.0f : 1.0f;
  float phase = W == Waveform::Triangle ? 0.75f : 0.0f;  // starts at 0
  float increment = 0;
  // Must not be zero: an all-zero register feeds itself zeros and would never change.
  std::uint32_t lfsr = 1;
  float filter = 0;
  float filter_factor = 1;

  // Pitch and cutoff are set once per block, while phase, register, filter and envelope carry over
  // from block to block, so the block edges make no break in the wave.
  for (std::size_t block = 0; block < total; block += kControlFrames) {
    const double t = static_cast<double>(block) / kRate;
    if (block == 0 || moves) {
      double semitones = 0;
      // Rises or falls in a straight line, then stays at the full offset. A slide of -12 over 0.2
      // s is at -6 semitones after 0.1 s.
      if (in.slide != 0) semitones += in.slide * std::min(t / slide_time, 1.0);
      if (in.vibrato_depth > 0 && t > in.vibrato_delay) {
        const double since = t - in.vibrato_delay;
        // The depth fades in over 0.15 s and the sine starts at zero, so the pitch does not jump
        // when the delay ends.
        semitones += in.vibrato_depth * std::min(since / 0.15, 1.0) *
                     std::sin(2 * std::numbers::pi * in.vibrato_rate * since);
      }
      if (in.arpeggio_count > 0) {
        // Counts arpeggio steps since the start and wraps them. At rate 30 with three offsets, t =
        // 0.11 s is step 3, which is offset 0 again.
        const auto index = static_cast<std::size_t>(t * in.arpeggio_rate) %
                           static_cast<std::size_t>(in.arpeggio_count);
        semitones += in.arpeggio[index];
      }
      const double f = frequency * std::exp2(semitones / 12.0);
      // Noise clocks its register 16 times per cycle of the given frequency. The cap of 4 bounds
      // the steps the noise loop makes for one sample.
      increment = static_cast<float>(std::min(f * (kNoise ? 16.0 : 1.0) / kRate, 4.0));
    }
    if constexpr (Filter) {
      // The sweep covers the whole voice, release included, unlike a slide, which by default ends
      // with the gate.
      const double cutoff =
          in.lowpass + (in.lowpass_end - in.lowpass) * std::min(t / length_seconds, 1.0);
      // Coefficient of a one-pole low-pass filter. The 10 Hz floor matters when lowpass_end is 0:
      // without it the factor would reach 0 and the filter would freeze at its last value.
      filter_factor = static_cast<float>(
          1.0 - std::exp(-2 * std::numbers::pi * std::max(cutoff, 10.0) / kRate));
    }
    // At most half a cycle, so the correction windows before and after an edge in blep() cannot
    // overlap.
    const float dt = std::min(increment, 0.5f);
    const std::size_t end = std::min(total, block + kControlFrames);
    for (std::size_t k = block; k < end; ++k) {
      float level;
      // The envelope follows k, so a short gate cuts the attack or decay wherever it stands. With
      // an attack of 200 frames and a gate of 100, the last gated level is 99/200 and the release
      // falls from there.
      if (k < gate) {
        if (k < attack) {
          level = static_cast<float>(k) / static_cast<float>(attack);
        } else if (k < attack + decay) {
          level = sustain + (1.0f - sustain) * decay_curve.next();
        } else {
          level = sustain;
        }
        // Remembered for every gated frame, so the release starts at the level just heard and
        // makes no click.
        held_level = level;
      } else {
        level = held_level * release_curve.next();
      }

      float v;
      if constexpr (W == Waveform::Square) {
        v = phase < duty ? 1.0f : -1.0f;
        v += blep(phase, dt);
        // Phase measured from the falling edge at duty, wrapped into 0..1. That edge steps down,
        // so its correction is subtracted where the rising edge's was added.
        float falling = phase - duty;
        if (falling < 0) falling += 1.0f;
        v -= blep(falling, dt);
        // The mean is removed after the edge corrections, because those are sized for a step
        // between -1 and +1.
        v = (v - dc) * pulse_scale;
        phase += increment;
        if (phase >= 1.0f) phase -= std::floor(phase);
      } else if constexpr (W == Waveform::Triangle) {
        // At the starting phase of 0.75 this is 4 * 0.25 - 1 = 0 and rising, so the voice opens
        // without a jump.
        v = 4.0f * std::abs(phase - 0.5f) - 1.0f;
        phase += increment;
        if (phase >= 1.0f) phase -= std::floor(phase);
      } else {
        phase += increment;
        // A loop and not a single wrap: the increment may exceed 1, and each whole unit of phase
        // must clock the register once.
        while (phase >= 1.0f) {
          phase -= 1.0f;
          const std::uint32_t bit = (lfsr ^ (lfsr >> kTap)) & 1u;
          // Shifts right and puts the new bit in at position 14, which keeps the register 15 bits
          // wide.
          lfsr = (lfsr >> 1) | (bit << 14);
        }
        v = (lfsr & 1u) ? 1.0f : -1.0f;
      }
      if constexpr (Filter) {
        filter += filter_factor * (v - filter);
        v = filter;
      }
      // Adds and does not assign, so several voices can share a buffer; the caller has to clear it
      // first.
      out[k] += v * level * amplitude;
    }
  }
}

// A lowpass of 0 means no filter at all, not a cutoff of 0 Hz. The choice is made once here,
// outside the sample loop.
template <Waveform W>
void render_wave(const Instrument& in, double frequency, double gate_seconds,
                 float gain, float* out, std::size_t total) {
  if (in.lowpass > 0) {
    render_voice<W, true>(in, frequency, gate_seconds, gain, out, total);
  } else {
    render_voice<W, false>(in, frequency, gate_seconds, gain, out, total);
  }
}

}  // namespace

// Adds one voice to out, which must have room for `frames` samples. Writes stop at the tone's own
// end or at `frames`, whichever comes first; a buffer shorter than tone_frames() cuts the tail
// off.
void render_tone(const Instrument& in, double frequency, double gate_seconds,
                 float gain, float* out, std::size_t frames) {
  const std::size_t total = std::min(frames, tone_frames(in, gate_seconds));
  switch (in.wave) {
    case Waveform::Square:
      return render_wave<Waveform::Square>(in, frequency, gate_seconds, gain, out, total);
    case Waveform::Triangle:
      return render_wave<Waveform::Triangle>(in, frequency, gate_seconds, gain, out, total);
    case Waveform::Noise:
      return render_wave<Waveform::Noise>(in, frequency, gate_seconds, gain, out, total);
    case Waveform::Metal:
      return render_wave<Waveform::Metal>(in, frequency, gate_seconds, gain, out, total);
  }
}

// ---- reading the files --------------------------------------------------

namespace {

using nlohmann::json;

// Builds the dotted place shown in errors: "layers[0]" and "wave" give "layers[0].wave", and an
// empty path gives the bare key.
std::string join(const std::string& path, std::string_view key) {
  return path.empty() ? std::string(key) : path + "." + std::string(key);
}

std::string format_number(double value) {
  std::string text = std::to_string(value);
  text.erase(text.find_last_not_of('0') + 1);
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

// Checked access to a JSON tree. Every method that finds a problem throws through fail(), so a
// returned value has passed its checks and callers carry no error state. The path arguments serve
// only the messages.
class Reader {
 public:
  explicit Reader(const std::string& file) : file_(file) {}

  // Being noreturn, it lets callers use a value straight after the check, as note() does with its
  // optional.
  [[noreturn]] void fail(const std::string& path,
                         const std::string& problem) const {
    throw SoundDataError(file_, path, problem);
  }

  json parse(std::string_view text) const {
    try {
      return json::parse(text);
    } catch (const json::exception& error) {  // NOTE: also a number too large to hold.
      fail("", std::string("not valid JSON: ") + error.what());
    }
  }

  void expect_object(const json& value, const std::string& path) const {
    if (!value.is_object()) fail(path, "expected an object");
  }

  // Unknown keys are typos more often than not, so they are refused.
  void allow_keys(const json& object, const std::string& path,
                  std::initializer_list<std::string_view> allowed) const {
    // The array behind a braced list lives until the caller's full expression ends, so the span
    // stays valid during the check.
    allow_keys(object, path, std::span(allowed.begin(), allowed.size()));
  }

  // Expects an object, so callers test the type first. The message lists the allowed keys in the
  // order of the table.
  void allow_keys(const json& object, const std::string& path,
                  std::span<const std::string_view> allowed) const {
    for (const auto& item : object.items()) {
      if (std::find(allowed.begin(), allowed.end(), item.key()) !=
          allowed.end()) {
        continue;
      }
      std::string list;
      for (std::string_view key : allowed) {
        if (!list.empty()) list += ", ";
        list += key;
      }
      fail(join(path, item.key()), "unknown key (expected one of: " + list + ")");
    }
  }

  // Null means the key is absent. A key written with the JSON value null is present, so it fails
  // the type check and does not get the fallback. The pointer is into the object and lives as long
  // as it.
  const json* find(const json& object, std::string_view key) const {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
  }

  const json& require(const json& object, const std::string& path,
                      std::string_view key) const {
    const json* value = find(object, key);
    if (!value) fail(join(path, key), "missing");
    return *value;
  }

  double number(const json& value, const std::string& path, double min,
                double max) const {
    if (!value.is_number()) fail(path, "expected a number");
    const double n = value.get<double>();
    // Written as a negated range test so that a NaN, for which both comparisons are false, would
    // be refused too.
    if (!(n >= min && n <= max)) {
      fail(path, "expected a number from " + format_number(min) + " to " +
                     format_number(max) + ", got " + format_number(n));
    }
    return n;
  }

  // The fallback is returned as it is, without the range check.
  double number(const json& object, const std::string& path,
                std::string_view key, double fallback, double min,
                double max) const {
    const json* value = find(object, key);
    return value ? number(*value, join(path, key), min, max) : fallback;
  }

  int integer(const json& value, const std::string& path, int min,
              int max) const {
    // A number written with a fraction or exponent is refused even when it is whole, so 4.0 does
    // not pass for 4.
    if (!value.is_number_integer()) fail(path, "expected a whole number");
    const auto n = value.get<std::int64_t>();
    if (n < min || n > max) {
      fail(path, "expected a whole number from " + std::to_string(min) +
                     " to " + std::to_string(max) + ", got " + std::to_string(n));
    }
    return static_cast<int>(n);
  }

  int integer(const json& object, const std::string& path, std::string_view key,
              int fallback, int min, int max) const {
    const json* value = find(object, key);
    return value ? integer(*value, join(path, key), min, max) : fallback;
  }

  bool boolean(const json& object, const std::string& path,
               std::string_view key, bool fallback) const {
    const json* value = find(object, key);
    if (!value) return fallback;
    if (!value->is_boolean()) fail(join(path, key), "expected true or false");
    return value->get<bool>();
  }

  // Returns a reference into the tree, so the parsed document must outlive its use.
  const std::string& string(const json& value, const std::string& path) const {
    if (!value.is_string()) fail(path, "expected a string");
    return value.get_ref<const std::string&>();
  }

  int note(const json& value, const std::string& path) const {
    const std::string& text = string(value, path);
    const std::optional<int> midi = parse_note(text);
    if (!midi) {
      fail(path, "unknown note \"" + text + "\" (expected e.g. C4, F#2, Bb5)");
    }
    return *midi;
  }

 private:
  // Only a reference: the file name passed to the constructor must outlive the reader.
  const std::string& file_;
};

// Song instruments accept "gate"; layers have "duration" for that and add a pitch and a start. A
// key added to read_instrument must be added here and in kLayerKeys as well, or allow_keys refuses
// it.
constexpr std::string_view kInstrumentKeys[] = {
    "wave", "duty", "volume", "attack", "decay", "sustain", "release",
    "slide", "slide_time", "vibrato_depth", "vibrato_rate", "vibrato_delay",
    "arpeggio", "arpeggio_rate", "lowpass", "lowpass_end", "gate"};
constexpr std::string_view kLayerKeys[] = {
    "wave", "duty", "volume", "attack", "decay", "sustain", "release",
    "slide", "slide_time", "vibrato_depth", "vibrato_rate", "vibrato_delay",
    "arpeggio", "arpeggio_rate", "lowpass", "lowpass_end", "frequency", "note",
    "start", "duration"};

// Reads the voice fields shared by song instruments and one-shot layers.
Instrument read_instrument(const Reader& r, const json& object,
                           const std::string& path) {
  // Starts from the defaults of Instrument; a field the JSON leaves out keeps them or takes the
  // fallback given below.
  Instrument in;
  if (const json* wave = r.find(object, "wave")) {
    const std::string& name = r.string(*wave, join(path, "wave"));
    if (name == "square") {
      in.wave = Waveform::Square;
    } else if (name == "triangle") {
      in.wave = Waveform::Triangle;
    } else if (name == "noise") {
      in.wave = Waveform::Noise;
    } else if (name == "metal") {
      in.wave = Waveform::Metal;
    } else {
      r.fail(join(path, "wave"), "unknown wave \"" + name +
                                     "\" (expected square, triangle, noise or metal)");
    }
  }
  auto f = [&](std::string_view key, float fallback, double min, double max) {
    return static_cast<float>(r.number(object, path, key, fallback, min, max));
  };
  in.duty = f("duty", in.duty, 0.05, 0.95);
  in.volume = f("volume", in.volume, 0, 1);
  in.envelope.attack = f("attack", in.envelope.attack, 0, 10);
  in.envelope.decay = f("decay", in.envelope.decay, 0, 10);
  in.envelope.sustain = f("sustain", in.envelope.sustain, 0, 1);
  in.envelope.release = f("release", in.envelope.release, 0, 10);
  in.slide = f("slide", 0, -96, 96);
  in.slide_time = f("slide_time", 0, 0, 10);
  in.vibrato_depth = f("vibrato_depth", 0, 0, 12);
  in.vibrato_rate = f("vibrato_rate", 0, 0, 50);
  in.vibrato_delay = f("vibrato_delay", 0, 0, 10);
  if (const json* arpeggio = r.find(object, "arpeggio")) {
    const std::string arp_path = join(path, "arpeggio");
    if (!arpeggio->is_array() || arpeggio->empty() || arpeggio->size() > 4) {
      r.fail(arp_path, "expected a list of 1 to 4 semitone offsets");
    }
    // Offsets are limited to 48 semitones either way, which fits the int8 they are stored in. The
    // count is set only after each one has passed.
    for (std::size_t i = 0; i < arpeggio->size(); ++i) {
      in.arpeggio[i] = static_cast<std::int8_t>(r.integer(
          (*arpeggio)[i], arp_path + "[" + std::to_string(i) + "]", -48, 48));
    }
    in.arpeggio_count = static_cast<int>(arpeggio->size());
    in.arpeggio_rate = f("arpeggio_rate", 30, 0.1, 200);
  } else if (r.find(object, "arpeggio_rate")) {
    // Refused, because without offsets the rate would have no effect.
    r.fail(join(path, "arpeggio_rate"), "needs an arpeggio");
  }
  in.lowpass = f("lowpass", 0, 0, 24000);
  // Falls back to the starting cutoff, so a lowpass alone gives a fixed filter.
  in.lowpass_end = f("lowpass_end", in.lowpass, 0, 24000);
  // A lowpass of 0 selects the unfiltered voice, so an end value alone would be ignored; it is
  // reported instead.
  if (in.lowpass_end > 0 && in.lowpass == 0) {
    r.fail(join(path, "lowpass_end"), "needs a lowpass");
  }
  // The share of a song note's length that is held before the release: at 0.5, a note of 0.4 s is
  // held for 0.2 s. A layer cannot set it, since "gate" is not among its keys.
  in.gate = f("gate", in.gate, 0.05, 1);
  return in;
}

}  // namespace

// Reads one effect. Each layer is a voice with its own start, length and pitch, and exactly one of
// note and frequency must give that pitch. The returned effect holds no references to the JSON
// text.
Effect parse_effect(std::string_view json_text, const std::string& file,
                    std::string name) {
  const Reader r(file);
  const json root = r.parse(json_text);
  r.expect_object(root, "");
  r.allow_keys(root, "", {"volume", "layers"});
  Effect effect;
  effect.name = std::move(name);
  effect.volume = static_cast<float>(r.number(root, "", "volume", 1, 0, 1));
  const json& layers = r.require(root, "", "layers");
  if (!layers.is_array() || layers.empty()) {
    r.fail("layers", "expected a list of at least one layer");
  }
  for (std::size_t i = 0; i < layers.size(); ++i) {
    const std::string path = "layers[" + std::to_string(i) + "]";
    const json& object = layers[i];
    r.expect_object(object, path);
    r.allow_keys(object, path, kLayerKeys);
    EffectLayer layer;
    layer.instrument = read_instrument(r, object, path);
    const json* frequency = r.find(object, "frequency");
    const json* note = r.find(object, "note");
    // Checked before either is read, so neither silently wins over the other.
    if (frequency && note) r.fail(join(path, "note"), "give a note or a frequency, not both");
    if (note) {
      layer.frequency = note_frequency(r.note(*note, join(path, "note")));
    } else if (frequency) {
      layer.frequency = r.number(*frequency, join(path, "frequency"), 1, 20000);
    } else {
      r.fail(join(path, "frequency"), "missing (give a note or a frequency)");
    }
    layer.start = r.number(object, path, "start", 0, 0, 30);
    layer.duration = r.number(object, path, "duration", 0.1, 0, 30);
    effect.layers.push_back(layer);
  }
  return effect;
}

// Goes over the layers twice: first to find where the last one ends, release included, then to mix
// them. A layer starting at 0.5 s with a duration of 0.1 s and a release of 0.2 s needs a clip of
// 0.8 s.
AudioClip render_effect(const Effect& effect) {
  std::size_t length = 0;
  for (const EffectLayer& layer : effect.layers) {
    length = std::max(length, seconds_to_frames(layer.start) +
                                  tone_frames(layer.instrument, layer.duration));
  }
  AudioClip clip;
  clip.name = effect.name;
  clip.samples.assign(length, 0.0f);
  for (const EffectLayer& layer : effect.layers) {
    const std::size_t start = seconds_to_frames(layer.start);
    // The length is the maximum over all layers, so the room left after start holds this whole
    // tone and nothing is cut. The effect's volume enters as the gain of each layer.
    render_tone(layer.instrument, layer.frequency, layer.duration,
                effect.volume, clip.samples.data() + start, length - start);
  }
  return clip;
}

// ---- songs ----------------------------------------------------------------

namespace {

// One step of a pattern line, kept symbolic because the pitch of a note depends on the
// transposition at each place the pattern is used.
struct Token {
  enum Kind : std::uint8_t { Hold, Rest, Note, Sound } kind = Rest;
  int value = 0;  // MIDI note or named-sound index
};

// A name for an instrument at a fixed pitch, so that one channel can play several drums.
struct NamedSound {
  int instrument = 0;
  int midi = 60;
};

struct Channel {
  std::string name;
  int instrument = 0;
  float echo = 0;
  int transpose = 0;
};

// Splits at any white space and never returns an empty word. The views point into text, which must
// outlive them.
std::vector<std::string_view> split_words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    std::size_t end = i;
    while (end < text.size() &&
           !std::isspace(static_cast<unsigned char>(text[end]))) {
      ++end;
    }
    // Trailing white space leaves i at the end of the text with no word to add.
    if (end > i) words.push_back(text.substr(i, end - i));
    i = end;
  }
  return words;
}

}  // namespace

// Reads the sections in order of dependence: instruments, then the sounds and channels that name
// them, then patterns, which name channels and sounds, and last the order, which unrolls the
// patterns into one flat list of timed notes. Names are resolved to indices on the way, so
// rendering looks up no strings.
Song parse_song(std::string_view json_text, const std::string& file,
                std::string name) {
  const Reader r(file);
  const json root = r.parse(json_text);
  r.expect_object(root, "");
  r.allow_keys(root, "", {"tempo", "steps_per_beat", "loop", "volume", "echo",
                          "instruments", "sounds", "channels", "patterns",
                          "order"});
  Song song;
  song.name = std::move(name);
  song.tempo = r.number(r.require(root, "", "tempo"), "tempo", 20, 400);
  song.steps_per_beat = r.integer(root, "", "steps_per_beat", 4, 1, 16);
  song.loop = r.boolean(root, "", "loop", false);
  song.volume = static_cast<float>(r.number(root, "", "volume", 1, 0, 1));
  if (const json* echo = r.find(root, "echo")) {
    r.expect_object(*echo, "echo");
    r.allow_keys(*echo, "echo", {"steps", "feedback"});
    song.echo_steps = r.integer(r.require(*echo, "echo", "steps"), "echo.steps", 1, 64);
    song.echo_feedback =
        static_cast<float>(r.number(*echo, "echo", "feedback", 0.3, 0, 0.9));
  }

  std::map<std::string, int, std::less<>> instrument_index;
  const json& instruments = r.require(root, "", "instruments");
  r.expect_object(instruments, "instruments");
  for (const auto& item : instruments.items()) {
    const std::string path = join("instruments", item.key());
    r.expect_object(item.value(), path);
    r.allow_keys(item.value(), path, kInstrumentKeys);
    // The index is taken before the push, so it is the position the instrument is about to get.
    // The JSON library iterates objects sorted by key, so positions follow the names and not the
    // order in the text.
    instrument_index[item.key()] = static_cast<int>(song.instruments.size());
    song.instruments.push_back(read_instrument(r, item.value(), path));
  }
  auto instrument_named = [&](const json& value, const std::string& path) {
    const std::string& key = r.string(value, path);
    const auto it = instrument_index.find(key);
    if (it == instrument_index.end()) {
      r.fail(path, "unknown instrument \"" + key + "\"");
    }
    return it->second;
  };

  std::map<std::string, int, std::less<>> sound_index;
  std::vector<NamedSound> sounds;
  if (const json* list = r.find(root, "sounds")) {
    r.expect_object(*list, "sounds");
    for (const auto& item : list->items()) {
      const std::string path = join("sounds", item.key());
      // Pattern words are tried as bar line, hold, rest and note before the sound names, so a
      // sound with such a name could never be played.
      if (item.key() == "-" || item.key() == "." || item.key() == "|" ||
          parse_note(item.key())) {
        r.fail(path, "a sound name must not read as a note, \"-\", \".\" or \"|\"");
      }
      r.expect_object(item.value(), path);
      r.allow_keys(item.value(), path, {"instrument", "note"});
      NamedSound drum;
      drum.instrument = instrument_named(
          r.require(item.value(), path, "instrument"), join(path, "instrument"));
      drum.midi = r.note(r.require(item.value(), path, "note"), join(path, "note"));
      sound_index[item.key()] = static_cast<int>(sounds.size());
      sounds.push_back(drum);
    }
  }

  std::vector<Channel> channels;
  std::map<std::string, int, std::less<>> channel_index;
  const json& channel_list = r.require(root, "", "channels");
  r.expect_object(channel_list, "channels");
  if (channel_list.empty()) r.fail("channels", "expected at least one channel");
  for (const auto& item : channel_list.items()) {
    const std::string path = join("channels", item.key());
    r.expect_object(item.value(), path);
    r.allow_keys(item.value(), path, {"instrument", "echo", "transpose"});
    Channel channel;
    channel.name = item.key();
    channel.instrument = instrument_named(
        r.require(item.value(), path, "instrument"), join(path, "instrument"));
    channel.echo = static_cast<float>(r.number(item.value(), path, "echo", 0, 0, 1));
    channel.transpose = r.integer(item.value(), path, "transpose", 0, -48, 48);
    channel_index[item.key()] = static_cast<int>(channels.size());
    channels.push_back(channel);
  }

  // Each pattern: per channel its steps (empty: the channel rests), and the
  // pattern's length.
  struct Pattern {
    // Indexed like channels.
    std::vector<std::vector<Token>> lines;
    std::int64_t length = 0;
  };
  std::map<std::string, Pattern, std::less<>> patterns;
  const json& pattern_list = r.require(root, "", "patterns");
  r.expect_object(pattern_list, "patterns");
  for (const auto& item : pattern_list.items()) {
    const std::string path = join("patterns", item.key());
    r.expect_object(item.value(), path);
    Pattern pattern;
    // One line for each channel from the start, so a channel the pattern does not mention keeps an
    // empty line and rests.
    pattern.lines.resize(channels.size());
    for (const auto& line : item.value().items()) {
      const std::string line_path = join(path, line.key());
      const auto channel = channel_index.find(line.key());
      if (channel == channel_index.end()) {
        r.fail(line_path, "unknown channel \"" + line.key() + "\"");
      }
      std::string text;
      if (line.value().is_array()) {
        for (std::size_t i = 0; i < line.value().size(); ++i) {
          text += r.string(line.value()[i], line_path + "[" + std::to_string(i) + "]");
          // The space keeps the last word of one string apart from the first of the next: "C4" and
          // "D4" must not become "C4D4".
          text += ' ';
        }
      } else {
        text = r.string(line.value(), line_path);
      }
      std::vector<Token>& tokens = pattern.lines[channel->second];
      for (std::string_view word : split_words(text)) {
        // Skipped before a token is made, so bar lines take no time and do not count in the step
        // numbers of errors.
        if (word == "|") continue;  // bar line, for the reader's eye
        Token token;
        if (word == "-") {
          token.kind = Token::Hold;
        } else if (word == ".") {
          token.kind = Token::Rest;
        } else if (const auto midi = parse_note(word)) {
          token.kind = Token::Note;
          token.value = *midi;
        } else if (const auto sound = sound_index.find(word); sound != sound_index.end()) {
          token.kind = Token::Sound;
          token.value = sound->second;
        } else {
          r.fail(line_path, "step " + std::to_string(tokens.size() + 1) +
                                ": unknown note or sound \"" + std::string(word) + "\"");
        }
        tokens.push_back(token);
      }
      if (tokens.empty()) r.fail(line_path, "expected at least one step");
      // The longest line sets the length of the pattern.
      pattern.length = std::max<std::int64_t>(pattern.length, tokens.size());
    }
    if (pattern.length == 0) r.fail(path, "expected at least one channel line");
    // A shorter line repeats, so a one-bar drum loop can fill a long pattern.
    for (std::size_t c = 0; c < channels.size(); ++c) {
      const auto size = static_cast<std::int64_t>(pattern.lines[c].size());
      // In a pattern of 32 steps a line of 8 plays four times; one of 12 would be cut off in its
      // third round and is refused.
      if (size > 0 && pattern.length % size != 0) {
        r.fail(join(path, channels[c].name),
               "has " + std::to_string(size) + " steps, which does not divide "
               "the pattern's " + std::to_string(pattern.length));
      }
    }
    patterns[item.key()] = std::move(pattern);
  }

  const json& order = r.require(root, "", "order");
  if (!order.is_array() || order.empty()) {
    r.fail("order", "expected a list of at least one pattern");
  }
  // Holds indices into song.notes, since the vector moves its elements as it grows; -1 means
  // nothing to extend. It lives across the entries of the order, so a hold at the start of a
  // pattern lengthens a note begun in the one before.
  std::vector<int> open(channels.size(), -1);  // sounding note per channel
  for (std::size_t i = 0; i < order.size(); ++i) {
    const std::string path = "order[" + std::to_string(i) + "]";
    const json& entry = order[i];
    const json* pattern_name = &entry;
    std::string name_path = path;
    int transpose = 0;
    // An entry is either a bare pattern name or an object that adds a transposition for this use
    // alone.
    if (entry.is_object()) {
      r.allow_keys(entry, path, {"pattern", "transpose"});
      pattern_name = &r.require(entry, path, "pattern");
      name_path = join(path, "pattern");
      transpose = r.integer(entry, path, "transpose", 0, -48, 48);
    }
    const std::string& key = r.string(*pattern_name, name_path);
    const auto it = patterns.find(key);
    if (it == patterns.end()) r.fail(name_path, "unknown pattern \"" + key + "\"");
    const Pattern& pattern = it->second;
    for (std::size_t c = 0; c < channels.size(); ++c) {
      const std::vector<Token>& line = pattern.lines[c];
      if (line.empty()) {
        // An absent channel ends its note here, so a hold in a later pattern cannot stretch it
        // across the silence.
        open[c] = -1;
        continue;
      }
      for (std::int64_t s = 0; s < pattern.length; ++s) {
        const Token& token = line[static_cast<std::size_t>(s) % line.size()];
        switch (token.kind) {
          case Token::Hold:
            // A hold after a rest, or before the first note, has nothing to extend and stays
            // silent.
            if (open[c] >= 0) ++song.notes[static_cast<std::size_t>(open[c])].steps;
            break;
          case Token::Rest:
            open[c] = -1;
            break;
          case Token::Note:
          case Token::Sound: {
            SongNote note;
            // song.steps is still the total of the entries before this one, which makes it the
            // starting step of this pattern.
            note.step = song.steps + s;
            note.echo = channels[c].echo;
            if (token.kind == Token::Note) {
              note.instrument = channels[c].instrument;
              // The transpositions of entry and channel add up before the clamp: note 60 with +12
              // and -24 plays 48. A result outside the MIDI range is held at its limit, not
              // refused.
              const int midi = std::clamp(token.value + transpose + channels[c].transpose, 0, 127);
              note.frequency = note_frequency(midi);
            } else {
              // A named sound brings its own instrument and pitch and ignores both transpositions;
              // only the echo comes from the channel.
              const NamedSound& drum = sounds[static_cast<std::size_t>(token.value)];
              note.instrument = drum.instrument;
              note.frequency = note_frequency(drum.midi);
            }
            open[c] = static_cast<int>(song.notes.size());
            song.notes.push_back(note);
            break;
          }
        }
      }
    }
    song.steps += pattern.length;
  }
  // Notes were added channel by channel within each entry, so they need sorting by step; a stable
  // sort keeps channel order within a step. It has to follow the loop, because it invalidates the
  // indices in open.
  std::stable_sort(song.notes.begin(), song.notes.end(),
                   [](const SongNote& a, const SongNote& b) { return a.step < b.step; });
  return song;
}

// Counts from the start of the song and not from the previous step, so rounding never adds up. At
// tempo 120 with 4 steps per beat, step 8 falls at exactly one second. Neighbouring steps may
// differ in length by a frame.
std::int64_t song_step_frame(const Song& song, std::int64_t step) {
  return std::llround(static_cast<double>(step) * 60.0 * kRate /
                      (song.tempo * song.steps_per_beat));
}

// Sizes the buffer for the notes and echo tails, mixes the notes into a dry and an echo buffer,
// adds the delayed echo and applies the volume. What rings past the last step is then folded back
// for a loop, or kept and trimmed.
AudioClip render_song(const Song& song) {
  const auto pass = static_cast<std::size_t>(song_step_frame(song, song.steps));
  std::size_t end = pass;
  for (const SongNote& note : song.notes) {
    const Instrument& in = song.instruments[static_cast<std::size_t>(note.instrument)];
    const auto start = static_cast<std::size_t>(song_step_frame(song, note.step));
    // The note's length comes from its two rounded step positions, then the gate shortens it. The
    // mixing loop below must use the same formula, or a tone could run past the buffer.
    const double held =
        static_cast<double>(song_step_frame(song, note.step + note.steps) -
                            static_cast<std::int64_t>(start)) / kRate * in.gate;
    const std::size_t frames = tone_frames(in, held);
    end = std::max(end, start + frames);
  }
  std::size_t echo_delay = 0;
  std::size_t echo_taps = 0;
  if (song.echo_steps > 0 && song.echo_feedback >= 0) {
    echo_delay = static_cast<std::size_t>(song_step_frame(song, song.echo_steps));
    // Counts the repeats until the echo has fallen to a thousandth: with feedback 0.3, ln(0.001) /
    // ln(0.3) is 5.7, so 6. A feedback of 0 is handled apart, as its logarithm is not finite, and
    // gives a single repeat.
    echo_taps = song.echo_feedback > 0
                    ? static_cast<std::size_t>(std::ceil(
                          std::log(1e-3) / std::log(song.echo_feedback)))
                    : 1;
    end += echo_delay * echo_taps;
  }

  std::vector<float> dry(end, 0.0f);
  std::vector<float> echo(echo_delay ? end : 0, 0.0f);
  // NOTE: a voice starts afresh for every note (phase, noise register), so
  // one instrument playing one pitch for one length always renders the same
  // samples. Drums, bass lines and chord stabs repeat endlessly; each such
  // note is rendered once and added wherever it recurs.
  std::map<std::tuple<int, double, double>, std::vector<float>> rendered;
  for (const SongNote& note : song.notes) {
    const Instrument& in = song.instruments[static_cast<std::size_t>(note.instrument)];
    const auto start = static_cast<std::size_t>(song_step_frame(song, note.step));
    const double held =
        static_cast<double>(song_step_frame(song, note.step + note.steps) -
                            static_cast<std::int64_t>(start)) / kRate * in.gate;
    // The doubles are compared exactly. That works because equal notes go through the same
    // arithmetic; a note one frame longer through rounding simply gets its own entry.
    auto [it, fresh] = rendered.try_emplace({note.instrument, note.frequency, held});
    std::vector<float>& tone = it->second;
    if (fresh) {
      tone.assign(tone_frames(in, held), 0.0f);
      // Rendered at gain 1, because the song's volume is applied to the finished mix and the echo
      // level differs between channels that share a tone.
      render_tone(in, note.frequency, held, 1.0f, tone.data(), tone.size());
    }
    float* target = dry.data() + start;
    for (std::size_t k = 0; k < tone.size(); ++k) target[k] += tone[k];
    if (echo_delay && note.echo > 0) {
      float* send = echo.data() + start;
      for (std::size_t k = 0; k < tone.size(); ++k) send[k] += tone[k] * note.echo;
    }
  }
  if (echo_delay) {
    // A feedback delay: y[k] = send[k] + feedback * y[k - delay], heard one
    // delay late, so each repeat is feedback times quieter than the last.
    for (std::size_t k = echo_delay; k < end; ++k) {
      // Works in place and needs rising k: the value one delay back must already contain its own
      // feedback, or there would be only a single repeat.
      echo[k] += song.echo_feedback * echo[k - echo_delay];
    }
    for (std::size_t k = echo_delay; k < end; ++k) dry[k] += echo[k - echo_delay];
  }
  // Applied after the echo is mixed in, so notes and repeats are scaled alike.
  for (float& sample : dry) sample *= song.volume;

  AudioClip clip;
  clip.name = song.name;
  if (song.loop && pass > 0) {
    // NOTE: folding the tails onto the start is exact for a loop: what rings
    // past the end of one pass sounds over the start of the next.
    for (std::size_t k = pass; k < end; ++k) dry[k % pass] += dry[k];
    // The tails now sound at the start, so the clip is exactly one pass long. With a pass of 1000
    // frames, frame 1003 was added to frame 3 and frame 2005 to frame 5.
    dry.resize(pass);
  } else {
    // Drops the nearly silent end of the tail but never goes below one pass, so rests written at
    // the end of a song keep their time.
    std::size_t last = dry.size();
    while (last > pass && std::abs(dry[last - 1]) < 1e-4f) --last;
    dry.resize(last);
  }
  clip.samples = std::move(dry);
  return clip;
}

}  // namespace kv
