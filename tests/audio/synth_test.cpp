/*
 * Tests the path from text to samples: note names, single tones, then whole songs and effects
 * parsed from JSON and rendered. Most expectations are worked out from musical arithmetic at 48000
 * frames a second and checked by measuring zero crossings, peaks or the first sounding sample. The
 * final tests feed in faulty descriptions and check that the error names the file, the path inside
 * it and the problem.
 */
#include "engine/synth.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "wav_file.h"

namespace kv {
namespace {

using testing::HasSubstr;

// Rising zero crossings per second over [begin, end).
double frequency_of(const std::vector<float>& samples, std::size_t begin, std::size_t end) {
  int crossings = 0;
  std::size_t first = 0, last = 0;
  for (std::size_t i = begin + 1; i < end; ++i) {
    if (samples[i - 1] < 0 && samples[i] >= 0) {
      if (crossings == 0) first = i;
      last = i;
      ++crossings;
    }
  }
  // One crossing marks no period, and dividing by last - first would then divide by zero.
  if (crossings < 2) return 0;
  // N crossings enclose N - 1 periods. Crossings at frames 100, 148 and 196 give 2 * 48000 / 96 =
  // 1000 Hz.
  return (crossings - 1) * static_cast<double>(kAudioSampleRate) / static_cast<double>(last - first);
}

// Lets tone_frames() size the buffer, since a tone outlasts its gate by the release.
std::vector<float> render(const Instrument& instrument, double frequency, double gate) {
  std::vector<float> out(tone_frames(instrument, gate), 0.0f);
  render_tone(instrument, frequency, gate, 1.0f, out.data(), out.size());
  return out;
}

// C4 is 60 and each octave adds 12, so B#3 is 59 + 1 = 60. The rejected names include two that are
// well formed but out of range: Cb-1 would be -1 and G#9 would be 128.
TEST(Synth, ParsesNoteNames) {
  const std::pair<const char*, int> good[] = {{"C4", 60},  {"A4", 69},  {"C#4", 61}, {"Db4", 61},
                                              {"Bb3", 58}, {"B#3", 60}, {"C-1", 0},  {"G9", 127},
                                              {"E2", 40}};
  for (const auto& [text, midi] : good) EXPECT_EQ(parse_note(text), midi) << text;
  for (const char* bad : {"", "C", "C#", "H4", "c4", "C44", "Cb-1", "G#9", "C#b4", "4C", "Am"}) {
    EXPECT_EQ(parse_note(bad), std::nullopt) << bad;
  }
  EXPECT_NEAR(note_frequency(69), 440.0, 1e-9);
  // Nine semitones below A4: 440 * 2^(-9/12) = 261.6256.
  EXPECT_NEAR(note_frequency(60), 261.6256, 1e-3);
}

TEST(Synth, VoicesSoundAtTheirNotesFrequency) {
  struct Case {
    Waveform wave;
    float duty;
    int midi;
  };
  for (const Case c : {Case{Waveform::Triangle, 0.5f, 69}, Case{Waveform::Square, 0.5f, 76},
                       Case{Waveform::Square, 0.25f, 45}, Case{Waveform::Triangle, 0.5f, 28}}) {
    Instrument in;
    in.wave = c.wave;
    in.duty = c.duty;
    // Attack, decay, sustain and release: no ramps and full sustain, so the level stays constant
    // and the zero crossings come from the waveform alone.
    in.envelope = {0, 0, 1, 0};
    const std::vector<float> out = render(in, note_frequency(c.midi), 1.0);
    EXPECT_NEAR(frequency_of(out, 0, out.size()), note_frequency(c.midi), 0.5) << c.midi;
  }
}

TEST(Synth, SlideEndsTheGivenSemitonesAway) {
  Instrument in;
  in.wave = Waveform::Triangle;
  in.envelope = {0, 0, 1, 0};
  in.slide = 12;
  in.slide_time = 0.5f;
  const std::vector<float> out = render(in, 220, 1.0);
  // The slide lasts 0.5 s, or 24000 frames, so the second half of the tone holds the final pitch.
  // Twelve semitones make an octave: 220 becomes 440, or 110 going down.
  EXPECT_NEAR(frequency_of(out, 24000, 48000), 440, 1);
  in.slide = -12;
  const std::vector<float> down = render(in, 220, 1.0);
  EXPECT_NEAR(frequency_of(down, 24000, 48000), 110, 0.5);
}

TEST(Synth, EnvelopeRisesHoldsAndReleasesToSilence) {
  Instrument in;
  in.wave = Waveform::Square;
  in.volume = 0.5f;
  in.envelope = {0.01f, 0.05f, 0.4f, 0.1f};
  const std::vector<float> out = render(in, 200, 0.3);
  // The length is the gate of 0.3 s plus the release of 0.1 s.
  ASSERT_EQ(out.size(), static_cast<std::size_t>(0.4 * kAudioSampleRate));
  // Takes its window in seconds. A square wave stays at plus or minus its level, so the peak of a
  // short window is the envelope's height there.
  auto peak = [&](double from, double to) {
    return test::measure(std::span(out).subspan(static_cast<std::size_t>(from * kAudioSampleRate),
                                                static_cast<std::size_t>((to - from) * kAudioSampleRate)))
        .peak;
  };
  EXPECT_NEAR(peak(0.005, 0.015), 0.5f, 0.02f) << "full level at the end of the attack";
  EXPECT_NEAR(peak(0.1, 0.3), 0.2f, 0.01f) << "sustain 0.4 of volume 0.5";
  // One tenth of the way up a 10 ms attack, a straight rise has reached 0.1 * 0.5 = 0.05.
  EXPECT_LT(peak(0.0, 0.001), 0.06f) << "the attack starts from silence";
  // A straight fall from 0.2 would still be at 0.01 when this window opens, so the bound asks for
  // a release that drops faster than that.
  EXPECT_LT(peak(0.395, 0.4), 0.005f) << "the release ends in silence";
}

TEST(Synth, NoiseIsRepeatableAndMetalIsItsOwnSound) {
  Instrument noise;
  noise.wave = Waveform::Noise;
  noise.envelope = {0, 0, 1, 0};
  Instrument metal = noise;
  metal.wave = Waveform::Metal;
  const std::vector<float> a = render(noise, 1000, 0.1);
  // Exact equality: the noise must start from the same state on each render, not carry on from the
  // previous one.
  EXPECT_EQ(a, render(noise, 1000, 0.1));
  EXPECT_GT(test::measure(a).rms, 0.3f);
  EXPECT_NE(a, render(metal, 1000, 0.1));
}

// One noise hit with no attack, so the first sounding sample is the onset.
std::string timing_song(double tempo, int steps_per_beat, const std::string& line) {
  // The envelope is flat and immediate, so nothing blurs the start. The line goes in as raw text
  // and must not contain quotes.
  return R"({"tempo": )" + std::to_string(tempo) + R"(, "steps_per_beat": )" +
         std::to_string(steps_per_beat) + R"(,
    "instruments": {"hit": {"wave": "noise", "attack": 0, "decay": 0, "sustain": 1, "release": 0}},
    "channels": {"drum": {"instrument": "hit"}},
    "patterns": {"a": {"drum": ")" + line + R"("}},
    "order": ["a"]})";
}

TEST(Sequencer, NoteAtBeatNStartsAtNTimes60OverTempoSeconds) {
  struct Case {
    double tempo;
    int beat;
  };
  for (const Case c : {Case{100, 1}, Case{100, 3}, Case{140, 7}, Case{144, 5}, Case{97, 2}}) {
    std::string line;
    // Four steps make a beat, so the rests place the note on the first step of the wanted beat.
    for (int step = 0; step < c.beat * 4; ++step) line += ". ";
    line += "C4 . . .";
    const Song song = parse_song(timing_song(c.tempo, 4, line), "timing.json", "t");
    ASSERT_EQ(song.notes.size(), 1u);
    const AudioClip clip = render_song(song);
    // Beat 1 at 100 bpm is 0.6 s, or 28800 frames. Beat 2 at 97 bpm is 59381.44 frames, rounded to
    // 59381.
    const auto expected = static_cast<std::size_t>(std::llround(c.beat * 60.0 / c.tempo * kAudioSampleRate));
    // Fatal, because the lines below index the clip near this frame.
    ASSERT_GT(clip.samples.size(), expected);
    EXPECT_EQ(test::measure(clip.samples).first_sound, expected) << c.tempo << " bpm, beat " << c.beat;
    EXPECT_EQ(clip.samples[expected - 1], 0.0f);
  }
}

TEST(Sequencer, StepFramesDoNotDriftOverLongSongs) {
  const Song song = parse_song(timing_song(144, 4, "C4"), "t.json", "t");
  // 144 bpm in 16ths is exactly 5000 frames a step.
  EXPECT_EQ(song_step_frame(song, 100000), 500'000'000);
  const Song odd = parse_song(timing_song(97, 3, "C4"), "t.json", "t");
  // A step here is about 9896.907 frames. Rounding every step to 9897 would put the millionth step
  // some 93000 frames late, nearly two seconds, so the position must be computed from the step
  // number as a whole.
  EXPECT_EQ(song_step_frame(odd, 1'000'003), std::llround(1'000'003 * 60.0 * 48000 / (97.0 * 3)));
}

TEST(Sequencer, HoldsRestsRepeatsAndTranspositions) {
  const Song song = parse_song(R"({
    "tempo": 120,
    "instruments": {"lead": {}, "kick": {"wave": "triangle"}},
    "sounds": {"k": {"instrument": "kick", "note": "C2"}},
    "channels": {"lead": {"instrument": "lead", "transpose": 12}, "drums": {"instrument": "kick", "echo": 0.5, "transpose": 5}},
    "patterns": {
      "a": {"lead": ["C4 - - .", "| E4 - - - |"], "drums": "k ."},
      "b": {"lead": "- - G4 -"}
    },
    "order": ["a", {"pattern": "b", "transpose": 2}]
  })", "song.json", "song");
  // Pattern a has 8 steps: its two lead strings join, the bar signs take no time, and "k ."
  // repeats four times to fill it. Pattern b adds 4. The lead's C4 becomes 60 + 12 = 72, and G4
  // becomes 67 + 12 + 2 = 81 at step 8 + 2 = 10. E4 lasts its own four steps plus two held ones,
  // and keeps pitch 76 although b is transposed.
  EXPECT_EQ(song.steps, 12);
  struct Expected {
    std::int64_t step;
    int steps;
    int midi;
  };
  // The lead's E4 holds on into pattern b; the drums rest through b, and a
  // named sound keeps its own note whatever the transposition.
  const Expected expected[] = {{0, 1, 36}, {0, 3, 72}, {2, 1, 36}, {4, 1, 36}, {4, 6, 76},
                               {6, 1, 36}, {10, 2, 81}};
  ASSERT_EQ(song.notes.size(), std::size(expected));
  for (std::size_t i = 0; i < song.notes.size(); ++i) {
    const SongNote& note = song.notes[i];
    // "kick" sorts before "lead", so index 0 is the drum.
    const bool drum = note.instrument == 0;  // instruments sort by name
    // Notes of one step are ordered by channel name: drums before lead.
    EXPECT_EQ(note.step, expected[i].step) << i;
    EXPECT_EQ(note.steps, expected[i].steps) << i;
    EXPECT_NEAR(note.frequency, note_frequency(expected[i].midi), 1e-9) << i;
    EXPECT_EQ(note.echo, drum ? 0.5f : 0.0f) << i;
  }
}

TEST(Sequencer, LoopingSongIsOnePassWithItsTailFoldedOntoTheStart) {
  // The capitalised LOOP is a placeholder, not JSON; with() swaps in true or false so the two
  // songs differ in nothing else.
  const std::string text = R"({
    "tempo": 120, "loop": LOOP,
    "instruments": {"pad": {"wave": "triangle", "attack": 0.01, "release": 0.5}},
    "channels": {"pad": {"instrument": "pad"}},
    "patterns": {"a": {"pad": ". . . C4"}},
    "order": ["a"]})";
  auto with = [&](const char* loop) {
    std::string t = text;
    t.replace(t.find("LOOP"), 4, loop);
    return render_song(parse_song(t, "pad.json", "pad"));
  };
  const AudioClip looped = with("true");
  const AudioClip once = with("false");
  EXPECT_EQ(looped.samples.size(), 24000u) << "four steps of 1/8 s at 120 bpm";
  // The note ends with the pass at frame 24000 and its release is 0.5 s, another 24000 frames. The
  // bound allows for the quiet end being trimmed.
  EXPECT_GT(once.samples.size(), 24000u + 20000u) << "the release rings on";
  // The note is on the fourth step, so the unlooped clip is silent here and any sound in the
  // looped one is folded tail.
  EXPECT_EQ(once.samples[100], 0.0f);
  EXPECT_NE(looped.samples[100], 0.0f) << "the release sounds over the start";
  // Folding adds the tail to the start, sample for sample.
  // (The unlooped clip ends where its tail falls below 1e-4.)
  for (std::size_t i = 0; i < 24000; i += 997) {
    const float tail = i + 24000 < once.samples.size() ? once.samples[i + 24000] : 0.0f;
    EXPECT_NEAR(looped.samples[i], once.samples[i] + tail, 1e-4f) << i;
  }
}

TEST(Sequencer, EchoRepeatsANoteAfterItsDelay) {
  const Song song = parse_song(R"({
    "tempo": 120, "echo": {"steps": 4, "feedback": 0.5},
    "instruments": {"blip": {"wave": "square", "attack": 0, "decay": 0, "sustain": 1, "release": 0, "gate": 0.5}},
    "channels": {"blip": {"instrument": "blip", "echo": 0.5}},
    "patterns": {"a": {"blip": "C5 . . . . . . . . . . . . . . ."}},
    "order": ["a"]})", "echo.json", "echo");
  const AudioClip clip = render_song(song);
  const std::size_t step = 6000;  // frames at 120 bpm in 16ths
  auto peak_at = [&](std::size_t from) {
    // Skips the first 100 frames and looks at 2000, which stays inside the blip: a gate of half a
    // step lasts 3000 frames.
    return test::measure(std::span(clip.samples).subspan(from + 100, 2000)).peak;
  };
  const float direct = peak_at(0);
  // The channel sends half its level to the echo, so the first repeat is at 0.5. Feedback halves
  // it again, to 0.25, four steps later.
  EXPECT_NEAR(peak_at(4 * step), direct * 0.5f, 0.02f);
  EXPECT_NEAR(peak_at(8 * step), direct * 0.25f, 0.02f);
  // Halfway to the first repeat the blip has ended and nothing may sound.
  EXPECT_LT(peak_at(2 * step), 0.001f);
}

TEST(Effect, LayersStartAtTheirTimesAndAddUp) {
  const Effect effect = parse_effect(R"({
    "volume": 0.5,
    "layers": [
      {"wave": "triangle", "note": "A4", "duration": 0.1, "attack": 0, "release": 0, "volume": 1},
      {"wave": "square", "frequency": 1000, "start": 0.2, "duration": 0.1, "attack": 0, "release": 0.05}
    ]})", "fx.json", "fx");
  const AudioClip clip = render_effect(effect);
  EXPECT_EQ(clip.name, "fx");
  // The later layer decides the length: start 0.2, duration 0.1 and release 0.05 add up to 0.35 s.
  EXPECT_EQ(clip.samples.size(), static_cast<std::size_t>(0.35 * kAudioSampleRate));
  EXPECT_NEAR(frequency_of(clip.samples, 0, 4800), 440, 1);
  EXPECT_NEAR(frequency_of(clip.samples, 9600, 14400), 1000, 2);
  // The first layer ends at frame 4800 and the second starts at 9600, so this stretch between them
  // must be exactly silent.
  EXPECT_EQ(test::measure(std::span(clip.samples).subspan(5000, 4500)).peak, 0.0f);
  // The layers do not overlap, so the effect's volume of 0.5 bounds the peak.
  EXPECT_LE(test::measure(clip.samples).peak, 0.5f + 1e-4f);
}

// One faulty effect: its text, the path the error must give, and a piece of the message it must
// contain.
struct BadFile {
  const char* json;
  const char* path;
  const char* problem;
};

constexpr const char* kSongStart = R"("tempo": 120, "instruments": {"lead": {}}, "channels": {"lead": {"instrument": "lead"}})";

// Puts valid opening keys before the part under test, so parsing gets as far as the sounds,
// patterns or order and fails there.
std::string song(const std::string& rest) { return "{" + std::string(kSongStart) + "," + rest + "}"; }

TEST(SoundData, ErrorsNameTheFileThePathAndTheProblem) {
  // Each row is text, expected path and part of the message. Many rows omit required keys besides
  // having the fault, so they also fix the order of checks: {"tempo": 120, "speed": 3} must report
  // the unknown key, not the missing instruments. A change in that order breaks rows whose own
  // fault is still detected.
  const std::string songs[][3] = {
      {"{", "", "not valid JSON"},
      {R"({"tempo": 1e999})", "", "not valid JSON"},
      {"[]", "", "expected an object"},
      {R"({"instruments": {}, "channels": {}, "patterns": {}, "order": []})", "tempo", "missing"},
      {R"({"tempo": "fast"})", "tempo", "expected a number"},
      {R"({"tempo": 1000})", "tempo", "from 20 to 400, got 1000"},
      {song(R"("patterns": {"a": {"lead": "C4 - H4 ."}}, "order": ["a"])"), "patterns.a.lead",
       R"(step 3: unknown note or sound "H4")"},
      {song(R"("patterns": {"a": {"bass": "C4"}}, "order": ["a"])"), "patterns.a.bass", "unknown channel"},
      {song(R"("patterns": {"a": {"lead": "C4"}}, "order": ["a", "b"])"), "order[1]", R"(unknown pattern "b")"},
      {song(R"("patterns": {"a": {"lead": "C4"}}, "order": [{"pattern": "a", "transpose": 99}])"),
       "order[0].transpose", "from -48 to 48"},
      {song(R"("patterns": {"a": {"lead": ""}}, "order": ["a"])"), "patterns.a.lead", "at least one step"},
      {song(R"("patterns": {"a": {"lead": ["C4 .", 5]}}, "order": ["a"])"), "patterns.a.lead[1]", "expected a string"},
      {song(R"("patterns": {"a": {"lead": "C4"}}, "order": [])"), "order", "at least one pattern"},
      {song(R"("sounds": {"C4": {"instrument": "lead", "note": "C4"}}, "patterns": {}, "order": ["a"])"),
       "sounds.C4", "must not read as a note"},
      {song(R"("sounds": {"k": {"instrument": "drum", "note": "C4"}}, "patterns": {}, "order": ["a"])"),
       "sounds.k.instrument", R"(unknown instrument "drum")"},
      {song(R"("sounds": {"k": {"instrument": "lead", "note": "Q4"}}, "patterns": {}, "order": ["a"])"),
       "sounds.k.note", R"(unknown note "Q4")"},
      {R"({"tempo": 120, "instruments": {"lead": {"attak": 0.1}}})", "instruments.lead.attak", "unknown key"},
      {R"({"tempo": 120, "instruments": {"lead": {"wave": "saw"}}})", "instruments.lead.wave", R"(unknown wave "saw")"},
      {R"({"tempo": 120, "instruments": {"lead": {"sustain": 2}}})", "instruments.lead.sustain", "from 0 to 1"},
      {R"({"tempo": 120, "instruments": {"lead": {"arpeggio": [0, 4, 7, 12, 16]}}})", "instruments.lead.arpeggio",
       "1 to 4"},
      {R"({"tempo": 120, "instruments": {"lead": {"arpeggio": [0, 4.5]}}})", "instruments.lead.arpeggio[1]",
       "whole number"},
      {R"({"tempo": 120, "instruments": {}, "channels": {"lead": {"instrument": "lead"}}})", "channels.lead.instrument",
       "unknown instrument"},
      {R"({"tempo": 120, "loop": 1})", "loop", "true or false"},
      {R"({"tempo": 120, "echo": {"feedback": 0.5}})", "echo.steps", "missing"},
      {R"({"tempo": 120, "speed": 3})", "speed", "unknown key"},
  };
  for (const auto& [text, path, problem] : songs) {
    try {
      parse_song(text, "data/music/broken.json", "broken");
      ADD_FAILURE() << "accepted: " << text;
    } catch (const SoundDataError& error) {
      EXPECT_EQ(error.file(), "data/music/broken.json");
      EXPECT_EQ(error.path(), path) << text;
      EXPECT_THAT(error.what(), HasSubstr(problem)) << text;
      // The message reads file, path, problem. A fault in the document as a whole has an empty
      // path, which is shown as "(document)".
      EXPECT_THAT(error.what(), HasSubstr("data/music/broken.json: " + (path.empty() ? "(document)" : path) + ": "));
    }
  }
  const BadFile effects[] = {
      {R"({"volume": 0.5})", "layers", "missing"},
      {R"({"layers": []})", "layers", "at least one layer"},
      {R"({"layers": [{"note": "X9"}]})", "layers[0].note", R"(unknown note "X9")"},
      {R"({"layers": [{"duration": 0.1}]})", "layers[0].frequency", "missing"},
      {R"({"layers": [{"note": "C4", "frequency": 100}]})", "layers[0].note", "not both"},
      {R"({"layers": [{"note": "C4"}, {"note": "C4", "gate": 0.5}]})", "layers[1].gate", "unknown key"},
      {R"({"layers": [{"note": "C4", "lowpass_end": 100}]})", "layers[0].lowpass_end", "needs a lowpass"},
  };
  // Layer paths carry an index from zero, so a fault in the second layer is reported under
  // layers[1].
  for (const BadFile& bad : effects) {
    try {
      parse_effect(bad.json, "data/sounds/broken.json", "broken");
      ADD_FAILURE() << "accepted: " << bad.json;
    } catch (const SoundDataError& error) {
      EXPECT_EQ(error.path(), bad.path) << bad.json;
      EXPECT_THAT(error.what(), HasSubstr(bad.problem)) << bad.json;
    }
  }
}

// A shorter line is repeated to fill its pattern, which works only if its length divides that of
// the longest line. Two steps would fit into 8 four times, but three do not, and the shorter line
// is the one blamed.
TEST(SoundData, LineThatDoesNotDivideThePatternIsRefused) {
  try {
    parse_song(R"({"tempo": 120, "instruments": {"i": {}},
      "channels": {"lead": {"instrument": "i"}, "drums": {"instrument": "i"}},
      "patterns": {"a": {"lead": "C4 - - - - - - -", "drums": "C2 . ."}}, "order": ["a"]})",
               "f.json", "f");
    ADD_FAILURE();
  } catch (const SoundDataError& error) {
    EXPECT_EQ(error.path(), "patterns.a.drums");
    EXPECT_THAT(error.what(), HasSubstr("has 3 steps, which does not divide the pattern's 8"));
  }
}

}  // namespace
}  // namespace kv
