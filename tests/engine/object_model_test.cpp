/*
 * Drives kv::World through whole frames and checks its object model: lookup of components by type,
 * removal without loss of order, routines that end with their component, and services replaced by
 * class. Each test owns a World and steps it, because an object or component marked for
 * destruction stays attached until a flush during the step. Small component classes report through
 * vectors and counters that belong to the test, so the order and number of calls can be compared
 * as plain values.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/world.h"

namespace {

using kv::Component;
using kv::GameObject;
using kv::World;

class Shape : public Component {};
class Square : public Shape {};
class Tag : public Component {};
// A component with a second, non-component base: its Named part sits at an
// offset from its Component part.
struct Named {
  virtual ~Named() = default;
  std::string label = "named";
};
class NamedTag : public Tag, public Named {};

TEST(ComponentLookup, AnswersAsADynamicCastWouldForEveryObjectOfAClass) {
  World world;
  // Two objects of each layout, so the second asks what the first taught the table.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    GameObject* o = world.create_object("o");
    Tag* tag = o->add_component<Tag>();
    // Tag goes on before Square, and the checks below rest on that order: both are Components, so
    // asking for Component must give the Tag.
    Square* square = o->add_component<Square>();
    GameObject* n = world.create_object("n");
    NamedTag* named = n->add_component<NamedTag>();

    EXPECT_EQ(o->get_component<Shape>(), square) << "a base finds the derived component";
    EXPECT_EQ(o->get_component<Square>(), square);
    EXPECT_EQ(o->get_component<Tag>(), tag) << "the first component that is one wins";
    EXPECT_EQ(o->get_component<Component>(), tag);
    EXPECT_EQ(o->get_component<NamedTag>(), nullptr);
    EXPECT_EQ(n->get_component<Shape>(), nullptr) << "a no is remembered as a no";
    ASSERT_EQ(n->get_component<Named>(), static_cast<Named*>(named)) << "a sibling base lies at an offset";
    EXPECT_EQ(n->get_component<Named>()->label, "named");
    EXPECT_EQ(n->get_component<Tag>(), named);
    EXPECT_EQ(tag->get_component<Square>(), square) << "the component's shortcut asks its object";
  }
}

TEST(ComponentLookup, SkipsComponentsBeingDestroyedAndCollectsThroughChildren) {
  World world;
  GameObject* root = world.create_object("root");
  Square* first = root->add_component<Square>();
  Square* second = root->add_component<Square>();
  GameObject* child = world.create_object("child", root);
  Square* third = child->add_component<Square>();
  // The removal shows in two stages. The single lookup passes over first at once and gives second,
  // while the collecting call still counts first, second and third, which makes 3; after the step
  // it gives 2.
  world.destroy(first);
  EXPECT_EQ(root->get_component<Shape>(), second);
  std::vector<Shape*> all;
  root->get_components_in_children(all);
  EXPECT_EQ(all.size(), 3u) << "until the flush the destroyed one is still attached";
  world.step(0.1f);
  all.clear();
  root->get_components_in_children(all);
  EXPECT_EQ(all, (std::vector<Shape*>{second, third}));
}

class Counter : public Component {
 public:
  // The log is kept by reference and written in update, so it must be alive whenever the world is
  // stepped.
  explicit Counter(std::vector<int>& log, int id) : log_(log), id_(id) {}
  int starts = 0;

 protected:
  void start() override { ++starts; }
  void update() override { log_.push_back(id_); }

 private:
  std::vector<int>& log_;
  int id_;
};

TEST(Destruction, ManyRemovalsKeepCreationAndUpdateOrderAndTheCounts) {
  World world;
  std::vector<int> log;
  std::vector<GameObject*> objects;
  for (int i = 0; i < 300; ++i) {
    // The name is the creation index, which lets the test read the order back with stoi.
    GameObject* o = world.create_object(std::to_string(i));
    o->add_component<Counter>(log, i);
    objects.push_back(o);
  }
  world.step(0.1f);
  // Destroy all but every fifth, across several frames, so the lists compact.
  std::vector<int> kept;
  for (int i = 0; i < 300; ++i) {
    if (i % 5 == 0) {
      kept.push_back(i);
      continue;
    }
    world.destroy(objects[static_cast<std::size_t>(i)]);
    // Multiples of 5 have already gone on to the next round, but 49, 99 and so on up to 299 have
    // not, so a step follows every 50 objects and flushes 40 removals at a time.
    if (i % 50 == 49) world.step(0.1f);
  }
  world.step(0.1f);
  EXPECT_EQ(world.object_count(), kept.size());
  EXPECT_EQ(world.component_count(), kept.size());

  std::vector<int> names;
  for (const auto& o : world.objects()) names.push_back(std::stoi(o->name()));
  EXPECT_EQ(names, kept) << "the object list skips the holes and keeps creation order";
  // Earlier steps also logged ids of objects that are now gone, so the log must start empty to
  // hold one frame's updates.
  log.clear();
  world.step(0.1f);
  EXPECT_EQ(log, kept) << "updates run in creation order after compaction";

  // New objects go after the survivors, and still start and update.
  GameObject* late = world.create_object("late");
  Counter* counter = late->add_component<Counter>(log, 999);
  world.step(0.1f);
  // The step before lets the newcomer start; clearing here leaves one full frame, in which 999
  // must come last.
  log.clear();
  world.step(0.1f);
  EXPECT_EQ(counter->starts, 1);
  EXPECT_EQ(log.back(), 999);
  EXPECT_EQ(world.find("late"), late);
}

// Creates an object during its first update and destroys it in the same
// frame, so the newcomer is flushed while it waits in the start queue.
class Spawner : public Component {
 public:
  explicit Spawner(std::vector<int>& log) : log_(log) {}

 protected:
  void update() override {
    if (done_) return;
    done_ = true;
    GameObject* doomed = world().create_object("doomed");
    doomed->add_component<Counter>(log_, 2);
    world().destroy(doomed);
  }

 private:
  std::vector<int>& log_;
  bool done_ = false;
};

TEST(Destruction, AComponentDestroyedBeforeItsStartNeverStarts) {
  World world;
  std::vector<int> log;
  world.create_object("spawner")->add_component<Spawner>(log);
  Counter* kept = world.create_object("keeper")->add_component<Counter>(log, 1);
  world.step(0.1f);
  world.step(0.1f);
  world.step(0.1f);
  EXPECT_EQ(kept->starts, 1);
  // Three steps give three entries from the keeper, whose id is 1; an update of the doomed Counter
  // would add a 2.
  EXPECT_EQ(log, (std::vector<int>{1, 1, 1})) << "the doomed one never started or updated";
  EXPECT_EQ(world.find("doomed"), nullptr);
}

class Looper : public Component {
 public:
  kv::RoutineHandle first, second;
  int ticks = 0;

 protected:
  void start() override {
    first = start_routine(Tick());
    second = start_routine(Tick());
  }

 private:
  kv::Routine Tick() {
    for (;;) {
      // Counting before the wait gives one tick per routine per frame. The loop has no exit, so
      // the routine has to be ended from outside.
      ++ticks;
      co_await kv::next_frame();
    }
  }
};

TEST(Destruction, StopsEveryRoutineOfTheComponentHoweverTheOthersEnded) {
  World world;
  GameObject* o = world.create_object("o");
  Looper* looper = o->add_component<Looper>();
  GameObject* other = world.create_object("other");
  Looper* survivor = other->add_component<Looper>();
  world.step(0.1f);
  // Two Loopers with two routines each make 4. Stopping one by its handle leaves 3, and destroying
  // o takes its remaining one, which leaves 2.
  ASSERT_EQ(world.routine_count(), 4u);
  looper->stop_routine(looper->first);  // one ends early; the other must still be found
  world.step(0.1f);
  EXPECT_EQ(world.routine_count(), 3u);
  world.destroy(o);
  world.step(0.1f);
  EXPECT_EQ(world.routine_count(), 2u);
  const int before = survivor->ticks;
  world.step(0.1f);
  EXPECT_EQ(survivor->ticks, before + 2) << "the other object's routines run on";
}

class Poller : public kv::Service {
 public:
  explicit Poller(int& polls) : polls_(polls) {}
  void poll(World&) override { ++polls_; }

 private:
  // The count lives in the test, so it can still be read after the Poller that raised it has been
  // replaced.
  int& polls_;
};

TEST(Services, ASecondServiceOfAClassReplacesTheFirst) {
  World world;
  int first = 0, second = 0;
  world.add_service(std::make_unique<Poller>(first));
  world.step(0.1f);
  Poller& replacement = world.add_service(std::make_unique<Poller>(second));
  world.step(0.1f);
  EXPECT_EQ(world.service<Poller>(), &replacement);
  EXPECT_EQ(first, 1) << "the replaced one is gone and no longer polled";
  EXPECT_EQ(second, 1);
}

}  // namespace
