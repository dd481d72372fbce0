/*
 * Runs coroutines through a CoroutineObject on an owner component and checks when the handle
 * counts as busy. Each test starts work with a callable that makes a Routine, ticks a small world
 * by hand, and compares a counter with the frames that passed. Covered are the ways work can end:
 * by itself, by Stop, by a forced restart, and by the owner or the handle going away.
 */
#include <gtest/gtest.h>

#include "core/coroutines/coroutine_object.h"
#include "engine/base/log.h"

using namespace engine;
using VarnelFPSRuntime::CoreModules::Coroutines::CoroutineObject;

namespace {

class Owner : public Component {};

// A fresh world per test. The tick in SetUp lets the new owner settle into the world before a
// routine is started on it.
struct Fixture : ::testing::Test {
  World w;
  Owner* owner = nullptr;
  void SetUp() override {
    owner = w.CreateGameObject("owner")->AddComponent<Owner>();
    w.Tick(0.01f);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) w.Tick(0.01f);
  }
};

// Waits before it counts, so a routine stopped before its first tick leaves the counter untouched.
// Tests use that to tell "started" from "ran a frame".
Routine Count(int n, int* count) {
  for (int i = 0; i < n; ++i) {
    co_await NextFrame{};
    ++*count;
  }
}

using CoroutineObjectTest = Fixture;

TEST_F(CoroutineObjectTest, EndsByItselfThenRestartsWithoutForce) {
  CoroutineObject<> co(owner);
  int count = 0;
  EXPECT_TRUE(co.Start([&] { return Count(2, &count); }));
  EXPECT_TRUE(co.IsProcessing());
  EXPECT_FALSE(co.Start([&] { return Count(2, &count); }));  // busy, not forced
  // One tick more than the two counts need, so the routine has surely run off its end.
  Frames(3);
  EXPECT_EQ(count, 2);
  EXPECT_FALSE(co.IsProcessing());
  EXPECT_TRUE(co.Start([&] { return Count(1, &count); }));
  EXPECT_TRUE(static_cast<bool>(co.GetRoutine()));
}

TEST_F(CoroutineObjectTest, ForcedStartReplacesTheRunningRoutine) {
  CoroutineObject<int> co(owner);
  int a = 0, b = 0;
  EXPECT_TRUE(co.Start([&](int n) { return Count(n, &a); }, 100));
  Frames(2);
  EXPECT_TRUE(co.Start([&](int n) { return Count(n, &b); }, 3, true));
  Frames(5);
  // Two ticks before the switch gave 2; the five after it added nothing.
  EXPECT_EQ(a, 2);  // the first one stopped when the second started
  EXPECT_EQ(b, 3);
  EXPECT_EQ(w.RoutineCount(), 0u);
}

TEST_F(CoroutineObjectTest, StopKeepsTheWorkAndIdleStopIsFalse) {
  CoroutineObject<> co(owner);
  int n = 0;
  EXPECT_FALSE(co.Stop());
  co.Start([&] { return Count(10, &n); });
  EXPECT_TRUE(co.Stop());
  EXPECT_FALSE(co.IsProcessing());
  // Stop ends the processing but keeps the routine object, so GetRoutine still yields one.
  EXPECT_TRUE(static_cast<bool>(co.GetRoutine()));
  Frames(2);
  EXPECT_EQ(n, 0);
}

Routine NoWait(bool* ran) {
  *ran = true;
  co_return;
}

TEST_F(CoroutineObjectTest, WorkWithoutAWaitFinishesInsideStart) {
  CoroutineObject<> co(owner);
  bool ran = false;
  // The body runs inside Start up to its first wait. With no wait it is over before Start returns,
  // which is still true because the work did run.
  EXPECT_TRUE(co.Start([&] { return NoWait(&ran); }));
  EXPECT_TRUE(ran);
  EXPECT_FALSE(co.IsProcessing());
}

TEST_F(CoroutineObjectTest, OwnerDeactivatedClearsTheMarkAndInactiveOwnerRefuses) {
  CoroutineObject<bool, float> co(owner);
  int n = 0;
  auto work = [&](bool, float) { return Count(100, &n); };
  ASSERT_TRUE(co.Start(work, true, 1.5f));
  owner->gameObject()->SetActive(false);  // the engine ends the routine on its own
  EXPECT_FALSE(co.IsProcessing());
  EXPECT_FALSE(co.Start(work, true, 1.f, true));  // inactive owner: refused even when forced
  owner->gameObject()->SetActive(true);
  EXPECT_TRUE(co.Start(work, false, 0.f));  // not stuck "running"
  Frames(1);
  EXPECT_EQ(n, 1);
}

TEST_F(CoroutineObjectTest, HandleDestroyedWhileRunningStopsItsRoutine) {
  int n = 0;
  {
    CoroutineObject<> co(owner);
    co.Start([&] { return Count(100, &n); });
  }
  Frames(3);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(w.RoutineCount(), 0u);
  // And the owner going away first leaves the handle idle and harmless.
  CoroutineObject<> co(owner);
  co.Start([&] { return Count(100, &n); });
  // The tick carries out the destruction. After it the handle must report idle, and a new start is
  // refused because no owner is left to run it.
  Destroy(owner->gameObject());
  Frames(1);
  EXPECT_FALSE(co.IsProcessing());
  EXPECT_FALSE(co.Start([&] { return Count(1, &n); }));
}

}  // namespace
