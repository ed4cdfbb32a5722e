// The small components the menu's screens are built from: animations on
// real time, buttons pressed for others, and the helpers of the panels.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/button.h"
#include "engine/canvas_group.h"
#include "engine/image.h"
#include "engine/input.h"
#include "engine/input_field.h"
#include "engine/particle_emitter.h"
#include "engine/store_service.h"
#include "engine/world.h"
#include "core/Warning.h"
#include "shell/Animation_RotateBetweenAngles.h"
#include "shell/AutoRotate.h"
#include "shell/CallScene.h"
#include "shell/DestroyMe.h"
#include "shell/Development.h"
#include "shell/FPSDebugger.h"
#include "shell/FireworkSoundEffect.h"
#include "shell/InvokeButton.h"
#include "shell/KeyInvokeButton.h"
#include "shell/PulseAnimation.h"
#include "shell/ShowOnPlay.h"
#include "shell/SpriteAnimator.h"
#include "shell/SuddenAppearAnimation.h"
#include "core/Prefs.h"

namespace {

// Puts small menu components on bare objects, steps the world at 60 frames a second and reads what
// they did to transforms, images, texts or stored values. The fixture makes its world current,
// which is how Prefs, called without a world, reaches this world's store. Several tests set
// time_scale to 0 first, since the menu stands still in game time and an animation there has to
// run on real time. Frame counts stand for durations throughout, often with a few frames to spare
// so that rounding cannot move an event past the check.
constexpr float kDt = 1.0f / 60.0f;

class Components : public ::testing::Test {
 protected:
  kv::World world;
  kv::World::Scope scope{world};
  // Counts frames, not seconds: 60 is one second at the default dt.
  void Step(int frames, float dt = kDt) {
    for (int i = 0; i < frames; ++i) world.step(dt);
  }
  kv::GameObject* Object(const char* name = "Object") { return world.create_object(name); }
};

TEST_F(Components, SuddenAppearOvershootsAndSettlesOnRealTime) {
  world.time().time_scale = 0.0f;
  auto* pop = Object()->add_component<SuddenAppearAnimation>();
  pop->animationSpeed = 6.0f;
  pop->finalScale = 2.0f;
  pop->Appear();
  // Appear sets the scale to zero at once, before a frame has run.
  EXPECT_FLOAT_EQ(pop->transform().local_scale().x, 0.0f);
  float peak = 0.0f;
  // The cap of 600 frames, ten seconds, ends the loop if the animation never finishes; the check
  // after it then fails.
  for (int i = 0; i < 600 && pop->IsPlaying(); ++i) {
    Step(1);
    peak = std::max(peak, pop->transform().local_scale().x);
  }
  EXPECT_FALSE(pop->IsPlaying());
  // The overshoot is relative to finalScale: with 2.0 the peak lies from 2.45 up to, but not
  // including, 2.5.
  EXPECT_GE(peak, 1.225f * 2.0f);
  EXPECT_LT(peak, 1.25f * 2.0f);
  EXPECT_FLOAT_EQ(pop->transform().local_scale().x, 2.0f) << "it ends on the final scale";
}

TEST_F(Components, PulseFadesInAndOutWithoutEnd) {
  world.time().time_scale = 0.0f;
  kv::GameObject* o = Object();
  auto* image = o->add_component<kv::Image>();
  auto* pulse = o->add_component<PulseAnimation>();
  pulse->animationSpeed = 5.0f;
  pulse->Appear();
  EXPECT_EQ(image->color.a, 0.0f);
  int turns = 0;
  bool rising = true;
  float last = 0.0f;
  for (int i = 0; i < 60 * 20; ++i) {
    Step(1);
    const float a = image->color.a;
    EXPECT_GE(a, 0.0f);
    EXPECT_LE(a, 1.0f);
    // A turn shows one frame late, when the alpha first moves the other way, so the extreme to
    // check is the previous value and not the current one.
    if (rising && a < last) {
      ++turns;
      rising = false;
      EXPECT_GE(last, 0.975f) << "turns at the top";
    } else if (!rising && a > last) {
      ++turns;
      rising = true;
      EXPECT_LE(last, 0.025f) << "turns at the bottom";
    }
    last = a;
  }
  EXPECT_GE(turns, 4) << "it keeps going";
}

TEST_F(Components, SpriteAnimatorCyclesInOrderAtRandomAndStopsWhenEmpty) {
  kv::GameObject* o = Object();
  auto* image = o->add_component<kv::Image>();
  auto* frames = o->add_component<SpriteAnimator>();
  frames->sprites = {"a", "b", "c"};
  frames->animationSpeed = 0.5f;
  std::vector<std::string> seen;
  // animationSpeed is the seconds each sprite stays, so 0.5 means 30 frames. The sixth sprite
  // comes at about frame 150, and stopping at 175 leaves five frames before the next change.
  for (int i = 0; i < 6 * 30 - 5; ++i) {  // just short of the seventh change at 3 s
    Step(1);
    // Records changes only, so a sprite held for 30 frames is entered once.
    if (seen.empty() || seen.back() != image->sprite) seen.push_back(image->sprite);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c", "a", "b", "c"}));

  // Scaled time stands still in the menu unless it runs unscaled.
  world.time().time_scale = 0.0f;
  const std::string before = image->sprite;
  Step(120);
  EXPECT_EQ(image->sprite, before);
  frames->isUnscaled = true;
  frames->isRandom = true;
  std::set<std::string> randomSeen;
  // Thirty seconds give about 60 picks, enough that missing one of three sprites by chance is all
  // but impossible.
  for (int i = 0; i < 60 * 30; ++i) {
    Step(1);
    randomSeen.insert(image->sprite);
  }
  EXPECT_EQ(randomSeen.size(), 3u);

  // With nothing to choose from, the animator must leave the image as it is.
  frames->sprites.clear();
  const std::string last = image->sprite;
  Step(120);
  EXPECT_EQ(image->sprite, last);
}

TEST_F(Components, RotationsOnScaledAndRealTime) {
  auto* scaled = Object()->add_component<AutoRotate>();
  auto* real = Object()->add_component<AutoRotate>();
  real->unscaled = true;
  real->rotationSpeed = 30.0f;
  world.time().time_scale = 0.0f;
  Step(60);
  // The first second runs with scaled time stopped: only the unscaled object turns, 30 degrees at
  // 30 degrees a second.
  EXPECT_NEAR(scaled->transform().local_euler().z, 0.0f, 1e-3f);
  EXPECT_NEAR(real->transform().local_euler().z, 30.0f, 0.1f);
  world.time().time_scale = 1.0f;
  Step(60);
  // With game time running again, one second shows the default speed of 5 degrees a second.
  EXPECT_NEAR(scaled->transform().local_euler().z, 5.0f, 0.05f);

  auto* swing = Object()->add_component<Animation_RotateBetweenAngles>();
  swing->angle = 20.0f;
  float lo = 0.0f, hi = 0.0f;
  // Five seconds let the swing reach both ends; lo and hi start at 0 and only widen.
  for (int i = 0; i < 300; ++i) {
    Step(1);
    lo = std::min(lo, swing->Angle());
    hi = std::max(hi, swing->Angle());
  }
  EXPECT_NEAR(hi, 20.0f, 0.5f);
  EXPECT_NEAR(lo, -20.0f, 0.5f);
}

TEST_F(Components, ShowOnPlayAndDestroyMe) {
  kv::GameObject* hidden = Object("Hidden");
  hidden->set_active(false);
  {
    kv::World::BuildScope build(world);
    // The list is filled after the component is added. That works because the component acts on it
    // only when the build scope closes, without a step in between.
    Object("Shower")->add_component<ShowOnPlay>()->objectsToTurnOn.emplace_back(hidden);
    EXPECT_FALSE(hidden->active_self()) << "not while the scene is built";
  }
  EXPECT_TRUE(hidden->active_self());

  kv::GameObject* gone = Object("Gone");
  gone->add_component<DestroyMe>()->DestroyMeInstant();
  Step(1);
  EXPECT_EQ(world.find("Gone"), nullptr);
}

TEST_F(Components, InvokeButtonPressesOnlyWhileItsObjectIsShown) {
  kv::GameObject* warningObject = Object("Warning");
  // The invoker is never given this component; it finds the warning itself, so one has to exist
  // before the refused press below.
  auto* warning = warningObject->add_component<Warning>();
  warning->warningText = Object("Warning Text")->add_component<kv::Text>();
  int clicks = 0;
  auto* target = Object("Target")->add_component<kv::Button>();
  target->on_click.add_listener([&] { ++clicks; });
  kv::GameObject* checked = Object("Checked");
  auto* invoke = Object("Invoker")->add_component<InvokeButton>();
  invoke->button = target;

  // Without a checkedObject the press goes through, as it does while that object is shown. Once
  // the object is off the press is dropped, and with showWarning set the text goes to the warning
  // instead.
  invoke->Invoke();  // nothing to check
  EXPECT_EQ(clicks, 1);
  invoke->checkedObject = checked;
  invoke->Invoke();
  EXPECT_EQ(clicks, 2);
  checked->set_active(false);
  invoke->Invoke();
  EXPECT_EQ(clicks, 2);
  invoke->showWarning = true;
  invoke->warning = "Not yet!";
  invoke->Invoke();
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(warning->warningText->text, "Not yet!");
}

TEST_F(Components, KeyInvokeButtonPressesAsATapWould) {
  kv::Input& input = kv::Input::ensure(world);
  kv::GameObject* o = Object("Keyed");
  int clicks = 0;
  auto* button = o->add_component<kv::Button>();
  button->on_click.add_listener([&] { ++clicks; });
  o->add_component<KeyInvokeButton>()->keyCode = kv::Key::Num2;
  input.tap_key(kv::Key::Num2);
  Step(2);
  EXPECT_EQ(clicks, 1);
  input.tap_key(kv::Key::Num3);
  Step(2);
  EXPECT_EQ(clicks, 1) << "another key";

  auto* group = o->add_component<kv::CanvasGroup>();
  group->interactable = false;
  input.tap_key(kv::Key::Num2);
  Step(2);
  EXPECT_EQ(clicks, 1) << "a group that refuses touches refuses the key";
  group->interactable = true;

  // The group accepts input again before the field is activated, so the active field alone
  // explains why the next tap is ignored.
  auto* field = Object("Field")->add_component<kv::InputField>();
  field->activate();
  input.tap_key(kv::Key::Num2);
  Step(2);
  EXPECT_EQ(clicks, 1) << "typing a 2 into a field";
  field->deactivate();
  input.tap_key(kv::Key::Num2);
  Step(2);
  EXPECT_EQ(clicks, 2);
}

TEST_F(Components, CallSceneClearsTheAdvertCountersAndLoadsTheMainScene) {
  int builds = 0;
  world.register_scene(1, [&](kv::World&) { ++builds; });
  // The counters start above zero, so the zeros below come from the component. HasKey then shows
  // that they were stored as 0 and not deleted.
  Prefs::SetInt("untilVideo", 4);
  Prefs::SetInt("watchVideo", 2);
  auto* call = Object()->add_component<CallScene>();
  Step(1);
  EXPECT_EQ(Prefs::GetInt("untilVideo"), 0);
  EXPECT_EQ(Prefs::GetInt("watchVideo"), 0);
  EXPECT_TRUE(Prefs::HasKey("untilVideo"));
  call->CallFirstScene();
  Step(1);
  EXPECT_EQ(builds, 1);
}

TEST_F(Components, DevelopmentAddsTicketsStraightToTheStore) {
  Prefs::SetInt("tickets", 15);
  kv::GameObject* o = Object();
  auto* dev = o->add_component<Development>();
  dev->ticketsText = Object("Text")->add_component<kv::Text>();
  // 15 plus 10 passes 20, the point where a coupon would be due, and still only the ticket count
  // may change.
  dev->AddTicket(10);
  EXPECT_EQ(Prefs::GetInt("tickets"), 25);
  EXPECT_EQ(Prefs::GetInt("coupons"), 0) << "no coupon for passing 20";
  EXPECT_EQ(dev->ticketsText->text, "25");
}

TEST_F(Components, FireworkSoundPlaysOncePerBurst) {
  kv::GameObject* o = Object();
  auto* emitter = o->add_component<kv::ParticleEmitter>();
  // With a fixed life of 0.5 s, or 30 frames, the 60 frames after the second emit outlast every
  // particle. The emitter is empty before the next round, which therefore counts as a new burst.
  emitter->lifetime_min = emitter->lifetime_max = 0.5f;
  auto* sound = o->add_component<kv::AudioSource>();
  auto* fireworks = o->add_component<FireworkSoundEffect>();
  fireworks->particles = emitter;
  fireworks->sound = sound;
  for (int burst = 0; burst < 3; ++burst) {
    emitter->emit(10);
    Step(5);
    emitter->emit(5);  // more of the same burst while it still rises
    Step(60);
    EXPECT_GE(sound->pitch, 0.8f);
    EXPECT_LE(sound->pitch, 1.4f);
  }
  EXPECT_EQ(fireworks->Bursts(), 3);
}

TEST_F(Components, FpsDebuggerSamplesEachSecond) {
  auto* fps = Object()->add_component<FPSDebugger>();
  // Five frames beyond three seconds, so that rounding in the summed time cannot delay the third
  // sample past the check.
  Step(60 * 3 + 5);
  ASSERT_EQ(fps->samples.size(), 3u);
  for (float s : fps->samples) EXPECT_NEAR(s, 60.0f, 1.0f);
}

}  // namespace
