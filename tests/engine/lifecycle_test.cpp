/*
 * Pins down when a world calls its components and when it creates, destroys, reloads and copies
 * objects. In the lifecycle tests a recorder component writes one entry per callback into a log
 * owned by the test, and the expected log spells out the exact order. Waking and enabling happen
 * at once, while starting, updating and destruction belong to a world step, so many tests step
 * before they look at the result. The later tests cover the object hierarchy, singletons that are
 * kept per world, and templates.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene_singleton.h"
#include "engine/world.h"

namespace {

using kv::Component;
using kv::GameObject;
using kv::World;

// Records every lifecycle call into a shared log.
class Recorder : public Component {
 public:
  // Holds the log by reference, so several recorders can share one log and their entries show the
  // order between components.
  Recorder(std::vector<std::string>& log, std::string id) : log_(log), id_(std::move(id)) {}
  // Runs inside update, after the entry is written. It lets a test create or destroy objects while
  // the world is in the middle of its walk.
  std::function<void()> on_update;

 protected:
  void awake() override { log_.push_back(id_ + ".awake"); }
  void on_enable() override { log_.push_back(id_ + ".enable"); }
  void start() override { log_.push_back(id_ + ".start"); }
  void update() override {
    log_.push_back(id_ + ".update");
    if (on_update) on_update();
  }
  void late_update() override { log_.push_back(id_ + ".late"); }
  void on_disable() override { log_.push_back(id_ + ".disable"); }
  void on_destroy() override { log_.push_back(id_ + ".destroy"); }

 private:
  std::vector<std::string>& log_;
  std::string id_;
};

using Log = std::vector<std::string>;

TEST(Lifecycle, CallsComeInTheDocumentedOrder) {
  Log log;  // outlives the world, whose teardown still logs
  World world;
  GameObject* a = world.create_object("a");
  a->add_component<Recorder>(log, "a");
  // Awake and enable have run inside add_component, before any step. Start waits for the first
  // step.
  EXPECT_EQ(log, (Log{"a.awake", "a.enable"}));
  world.step(0.016f);
  EXPECT_EQ(log, (Log{"a.awake", "a.enable", "a.start", "a.update", "a.late"}));
  log.clear();
  world.destroy(a);
  EXPECT_TRUE(log.empty()) << "destruction waits for the end of the frame";
  world.step(0.016f);
  // The object still takes part in the frame that ends it: update and late update come first, then
  // disable, then destroy.
  EXPECT_EQ(log, (Log{"a.update", "a.late", "a.disable", "a.destroy"}));
  EXPECT_EQ(world.object_count(), 0u);
}

TEST(Lifecycle, UpdatesRunInCreationOrderAndNewcomersStartNextFrame) {
  Log log;  // outlives the world, whose teardown still logs
  World world;
  auto* first = world.create_object("first")->add_component<Recorder>(log, "1");
  world.create_object("second")->add_component<Recorder>(log, "2");
  first->on_update = [&] {
    // The frame count is 1 during the first step, so the third object is created once, in the
    // middle of the update walk.
    if (world.time().frame_count == 1) world.create_object("third")->add_component<Recorder>(log, "3");
  };
  world.step(0.016f);
  // The newcomer wakes on the spot, between 1.update and 2.update, but gets no start, update or
  // late update in this frame. In the next one its start comes before all updates.
  EXPECT_EQ(log, (Log{"1.awake", "1.enable", "2.awake", "2.enable", "1.start", "2.start", "1.update", "3.awake",
                      "3.enable", "2.update", "1.late", "2.late"}));
  log.clear();
  world.step(0.016f);
  EXPECT_EQ(log, (Log{"3.start", "1.update", "2.update", "3.update", "1.late", "2.late", "3.late"}));
}

TEST(Lifecycle, InactiveObjectsWaitForActivationAndDisablingPairsWithEnabling) {
  Log log;  // outlives the world, whose teardown still logs
  World world;
  GameObject* parent = world.create_object("parent");
  GameObject* child = world.create_object("child", parent);
  // Switched off before the component is added, so the recorder joins an object that is inactive
  // only through its parent and must not wake yet.
  parent->set_active(false);
  auto* rec = child->add_component<Recorder>(log, "c");
  world.step(0.016f);
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(child->active_in_hierarchy());
  parent->set_active(true);
  // Activating the parent wakes the child at once, without a step.
  EXPECT_EQ(log, (Log{"c.awake", "c.enable"}));
  log.clear();
  rec->set_enabled(false);
  rec->set_enabled(true);
  child->set_active(false);
  // Awake is not repeated when a component is enabled again. The last entry comes from
  // deactivating the object, which disables the component just as set_enabled does.
  EXPECT_EQ(log, (Log{"c.disable", "c.enable", "c.disable"}));
  log.clear();
  world.step(0.016f);
  EXPECT_TRUE(log.empty()) << "an inactive component neither starts nor updates";
}

TEST(Lifecycle, BuildScopeDefersAwakeUntilTheBuilderIsDone) {
  Log log;  // outlives the world, whose teardown still logs
  World world;
  {
    World::BuildScope scope(world);
    GameObject* o = world.create_object("o");
    o->add_component<Recorder>(log, "x");
    o->add_component<Recorder>(log, "y");
    EXPECT_TRUE(log.empty());
  }
  // Closing the scope wakes the components in the order they were added. Each gets awake and
  // enable together before the next one's turn.
  EXPECT_EQ(log, (Log{"x.awake", "x.enable", "y.awake", "y.enable"}));
}

TEST(Lifecycle, DestroyingWhileTheWorldIsWalkedIsSafe) {
  Log log;  // outlives the world, whose teardown still logs
  World world;
  std::vector<Recorder*> recs;
  std::vector<GameObject*> objs;
  for (int i = 0; i < 5; ++i) {
    objs.push_back(world.create_object("o" + std::to_string(i)));
    recs.push_back(objs.back()->add_component<Recorder>(log, std::to_string(i)));
  }
  // Object 1 destroys 3 and itself during update; both still finish the frame.
  recs[1]->on_update = [&] {
    world.destroy(objs[3]);
    world.destroy(objs[1]);
    world.destroy(objs[1]);  // a second request is harmless
  };
  kv::Ref<GameObject> three(objs[3]);
  world.step(0.016f);
  EXPECT_FALSE(three);
  // Five objects less the two destroyed. The repeated request for object 1 counts once.
  EXPECT_EQ(world.object_count(), 3u);
  log.clear();
  world.step(0.016f);
  EXPECT_EQ(log, (Log{"0.update", "2.update", "4.update", "0.late", "2.late", "4.late"}));
}

TEST(Lifecycle, DestroyingAParentTakesItsChildrenAndEmptiesTheirRefs) {
  Log log;  // outlives the world, whose teardown still logs
  World world;
  GameObject* root = world.create_object("root");
  GameObject* kid = world.create_object("kid", root);
  kid->add_component<Recorder>(log, "k");
  kv::Ref<GameObject> root_ref(root), kid_ref(kid);
  kv::Ref<Recorder> rec_ref(kid->get_component<Recorder>());
  // Only the root is named. The child and the component on it go in the same flush, which is why
  // all three references empty together.
  world.destroy(root);
  EXPECT_TRUE(root_ref) << "still there until the flush";
  world.step(0.016f);
  EXPECT_FALSE(root_ref);
  EXPECT_FALSE(kid_ref);
  EXPECT_FALSE(rec_ref);
  // A new object reusing the slot is not mistaken for the old one.
  GameObject* fresh = world.create_object("fresh");
  EXPECT_FALSE(kid_ref);
  EXPECT_EQ(kv::Ref<GameObject>(fresh).get(), fresh);
}

TEST(Hierarchy, ChildOrderFindAndSiblingIndex) {
  World world;
  GameObject* root = world.create_object("root");
  GameObject* a = world.create_object("a", root);
  GameObject* b = world.create_object("b", root);
  GameObject* c = world.create_object("c", b);
  EXPECT_EQ(root->children(), (std::vector<GameObject*>{a, b}));
  a->set_as_last_sibling();
  EXPECT_EQ(root->children(), (std::vector<GameObject*>{b, a}));
  // The order was b, a. Moving b to index 1 puts it behind a again.
  b->set_sibling_index(1);
  EXPECT_EQ(root->child(1), b);
  // The search goes below the direct children: c hangs under b, not under the root.
  EXPECT_EQ(root->find_child("c"), c);
  EXPECT_EQ(world.find("c"), c);
  b->set_active(false);
  EXPECT_EQ(world.find("c"), nullptr) << "find sees only active objects";
  // The active flag of c itself was not touched. It was hidden by its inactive parent, so moving
  // it under a makes it visible to find again.
  c->set_parent(a);
  EXPECT_EQ(world.find("c"), c);
}

// Its awake does not call the base class, and the tests below still find the instance, so a
// derived class need not forward the call to be registered.
class Manager : public kv::SceneSingleton<Manager> {
 public:
  int awakes = 0;
 protected:
  void awake() override { ++awakes; }
};

TEST(SceneSingleton, SecondInstanceDestroysItselfAndTheNextSceneRegistersAgain) {
  World world;
  int built = 0;
  // The builder makes two managers on purpose, and built counts how often the scene was
  // constructed.
  world.register_scene(1, [&](World& w) {
    ++built;
    w.create_object("m1")->add_component<Manager>();
    w.create_object("m2")->add_component<Manager>();
  });
  world.load_scene_now(1);
  world.step(0.016f);
  Manager* first = Manager::InstanceIn(world);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->game_object().name(), "m1");
  EXPECT_EQ(first->awakes, 1);
  EXPECT_EQ(world.find("m2"), nullptr) << "the duplicate destroyed its object";
  {
    // Instance without an argument looks in the current world, which this scope sets. InstanceIn
    // names its world and needs no scope.
    World::Scope scope(world);
    EXPECT_EQ(Manager::Instance(), first);
  }
  kv::Ref<Manager> first_ref(first);
  // The old scene and its manager are replaced during the step that follows, after which the old
  // reference must read as empty.
  world.load_scene(1);
  world.step(0.016f);
  EXPECT_EQ(built, 2);
  EXPECT_FALSE(first_ref);
  Manager* second = Manager::InstanceIn(world);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->game_object().name(), "m1");
  world.step(0.016f);  // the new duplicate's destruction is flushed
  EXPECT_EQ(world.object_count(), 1u) << "the reload released everything of the old scene";
}

// Both worlds are alive at the same time and neither manager destroys itself, so the instance is
// kept per world and not per process.
TEST(SceneSingleton, TwoWorldsHaveTheirOwnInstances) {
  World a, b;
  Manager* ma = a.create_object("m")->add_component<Manager>();
  Manager* mb = b.create_object("m")->add_component<Manager>();
  EXPECT_EQ(Manager::InstanceIn(a), ma);
  EXPECT_EQ(Manager::InstanceIn(b), mb);
}

TEST(Templates, InstantiateCopiesUnderAParentWithTheCloneName) {
  Log log;  // outlives the world, whose teardown still logs
  World world;
  // Registering only stores the builder. It runs on instantiate, which is why the log below holds
  // a single awake and enable.
  world.register_template("Shot", [&](World& w, GameObject* parent) {
    GameObject* o = w.create_object("Shot", parent);
    o->add_component<Recorder>(log, "shot");
    return o;
  });
  GameObject* arena = world.create_object("arena");
  GameObject* copy = world.instantiate("Shot", arena, {10, 20, 0}, kv::Transform::euler_to_quat({0, 0, 90}));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->name(), "Shot(Clone)");
  EXPECT_EQ(copy->parent(), arena);
  EXPECT_NEAR(copy->transform().position().x, 10, 1e-4);
  EXPECT_EQ(log, (Log{"shot.awake", "shot.enable"}));
  // A name that was not registered gives null.
  EXPECT_EQ(world.instantiate("Nothing"), nullptr);
}

}  // namespace
