/*
 * Checks keyframe clips from JSON text to moving objects: parsing and sampling come first, then
 * the error messages, then loading a folder into a library, and last playback by an animator. The
 * playback tests step a world by hand, so poses and events can be worked out from the frame times.
 * A state is added with a clip, or with a clip name looked up in the world's library, before it is
 * played. Playing shows the first pose and fires the events at time 0 at once; later world steps
 * move it on.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/animation_clip.h"
#include "engine/animator.h"
#include "engine/canvas_group.h"
#include "engine/image.h"
#include "engine/world.h"

namespace kv {
namespace {

// A parse error is recorded as a failure with the parser's message, and an empty clip is returned
// so that the caller can carry on without reading an empty optional.
AnimationClip clip_from(const char* json) {
  std::string error;
  auto clip = AnimationClip::parse_text(json, "test.json", &error);
  EXPECT_TRUE(clip.has_value()) << error;
  return clip.value_or(AnimationClip{});
}

TEST(AnimationClipTest, SamplesLinearEaseAndStepKeys) {
  const AnimationClip clip = clip_from(R"({
    "duration": 2,
    "tracks": [
      { "property": "scale", "keys": [ { "time": 0, "value": 0 }, { "time": 1, "value": 2 } ] },
      { "property": "position", "keys": [ { "time": 0, "value": [0, 0], "interpolation": "ease" },
                                           { "time": 2, "value": [100, 50] } ] },
      { "property": "alpha", "keys": [ { "time": 0, "value": 1, "interpolation": "step" },
                                        { "time": 1, "value": 0 } ] }
    ]})");
  const AnimationTrack* scale = clip.track(AnimatedProperty::Scale);
  const AnimationTrack* position = clip.track(AnimatedProperty::Position);
  const AnimationTrack* alpha = clip.track(AnimatedProperty::Alpha);
  // A track lookup gives a pointer, so all three are checked before the samples below follow them.
  ASSERT_TRUE(scale && position && alpha);
  EXPECT_EQ(clip.name, "test");  // from the file name
  // A quarter of the way from 0 to 2. The single number in the key fills x, y and z alike, which
  // is why the next checks can read other axes.
  EXPECT_FLOAT_EQ(scale->sample(0.25f).x, 0.5f);
  EXPECT_FLOAT_EQ(scale->sample(1.5f).y, 2.0f);  // holds the last key
  // A time before the first key takes that key's value instead of extending the line below 0.
  EXPECT_FLOAT_EQ(scale->sample(-1.0f).z, 0.0f);
  // The keys span 2 s, so 0.5 s is a quarter of the way: 3 * 0.25^2 - 2 * 0.25^3 = 0.15625. At 1 s
  // the eased and the linear halves agree, giving 25 of 50.
  EXPECT_FLOAT_EQ(position->sample(0.5f).x, 100.0f * 0.15625f);  // smoothstep(0.25)
  EXPECT_FLOAT_EQ(position->sample(1.0f).y, 25.0f);
  // The position keys have two numbers and so give no depth; the flag marks that z is to be left
  // as it is.
  EXPECT_TRUE(position->keep_z);
  // A step key holds its value right up to the next key and changes exactly on that key's time.
  EXPECT_FLOAT_EQ(alpha->sample(0.99f).x, 1.0f);
  EXPECT_FLOAT_EQ(alpha->sample(1.0f).x, 0.0f);
}

TEST(AnimationClipTest, MalformedFilesNameThePathAndWhatWasExpected) {
  struct Case {
    const char* json;
    const char* message;
  };
  // Paths start at $ and count array items from 0. The cut-off text is 15 bytes long, so its
  // syntax error is reported at byte 16, just past the end. 1e999 does not fit a double and fails
  // as JSON, while 1e308 fits and is turned down later by the range check on its own path.
  const Case cases[] = {
      {"[1]", "bad.json: $: expected an object, found an array"},
      {"{\"loop\": true}", "bad.json: $.duration: expected a duration in seconds (missing)"},
      {"{\"duration\": 0}", "bad.json: $.duration: expected a duration greater than 0"},
      {"{\"duration\": \"1\"}", "bad.json: $.duration: expected a number, found a string"},
      {"{\"duration\": 1, \"lop\": true}", "bad.json: $.lop: expected one of the keys name, duration, loop, tracks, events"},
      {"{\"duration\": 1, \"tracks\": [{\"property\": \"size\", \"keys\": []}]}",
       "bad.json: $.tracks[0].property: expected \"scale\", \"position\", \"rotation\" or \"alpha\", found \"size\""},
      {"{\"duration\": 1, \"tracks\": [{\"property\": \"alpha\", \"keys\": []}]}",
       "bad.json: $.tracks[0].keys: expected a non-empty array of keyframes"},
      {"{\"duration\": 1, \"tracks\": [{\"property\": \"alpha\", \"keys\": [{\"time\": 2, \"value\": 1}]}]}",
       "bad.json: $.tracks[0].keys[0].time: expected a time between 0 and the duration 1.000000"},
      {"{\"duration\": 1, \"tracks\": [{\"property\": \"alpha\", \"keys\": [{\"time\": 0.5, \"value\": 1}, "
       "{\"time\": 0.2, \"value\": 0}]}]}",
       "bad.json: $.tracks[0].keys[1].time: expected keyframe times in increasing order"},
      {"{\"duration\": 1, \"tracks\": [{\"property\": \"position\", \"keys\": [{\"time\": 0, \"value\": [1]}]}]}",
       "bad.json: $.tracks[0].keys[0].value: expected a number or an array of 2 or 3 numbers, found an array"},
      {"{\"duration\": 1, \"tracks\": [{\"property\": \"alpha\", \"keys\": [{\"time\": 0, \"value\": [1, 2]}]}]}",
       "bad.json: $.tracks[0].keys[0].value: expected a number for an alpha, found an array"},
      {"{\"duration\": 1, \"tracks\": [{\"property\": \"alpha\", \"keys\": [{\"time\": 0, \"value\": 1, "
       "\"interpolation\": \"cubic\"}]}]}",
       "bad.json: $.tracks[0].keys[0].interpolation: expected \"linear\", \"ease\" or \"step\""},
      {"{\"duration\": 1, \"tracks\": [{\"property\": \"alpha\", \"keys\": [{\"time\": 0, \"value\": 1}]}, "
       "{\"property\": \"alpha\", \"keys\": [{\"time\": 0, \"value\": 1}]}]}",
       "bad.json: $.tracks[1].property: expected one track per property, \"alpha\" is already animated"},
      {"{\"duration\": 1, \"events\": [{\"time\": 1}]}", "bad.json: $.events[0].operation: expected the name of an operation"},
      {"{\"duration\": 1,", "bad.json: $: expected valid JSON (syntax error at byte 16)"},
      {"{\"duration\": 1e999}", "bad.json: $: expected valid JSON (a number too large to hold)"},
      {"{\"duration\": 1e308}", "bad.json: $.duration: expected a number from -600 to 600"},
      {"{\"duration\": 1, \"tracks\": [{\"property\": \"scale\", \"keys\": [{\"time\": 0, \"value\": 1e308}]}]}",
       "bad.json: $.tracks[0].keys[0].value: expected a number from -100000 to 100000"},
      {"{\"duration\": 1, \"tracks\": [{\"property\": \"position\", \"keys\": [{\"time\": 0, \"value\": [0, -1e20]}]}]}",
       "bad.json: $.tracks[0].keys[0].value[1]: expected a number from -100000 to 100000"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(AnimationClip::parse_text(c.json, "bad.json", &error).has_value()) << c.json;
    // The whole message must match, so a change to any wording or range in the parser has to be
    // repeated in the table.
    EXPECT_EQ(error, c.message);
  }
}

TEST(AnimationClipTest, TheShippedClipsLoadAndAFolderReportsEachBadFile) {
  World world;
  AnimationLibrary& library = AnimationLibrary::ensure(world);
  // An empty list of errors means that the whole folder loaded.
  EXPECT_EQ(library.load_directory(std::filesystem::path(KORVANE_DATA_DIR) / "animations"), std::vector<std::string>{});
  for (const char* name : {"window_appear", "window_disappear", "window_display", "warning_appear", "pulse"})
    EXPECT_NE(library.find(name), nullptr) << name;

  // The process id keeps test runs going on at the same time out of each other's folder.
  const auto dir = std::filesystem::temp_directory_path() / ("kv_clips_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // a.json and b.json claim the same name, c.json has a bad duration, and d.json has no name and
  // so takes it from its file name.
  std::ofstream(dir / "a.json") << R"({"name": "x", "duration": 1})";
  std::ofstream(dir / "b.json") << R"({"name": "x", "duration": 1})";
  std::ofstream(dir / "c.json") << R"({"duration": -1})";
  std::ofstream(dir / "d.json") << R"({"duration": 1})";
  AnimationLibrary other;
  const auto errors = other.load_directory(dir);
  ASSERT_EQ(errors.size(), 2u);
  // The clash is blamed on b.json, so files are taken in name order and the first to use a name
  // keeps it. The bad files do not stop d.json from loading.
  EXPECT_NE(errors[0].find("b.json: $.name: expected a clip name not used by another file"), std::string::npos);
  EXPECT_NE(errors[1].find("c.json: $.duration"), std::string::npos);
  EXPECT_NE(other.find("d"), nullptr);
  // The two are x, from a.json, and d.
  EXPECT_EQ(other.size(), 2u);
  std::filesystem::remove_all(dir);
}

// A window with a canvas group and an animator that has two states: Appear runs once for half a
// second, Spin loops each second. The event handlers write their names to calls_, so a test can
// check both which events fired and in what order.
class AnimatorTest : public ::testing::Test {
 protected:
  AnimatorTest() : scope_(world_) {
    appear_ = clip_from(R"({
      "name": "appear", "duration": 0.5,
      "tracks": [ { "property": "scale", "keys": [ { "time": 0, "value": 0 }, { "time": 0.5, "value": 1 } ] },
                  { "property": "alpha", "keys": [ { "time": 0, "value": 0 }, { "time": 0.25, "value": 1 } ] } ],
      "events": [ { "time": 0, "operation": "Began" }, { "time": 0.25, "operation": "Half" },
                  { "time": 0.5, "operation": "Appeared" } ] })");
    // The rotation track is relative: its 0 to 90 degrees are added to the angle the window
    // already has.
    loop_ = clip_from(R"({
      "name": "loop", "duration": 1, "loop": true,
      "tracks": [ { "property": "rotation", "relative": true,
                    "keys": [ { "time": 0, "value": 0 }, { "time": 1, "value": 90 } ] } ],
      "events": [ { "time": 0.5, "operation": "Tick" } ] })");
    window_ = world_.create_object("window");
    group_ = window_->add_component<CanvasGroup>();
    animator_ = window_->add_component<Animator>();
    animator_->add_state("Appear", &appear_);
    animator_->add_state("Spin", &loop_);
    // The lambda copies op, a pointer to a string literal, so it stays valid after the loop ends.
    for (const char* op : {"Began", "Half", "Appeared", "Tick"})
      animator_->on_event(op, [this, op] { calls_.push_back(op); });
  }
  void frames(int n, float dt = 0.1f) {
    for (int i = 0; i < n; ++i) world_.step(dt);
  }

  World world_;
  // Declared after world_ because members are built in this order and the scope needs a finished
  // world.
  World::Scope scope_;
  AnimationClip appear_, loop_;
  GameObject* window_;
  CanvasGroup* group_;
  Animator* animator_;
  std::vector<std::string> calls_;
};

TEST_F(AnimatorTest, PlaysOnUnscaledTimeWhileTheGameIsPausedAndFiresEventsOnce) {
  // Stops scaled time, so any movement below must come from the unscaled clock.
  world_.time().time_scale = 0;
  ASSERT_TRUE(animator_->play("Appear"));
  EXPECT_EQ(window_->transform().local_scale(), glm::vec3(0));  // the first pose shows at once
  EXPECT_EQ(calls_, std::vector<std::string>{"Began"});
  // 0.2 s in: scale is 0.2 / 0.5 = 0.4, and alpha, which is full at 0.25 s, is 0.2 / 0.25 = 0.8.
  frames(2);
  EXPECT_NEAR(window_->transform().local_scale().x, 0.4f, 1e-5f);
  EXPECT_NEAR(group_->alpha, 0.8f, 1e-5f);  // alpha drives the group
  EXPECT_TRUE(animator_->is_playing());
  frames(1);
  EXPECT_EQ(calls_, (std::vector<std::string>{"Began", "Half"}));
  // 0.8 s in all, well past the end at 0.5 s: the last event fires once, the final pose stays and
  // the state keeps its name though nothing plays.
  frames(5);
  EXPECT_EQ(calls_, (std::vector<std::string>{"Began", "Half", "Appeared"}));
  EXPECT_FALSE(animator_->is_playing());
  EXPECT_EQ(animator_->current_state(), "Appear");
  EXPECT_EQ(window_->transform().local_scale(), glm::vec3(1));

  // On scaled time the same animator stands still at time scale 0.
  animator_->unscaled_time = false;
  // Playing the same state again starts it from time 0, which puts the scale back to 0.
  animator_->play("Appear");
  frames(3);
  EXPECT_EQ(window_->transform().local_scale(), glm::vec3(0));
  world_.time().time_scale = 1;
  frames(3);
  EXPECT_NEAR(window_->transform().local_scale().x, 0.6f, 1e-5f);
}

TEST_F(AnimatorTest, LoopsWrapEventsAndRelativeTracksAndPlayFromAnEventWins) {
  // Set before play, as this is the angle the relative track adds to.
  window_->transform().set_local_angle(30);
  ASSERT_TRUE(animator_->play("Spin"));
  frames(1, 2.25f);  // clamped to a third of a second by the world
  frames(10, 0.25f);
  // 1/3 + 2.5 s: two whole loops and a bit; Tick at 0.5 of each cycle.
  EXPECT_EQ(std::count(calls_.begin(), calls_.end(), "Tick"), 3);
  // 2.833 s leaves 0.833 s of the third cycle, so the angle is 30 + 75 = 105 degrees. Tick was
  // passed at 0.5, 1.5 and 2.5 s.
  EXPECT_NEAR(animator_->time(), std::fmod(1.0f / 3.0f + 2.5f, 1.0f), 1e-4f);
  EXPECT_NEAR(window_->transform().local_euler().z, 30 + 90 * animator_->time(), 1e-2f);
  EXPECT_TRUE(animator_->is_playing());

  // An event that starts another state stops the old clip's events at once.
  calls_.clear();
  // Takes the place of the fixture's handler for Half, so the name is still recorded once.
  animator_->on_event("Half", [this] {
    calls_.push_back("Half");
    animator_->play("Spin");
  });
  animator_->play("Appear");
  // Half fires in the third frame, at 0.3 s. Spin then has about 0.3 s left to run, too little to
  // reach its Tick at 0.5 s, so neither Appeared nor Tick joins the list.
  frames(6);
  EXPECT_EQ(calls_, (std::vector<std::string>{"Began", "Half"}));
  EXPECT_EQ(animator_->current_state(), "Spin");

  // An unknown state is refused and leaves the current one in place.
  EXPECT_FALSE(animator_->play("Nowhere"));
  EXPECT_EQ(animator_->current_state(), "Spin");
}

TEST_F(AnimatorTest, ClipsByNameComeFromTheLibraryAndAlphaFallsBackToTheDrawable) {
  AnimationLibrary::ensure(world_).add(appear_);
  GameObject* icon = world_.create_object("icon");
  Image* image = icon->add_component<Image>();
  Animator* a = icon->add_component<Animator>();
  a->add_state("Appear", std::string("appear"));
  // Adding a state with an unknown clip name is accepted; the lookup fails when it is played, as
  // the last check shows.
  a->add_state("Missing", std::string("no such clip"));
  a->default_state = "Appear";
  frames(1);  // started: plays its default state, then the first step
  EXPECT_EQ(a->current_state(), "Appear");
  // The icon has no canvas group, so alpha goes to the image's own colour: 0.1 / 0.25 = 0.4.
  EXPECT_NEAR(image->color.a, 0.4f, 1e-5f);
  EXPECT_FALSE(a->play("Missing"));
}

}  // namespace
}  // namespace kv
