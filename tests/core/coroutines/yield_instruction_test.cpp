/*
 * Checks the polling contract of VarnelYieldInstruction, first by calling MoveNext by hand and
 * then from a routine that awaits it. A counting subclass records how often each hook ran, so the
 * tests can tell a poll that reached Update from one that was skipped. The last part polls
 * WaitForReach against an agent whose state the test sets directly.
 */
#include <gtest/gtest.h>

#include "core/coroutines/varnel_yield_instruction.h"
#include "engine/scene/world.h"

using namespace engine;
using VarnelFPSRuntime::CoreModules::Coroutines::VarnelYieldInstruction;

namespace {

// Update keeps waiting while the running total is below the limit. With Counted(2) the first poll
// gives 1 < 2 and waits, the second gives 2 < 2 and ends.
class Counted : public VarnelYieldInstruction {
 public:
  explicit Counted(int polls) : polls_(polls) {}
  int updates = 0, started = 0, done = 0, terminated = 0, paused = 0, resumed = 0;
  // The total is not set back between waits, so the new limit must be given as total so far plus
  // the polls wanted.
  void Rearm(int polls) { polls_ = polls; }

 protected:
  bool Update() override { return ++updates < polls_; }
  void OnStarted() override { ++started; }
  void OnDone() override { ++done; }
  void OnTerminated() override { ++terminated; }
  void OnPaused() override { ++paused; }
  void OnResumed() override { ++resumed; }

 private:
  int polls_;
};

TEST(YieldInstruction, PollSequenceAndCallbacks) {
  Counted y(2);
  std::vector<std::string> seen;
  y.AddOnStartedCallback([&](VarnelYieldInstruction*) { seen.push_back("started"); });
  y.AddOnDoneCallback([&](VarnelYieldInstruction*) { seen.push_back("done"); });
  EXPECT_TRUE(y.MoveNext());   // starts, first Update
  EXPECT_FALSE(y.MoveNext());  // second Update ends it
  EXPECT_TRUE(y.IsStopped());
  EXPECT_EQ(seen, (std::vector<std::string>{"started", "done"}));
  EXPECT_EQ(y.updates, 2);
}

TEST(YieldInstruction, PauseOnlyWhileExecutingAndTerminateOnlyOncePolled) {
  // Limit 5 is out of reach here, so the wait can end only through Stop and not by running out of
  // polls.
  Counted y(5);
  int terminatedCb = 0;
  y.AddOnTerminatedCallback([&](VarnelYieldInstruction*) { ++terminatedCb; });
  y.Pause();  // before the first poll: nothing
  EXPECT_FALSE(y.IsPaused());
  y.Terminate();  // never polled: nothing
  EXPECT_EQ(y.terminated + terminatedCb, 0);
  EXPECT_TRUE(y.MoveNext());
  y.Pause();
  EXPECT_TRUE(y.IsPaused());
  // MoveNext still answers true while paused, which keeps a waiting routine suspended without
  // using up a poll.
  EXPECT_TRUE(y.MoveNext());  // paused: no Update
  EXPECT_EQ(y.updates, 1);
  y.Resume();
  EXPECT_EQ(y.resumed, 1);
  EXPECT_TRUE(y.Stop());
  EXPECT_FALSE(y.MoveNext());  // stopped: ends without OnDone
  EXPECT_EQ(y.done, 0);
}

TEST(YieldInstruction, ResetTerminatesThenDropsSubscribers) {
  Counted y(5);
  int cb = 0;
  y.AddOnTerminatedCallback([&](VarnelYieldInstruction*) { ++cb; });
  y.AddOnStartedCallback([&](VarnelYieldInstruction*) { ++cb; });
  y.MoveNext();
  // Only the started callback has fired so far; the terminated one brings the count to 2 below.
  EXPECT_EQ(cb, 1);
  y.Reset();
  EXPECT_EQ(cb, 2);  // terminated callback fired before the drop
  EXPECT_EQ(y.terminated, 1);
  y.ResetEnumerator();
  y.Terminate();
  EXPECT_EQ(cb, 2);  // nobody left to call
}

class Host : public Component {};

// Writes the frame on which the wait ended. Tests preset the target to -1, so -1 means the routine
// is still waiting.
Routine WaitOn(Counted* y, int* doneFrame) {
  co_await *y;
  *doneFrame = Time::frameCount();
}

TEST(YieldInstruction, RoutineWaitsOnItAndAReusedOneWaitsAgain) {
  World w;
  auto* host = w.CreateGameObject("h")->AddComponent<Host>();
  w.Tick(0.01f);
  Counted y(3);
  int done = -1;
  int start = Time::frameCount();
  host->StartCoroutine(WaitOn(&y, &done));
  for (int i = 0; i < 5; ++i) w.Tick(0.01f);
  // Limit 3: the first poll happens inside StartCoroutine, the second on frame start + 1, and the
  // third, on start + 2, ends the wait.
  EXPECT_EQ(done, start + 2);  // polled at the wait, then once per frame
  EXPECT_EQ(y.updates, 3);
  // Waiting on the completed instruction again polls Update again.
  y.Rearm(y.updates + 2);
  done = -1;
  start = Time::frameCount();
  host->StartCoroutine(WaitOn(&y, &done));
  // The total is 3 and the limit now 5. The poll at the wait makes it 4, so the routine suspends;
  // the next frame makes it 5 and ends it, at start + 1.
  EXPECT_EQ(done, -1);
  for (int i = 0; i < 5; ++i) w.Tick(0.01f);
  EXPECT_EQ(done, start + 1);
  EXPECT_EQ(y.started, 1);  // started once in the instruction's life
  EXPECT_EQ(y.done, 2);
}

}  // namespace

#include "core/coroutines/wait_for_reach.h"

namespace {

// Stands in for a navigation agent: the interface methods return plain fields, so a test can set
// up states without any navigation running.
class FakeAgent : public engine::Component, public engine::INavAgentStatus {
 public:
  bool pending = false, path = true;
  float remaining = 5, stopping = 0.5f;
  bool PathPending() const override { return pending; }
  float RemainingDistance() const override { return remaining; }
  float StoppingDistance() const override { return stopping; }
  bool HasPath() const override { return path; }
};

// Arrival takes three things at once: no path being computed, no path left, and a remaining
// distance within the stopping distance. With 0.5 to stop at, 5 is too far and 0.2 is near enough.
TEST(WaitForReach, EndsOnlyWhenArrivedAndWhenTheAgentIsGone) {
  engine::World w;
  auto* agent = w.CreateGameObject("a")->AddComponent<FakeAgent>();
  VarnelFPSRuntime::AIModules::WaitForReach wait(agent);
  struct Step {
    bool pending, path;
    float remaining;
    bool keepWaiting;
  };
  const Step steps[] = {
      {true, false, 0, true},           // still computing
      {false, true, 5, true},           // far away
      {false, true, std::nanf(""), true},  // unordered distance keeps waiting
      {false, true, 0.2f, true},        // close but still on its path
      {false, false, 0.2f, false},      // arrived
  };
  for (const Step& s : steps) {
    agent->pending = s.pending;
    agent->path = s.path;
    agent->remaining = s.remaining;
    // One wait object serves all rows, so its progress is reset to keep a row from depending on
    // the one before.
    wait.ResetEnumerator();
    EXPECT_EQ(wait.MoveNext(), s.keepWaiting);
  }
  // Built while the agent is alive and polled only after it is destroyed. A wait on a lost agent
  // must end, or its routine would hang for good.
  VarnelFPSRuntime::AIModules::WaitForReach orphan(agent);
  engine::Destroy(agent->gameObject());
  w.Tick(0.01f);
  EXPECT_FALSE(orphan.MoveNext());
}

}  // namespace
