/*
 * Checks how coroutines started on a component wait, nest and get cancelled as the world steps.
 * The host's routines write to its log at the points they reach, so the log after a number of
 * steps shows how far they have come. Starting a routine runs it up to its first wait, and world
 * steps carry it on from there.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/world.h"

namespace {

using kv::Component;
using kv::Routine;
using kv::World;

class Host : public Component {
 public:
  std::vector<std::string> log;

  Routine Counting(float step, int times) {
    for (int i = 0; i < times; ++i) {
      co_await kv::wait(step);
      log.push_back("tick" + std::to_string(i));
    }
  }
  Routine RealTime(float seconds) {
    co_await kv::wait_realtime(seconds);
    log.push_back("real");
  }
  Routine Nested() {
    log.push_back("outer-begin");
    co_await Counting(0.1f, 2);
    log.push_back("outer-end");
  }
  // Takes the flag by reference, so the caller can change it while the routine waits. The flag has
  // to stay alive that long.
  Routine Until(const bool& flag) {
    co_await kv::wait_until([&flag] { return flag; });
    log.push_back("until");
  }
  Routine Frames() {
    log.push_back("f0");
    co_await kv::next_frame();
    log.push_back("f1");
    co_await kv::next_frame();
    log.push_back("f2");
  }
  // Stops its own host's routines while it is running. The call returns normally and the routine
  // is dropped at its next wait, so the last entry is not written.
  Routine SelfStopping() {
    log.push_back("before");
    stop_all_routines();
    co_await kv::next_frame();
    log.push_back("never");
  }
};

struct Fixture : ::testing::Test {
  World world;
  // Declared after the world, since members are initialised in that order and the host is created
  // in it.
  Host* host = world.create_object("host")->add_component<Host>();
  void steps(int n, float dt = 0.05f) {
    for (int i = 0; i < n; ++i) world.step(dt);
  }
};

using Log = std::vector<std::string>;

TEST_F(Fixture, ScaledWaitsFollowTheTimeScaleAndStandStillAtZero) {
  host->start_routine(host->Counting(0.1f, 3));
  steps(2);  // 0.1 s
  EXPECT_EQ(host->log, (Log{"tick0"}));
  // At scale 0 the 20 steps below bring a full second of real time but no game time, so the wait
  // of 0.1 s does not move.
  world.time().time_scale = 0;
  steps(20);
  EXPECT_EQ(host->log, (Log{"tick0"}));
  world.time().time_scale = 2;
  steps(1);  // 0.1 s of game time in one frame
  EXPECT_EQ(host->log, (Log{"tick0", "tick1"}));
  steps(1);
  EXPECT_EQ(host->log, (Log{"tick0", "tick1", "tick2"}));
  EXPECT_EQ(world.routine_count(), 0u);
}

TEST_F(Fixture, RealtimeWaitsIgnoreTheTimeScale) {
  world.time().time_scale = 0;
  host->start_routine(host->RealTime(0.2f));
  // Three steps of 0.05 s make 0.15 s, just short of the 0.2 s wait. The fourth completes it
  // although the time scale is 0.
  steps(3);
  EXPECT_TRUE(host->log.empty());
  steps(1);
  EXPECT_EQ(host->log, (Log{"real"}));
}

TEST_F(Fixture, AwaitedRoutinesRunInsideTheirCaller) {
  host->start_routine(host->Nested());
  EXPECT_EQ(host->log, (Log{"outer-begin"})) << "a routine runs at once up to its first wait";
  steps(4);
  EXPECT_EQ(host->log, (Log{"outer-begin", "tick0", "tick1", "outer-end"}));
}

TEST_F(Fixture, NextFrameAndWaitUntil) {
  bool flag = false;
  host->start_routine(host->Frames());
  host->start_routine(host->Until(flag));
  EXPECT_EQ(host->log, (Log{"f0"}));
  steps(1);
  EXPECT_EQ(host->log, (Log{"f0", "f1"}));
  flag = true;
  steps(1);
  // Both routines go on in the same step, in the order they were started.
  EXPECT_EQ(host->log, (Log{"f0", "f1", "f2", "until"}));
  bool already = true;
  host->start_routine(host->Until(already));
  EXPECT_EQ(host->log.back(), "until") << "a predicate that holds goes on at once";
}

TEST_F(Fixture, CancellationSinglyAllAndByDeactivationOrDestruction) {
  auto handle = host->start_routine(host->Counting(0.1f, 5));
  host->start_routine(host->RealTime(0.1f));
  // Stops only the routine behind this handle. The realtime one started after it goes on and
  // writes its entry.
  host->stop_routine(handle);
  steps(4);
  EXPECT_EQ(host->log, (Log{"real"}));

  host->log.clear();
  host->start_routine(host->Counting(0.1f, 5));
  host->game_object().set_active(false);
  host->game_object().set_active(true);
  steps(10);
  EXPECT_TRUE(host->log.empty()) << "deactivation stops routines for good";

  host->start_routine(host->Nested());
  host->stop_all_routines();
  steps(10);
  EXPECT_EQ(host->log, (Log{"outer-begin"}));

  host->log.clear();
  host->start_routine(host->SelfStopping());
  steps(3);
  EXPECT_EQ(host->log, (Log{"before"}));

  host->start_routine(host->Counting(0.1f, 5));
  world.destroy(&host->game_object());
  steps(10);
  // The host is gone by now, so the world is asked and not the host's log.
  EXPECT_EQ(world.routine_count(), 0u);
}

}  // namespace
