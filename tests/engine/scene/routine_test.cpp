/*
 * Runs coroutines on a Host component and checks when different kinds of wait let them go on, and
 * what ends them early. A routine runs at once inside StartCoroutine up to its first unfinished
 * wait; after that the world's ticks resume it. Results come back through the shared journal or
 * through pointers to the test's locals, which must outlive the routine. Many tests compare frame
 * numbers, so a frame is run first to put the host past its Start.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "tests/engine/scene/recorder.h"
#include "tests/support/stepping.h"

using namespace engine;
using testing_support::Journal;

namespace {

// Marks the two points of a frame between which a resumed routine should show up. It journals no
// FixedUpdate, so a physics step is seen only through the routine's own lines.
class Host : public Component {
 public:
  void Update() override { Journal().push_back("Update"); }
  void LateUpdate() override { Journal().push_back("LateUpdate"); }
};

struct Fixture : ::testing::Test {
  World w;
  Host* host = nullptr;
  void SetUp() override {
    Journal().clear();
    host = w.CreateGameObject("host")->AddComponent<Host>();
    w.Tick(0.01f);  // past Start
    Journal().clear();
  }
  void Frames(int n, float dt = 0.01f) { testing_support::TickFrames(w, n, dt); }
};

Routine Log(std::string tag) {
  Journal().push_back(tag + ":begin");
  co_await NextFrame{};
  Journal().push_back(tag + ":frame");
  co_await WaitForEndOfFrame{};
  Journal().push_back(tag + ":eof");
  co_await WaitForFixedUpdate{};
  Journal().push_back(tag + ":fixed");
}

using RoutineOrder = Fixture;

// The first wait ends between Update and LateUpdate, the second after LateUpdate of that same
// frame, and the third in the physics step of the following frame, before its Update.
TEST_F(RoutineOrder, RunsAtOnceThenAfterUpdateBeforeLateUpdate) {
  host->StartCoroutine(Log("r"));
  Journal().push_back("started");
  Frames(1, 0.01f);  // no physics step in this short frame
  Frames(1, 0.03f);  // one physics step
  std::vector<std::string> expected{"r:begin", "started", "Update", "r:frame", "LateUpdate", "r:eof",
                                    "r:fixed", "Update", "LateUpdate"};
  EXPECT_EQ(Journal(), expected);
}

// Each wait kind against the frame on which it must end.
struct WaitCase {
  const char* name;
  std::function<Routine(int*)> make;  // sets *done = frame number once passed
  float delta;
  float timeScale;
  int expectFrame;  // -1: never within the run
};

Routine SecondsWait(float s, int* done) {
  co_await WaitForSeconds{s};
  *done = Time::frameCount();
}
Routine RealtimeWait(float s, int* done) {
  co_await WaitForSecondsRealtime{s};
  *done = Time::frameCount();
}
Routine UntilWait(int frame, int* done) {
  co_await WaitUntil{[frame] { return Time::frameCount() >= frame; }};
  *done = Time::frameCount();
}
Routine WhileWait(int frame, int* done) {
  co_await WaitWhile{[frame] { return Time::frameCount() < frame; }};
  *done = Time::frameCount();
}
Routine Inner(int frames) {
  for (int i = 0; i < frames; ++i) co_await NextFrame{};
}
// Awaiting a routine directly runs it as part of this one. Started in frame 1, Inner(3) ends in
// frame 4 and this goes on in that same frame, with no frame lost at the hand-over.
Routine NestedWait(int* done) {
  co_await Inner(3);
  *done = Time::frameCount();
}

class CountDown : public YieldInstruction {
 public:
  explicit CountDown(int n) : n_(n) {}
  int begun = 0;
  // Counts down before comparing: with n = 3 the polls leave 2, 1 and 0, and the third ends the
  // wait.
  bool KeepWaiting() override { return --left_ > 0; }
  void BeginWait() override {
    ++begun;
    left_ = n_;
  }

 private:
  int n_, left_ = 0;
};

class WaitKinds : public ::testing::TestWithParam<WaitCase> {};

TEST_P(WaitKinds, EndsOnTheRightFrame) {
  const auto& c = GetParam();
  World w;
  auto* host = w.CreateGameObject("h")->AddComponent<Host>();
  w.Tick(0.01f);  // frame 1
  Journal().clear();
  w.SetTimeScale(c.timeScale);
  int done = -1;
  host->StartCoroutine(c.make(&done));
  for (int i = 0; i < 30; ++i) w.Tick(c.delta);
  EXPECT_EQ(done, c.expectFrame) << c.name;
}

// Routines start in frame 1. "Seconds" at 0.02 s a frame: frames 2 to 5 add up to 0.08, short of
// 0.09, and frame 6 reaches 0.10, so 6. Zero and NaN still give up one frame, hence 2, while a
// WaitUntil that already holds does not suspend at all, hence 1. At scale 0 game time stands still
// and WaitForSeconds never ends, but real time goes on.
const WaitCase kWaits[] = {
    {"Seconds", [](int* d) { return SecondsWait(0.09f, d); }, 0.02f, 1, 6},
    {"SecondsZeroWaitsOneFrame", [](int* d) { return SecondsWait(0, d); }, 0.02f, 1, 2},
    {"SecondsNaNWaitsOneFrame", [](int* d) { return SecondsWait(std::nanf(""), d); }, 0.02f, 1, 2},
    {"SecondsFrozenAtTimeScaleZero", [](int* d) { return SecondsWait(0.09f, d); }, 0.02f, 0, -1},
    {"RealtimeRunsAtTimeScaleZero", [](int* d) { return RealtimeWait(0.09f, d); }, 0.02f, 0, 6},
    {"Until", [](int* d) { return UntilWait(5, d); }, 0.02f, 1, 5},
    {"UntilAlreadyTrueGoesOnAtOnce", [](int* d) { return UntilWait(0, d); }, 0.02f, 1, 1},
    {"While", [](int* d) { return WhileWait(4, d); }, 0.02f, 1, 4},
    {"Nested", [](int* d) { return NestedWait(d); }, 0.02f, 1, 4},
};

INSTANTIATE_TEST_SUITE_P(Table, WaitKinds, ::testing::ValuesIn(kWaits),
                         [](const auto& info) { return std::string(info.param.name); });

// A game left running for days (a phone paused on the menu overnight, a soak run): the
// clock must still move by each frame and a short wait must still end on time.
class LongRunningClock : public ::testing::TestWithParam<double> {};

TEST_P(LongRunningClock, AdvancesByEachFrameAndWaitsEndOnTime) {
  const double start = GetParam();
  constexpr float kDt = 1.f / 16.f;  // exact in binary: the sums below are exact
  World w;
  auto* host = w.CreateGameObject("h")->AddComponent<Host>();
  w.Tick(kDt);  // past Start
  // Time is set forward on all three clocks together, so the jump does not look like physics time
  // still to be caught up.
  w.time().time = w.time().unscaledTime = w.time().fixedTime = start;
  int done = -1;
  const int startFrame = Time::frameCount();
  host->StartCoroutine(SecondsWait(0.5f, &done));
  for (int i = 1; i <= 10; ++i) {
    w.Tick(kDt);
    // Compared exactly, since a coarse clock would show here: at 1048576 neighbouring floats are
    // 1/8 s apart, so a float clock could not take a step of 1/16.
    EXPECT_EQ(w.time().time, start + i * double(kDt)) << "frame " << i;
    EXPECT_EQ(w.time().unscaledTime, start + i * double(kDt)) << "frame " << i;
  }
  // The physics steps keep up with the clock: at most one step behind it.
  EXPECT_LE(w.time().fixedTime, w.time().time);
  EXPECT_GT(w.time().fixedTime, w.time().time - 1.5 * w.time().fixedDeltaTime);
  EXPECT_EQ(done, startFrame + 8) << "0.5 s at 1/16 s a frame";
}

// Start, six days (where a float clock gets coarse), twelve days, four months.
INSTANTIATE_TEST_SUITE_P(Days, LongRunningClock, ::testing::Values(0.0, 524288.0, 1048576.0, 1e7));

using Routines = Fixture;

Routine WaitInstruction(CountDown* y, int* done) {
  co_await *y;
  *done = Time::frameCount();
}

TEST_F(Routines, CustomInstructionPolledAtOnceThenOncePerFrameAndReusable) {
  CountDown y(3);  // polls: at the wait (2 left), next frame (1), the frame after (0: done)
  int done = -1;
  int start = Time::frameCount();
  host->StartCoroutine(WaitInstruction(&y, &done));
  Frames(5);
  EXPECT_EQ(done, start + 2);
  // Waiting on the same instruction again waits again.
  done = -1;
  start = Time::frameCount();
  host->StartCoroutine(WaitInstruction(&y, &done));
  Frames(5);
  EXPECT_EQ(done, start + 2);
  EXPECT_EQ(y.begun, 2);
}

Routine Forever(int* ticks) {
  for (;;) {
    ++*ticks;
    co_await NextFrame{};
  }
}
Routine AwaitHandle(RoutineHandle h, int* done) {
  co_await h;
  *done = Time::frameCount();
}

TEST_F(Routines, WaitOnHandleEndsWhenThatRoutineIsStopped) {
  int ticks = 0, done = -1;
  RoutineHandle h = host->StartCoroutine(Forever(&ticks));
  host->StartCoroutine(AwaitHandle(h, &done));
  Frames(3);
  EXPECT_EQ(done, -1);
  host->StopCoroutine(h);
  EXPECT_FALSE(h.IsRunning());
  Frames(1);
  EXPECT_EQ(done, Time::frameCount());
  // One tick at the start and one in each of the first three frames; none after the stop.
  EXPECT_EQ(ticks, 4);
}

struct SelfStopper {
  Component* owner;
  // Filled in only after StartCoroutine returns, by which time the routine has run up to its first
  // wait, so the routine may use it only past that wait.
  RoutineHandle self;
  std::vector<std::string> trace;
};
Routine StopsItself(SelfStopper* s) {
  s->trace.push_back("a");
  co_await NextFrame{};
  s->trace.push_back("b");
  s->owner->StopCoroutine(s->self);
  s->trace.push_back("still runs to its wait");
  co_await NextFrame{};
  s->trace.push_back("never");
}

TEST_F(Routines, StopFromInsideTakesEffectAtItsNextWait) {
  SelfStopper s{host, {}, {}};
  s.self = host->StartCoroutine(StopsItself(&s));
  Frames(3);
  EXPECT_EQ(s.trace, (std::vector<std::string>{"a", "b", "still runs to its wait"}));
  EXPECT_FALSE(s.self.IsRunning());
  EXPECT_EQ(w.RoutineCount(), 0u);
}

struct Tracker {
  int alive = 0;
  // Lives in each coroutine frame, so alive counts the frames that exist and drops when a frame is
  // destroyed, finished or not.
  struct Guard {
    int* n;
    explicit Guard(int* p) : n(p) { ++*n; }
    ~Guard() { --*n; }
  };
};
#ifdef __clang__
// The recursion goes through a coroutine frame and ends at depth 0; clang cannot see that.
#pragma clang diagnostic ignored "-Winfinite-recursion"
#endif
// Nests depth + 1 frames: Deep(3) awaits Deep(2), then 1, then 0, which loops for good, so 4
// guards are alive at once.
Routine Deep(Tracker* t, int depth) {
  Tracker::Guard g(&t->alive);
  while (depth <= 0) co_await NextFrame{};  // the innermost one waits for good
  co_await Deep(t, depth - 1);
}

TEST_F(Routines, OwnerDeactivatedOrDestroyedStopsRoutinesAndFreesNestedFrames) {
  Tracker t;
  bool ended = false;
  RoutineHandle h = host->StartCoroutine(Deep(&t, 3));
  w.SetRoutineEndedCallback(h, [&] { ended = true; });
  EXPECT_EQ(t.alive, 4);
  host->SetEnabled(false);  // disabling the component alone does not stop routines
  Frames(2);
  EXPECT_TRUE(h.IsRunning());
  // Stops the routine within the call, and the whole chain of frames is freed with it: 4 guards
  // fall to 0.
  host->gameObject()->SetActive(false);
  EXPECT_FALSE(h.IsRunning());
  EXPECT_TRUE(ended);
  EXPECT_EQ(t.alive, 0);

  host->gameObject()->SetActive(true);
  host->SetEnabled(true);
  RoutineHandle h2 = host->StartCoroutine(Deep(&t, 2));
  EXPECT_EQ(t.alive, 3);
  Destroy(host->gameObject());
  Frames(1);
  EXPECT_FALSE(h2.IsRunning());
  EXPECT_EQ(t.alive, 0);
}

TEST_F(Routines, StartOnInactiveObjectIsRefused) {
  host->gameObject()->SetActive(false);
  int ticks = 0;
  log::SetConsoleEnabled(false);
  RoutineHandle h = host->StartCoroutine(Forever(&ticks));
  log::SetConsoleEnabled(true);
  EXPECT_FALSE(h);
  // Calling Forever only creates the routine; a refused start leaves even the code before its
  // first wait unrun.
  EXPECT_EQ(ticks, 0);
}

TEST_F(Routines, StopAllAndManyRoutines) {
  int ticks = 0;
  for (int i = 0; i < 100; ++i) host->StartCoroutine(Forever(&ticks));
  EXPECT_EQ(ticks, 100);
  Frames(1);
  EXPECT_EQ(ticks, 200);
  host->StopAllCoroutines();
  Frames(1);
  EXPECT_EQ(ticks, 200);
  EXPECT_EQ(w.RoutineCount(), 0u);
}

Routine Throws(int* reached) {
  co_await NextFrame{};
  ++*reached;
  throw std::runtime_error("boom");
}
Routine CallsThrower(int* reached) {
  co_await Throws(reached);
  ++*reached;  // the failed child ends the whole routine
}

TEST_F(Routines, ExceptionEndsTheRoutineWithALogLine) {
  int reached = 0;
  std::string line;
  auto tok = log::AddListener([&](LogLevel, std::string_view m) { line = std::string(m); });
  log::SetConsoleEnabled(false);
  RoutineHandle h = host->StartCoroutine(CallsThrower(&reached));
  Frames(3);
  log::SetConsoleEnabled(true);
  log::RemoveListener(tok);
  // 1 from Throws alone: the exception passes through the await in CallsThrower, whose own
  // increment is never reached.
  EXPECT_EQ(reached, 1);
  EXPECT_FALSE(h.IsRunning());
  EXPECT_NE(line.find("boom"), std::string::npos);
}

Routine StartsAnother(Component* owner, int* ticks) {
  owner->StartCoroutine(Forever(ticks));  // started from inside a routine
  co_await NextFrame{};
}

TEST_F(Routines, RoutineStartedFromARoutineRunsAtOnce) {
  int ticks = 0;
  host->StartCoroutine(StartsAnother(host, &ticks));
  EXPECT_EQ(ticks, 1);
  // The inner routine is independent of the one that started it: that one ends in the first of
  // these frames, and Forever still ticks in both, 1 + 2 = 3.
  Frames(2);
  EXPECT_EQ(ticks, 3);
}

}  // namespace

namespace {

Routine WaitOnShared(std::shared_ptr<int> p, int* out) {
  co_await WaitUntil{[p] { return *p > 0; }};
  co_await WaitWhile{[p] { return *p < 2; }};
  *out = *p;
}

// Captures of a wait's predicate are released exactly once (a compiler that destroys
// co_await temporaries twice fails here, and under AddressSanitizer loudly).
TEST(RoutineCaptures, PredicateCapturesAreDestroyedOnce) {
  World w;
  auto* host = w.CreateGameObject("h")->AddComponent<Host>();
  auto p = std::make_shared<int>(0);
  int out = 0;
  host->StartCoroutine(WaitOnShared(p, &out));
  // The value is 0 here, so WaitUntil holds on. With 1 it ends and WaitWhile takes over, since 1 <
  // 2; with 2 that ends as well and out is written.
  w.Tick(0.01f);
  *p = 1;
  w.Tick(0.01f);
  *p = 2;
  w.Tick(0.01f);
  EXPECT_EQ(out, 2);
  // Only the test's own pointer is left: the parameter copy in the routine's frame and both
  // captures have let go.
  EXPECT_EQ(p.use_count(), 1);
}

}  // namespace
