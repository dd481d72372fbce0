// Frame statistics, the dynamic resolution controller and the renderer checks the
// quality choice rests on: pure logic, no window.
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/dynamic_resolution.h"
#include "engine/platform/frame_stats.h"
#include "engine/platform/quality_settings.h"
#include "engine/platform/start_times.h"
#include "engine/render/render_device.h"

using namespace engine;

namespace {

// Feeds made-up times, scales and renderer names to the timing and resolution code and checks the
// numbers that come back. DynamicResolution and SceneSwitchClock are local objects, fresh for each
// test or table row. FrameStats, QualitySettings and StartTimes are shared by the whole process,
// so their tests start by setting a known state, and the QualitySettings tests end on level 2 for
// whatever runs next.
TEST(FrameStats, NearestRankPercentiles) {
  // Nearest rank picks an actual sample and never interpolates. Of the four sorted values 1 2 3 4,
  // p 75 is rank 3, giving 3, and p 95 is 3.8 rounded up to rank 4, giving 4. The input is
  // unsorted on purpose, and an empty list gives 0.
  struct Case {
    std::vector<float> values;
    float p, expected;
  } cases[] = {
      {{}, 50, 0},
      {{7}, 0, 7},
      {{7}, 100, 7},
      {{4, 1, 3, 2}, 50, 2},
      {{4, 1, 3, 2}, 75, 3},
      {{4, 1, 3, 2}, 95, 4},
      {{4, 1, 3, 2}, -10, 1},   // clamped
      {{4, 1, 3, 2}, 250, 4},   // clamped
      {{4, 1, 3, 2}, std::numeric_limits<float>::quiet_NaN(), 2},  // read as the median
  };
  for (const Case& c : cases) EXPECT_EQ(FrameStats::PercentileOf(c.values, c.p), c.expected) << "p " << c.p;
}

TEST(FrameStats, WindowKeepsTheRecentFramesAndDropsBadTimes) {
  FrameStats::Reset();
  for (int i = 0; i < FrameStats::kWindow; ++i) FrameStats::Record(100.f);  // a slow start...
  for (int i = 0; i < FrameStats::kWindow; ++i) FrameStats::Record(10.f);   // ...pushed out of the window
  FrameStats::Record(std::numeric_limits<float>::infinity());
  FrameStats::Record(-1.f);
  FrameStats::Record(std::numeric_limits<float>::quiet_NaN());
  // Count is the total of accepted frames since the reset, not the number held in the window, and
  // the three bad times do not add to it.
  EXPECT_EQ(FrameStats::Count(), uint64_t(2 * FrameStats::kWindow));
  EXPECT_EQ(FrameStats::Percentile(99), 10.f);
  FrameStats::Reset();
  EXPECT_EQ(FrameStats::Percentile(50), 0.f);
}

// A ten-frame window makes decisions fall on multiples of ten, which the frame counts passed to
// Feed rely on. The other tuning values stay at their defaults.
DynamicResolution::Tuning Quick() {
  DynamicResolution::Tuning t;
  t.window = 10;
  return t;
}

// Feeds `frames` frames of `ms` (work `work`, -1: same) and returns the scale.
float Feed(DynamicResolution& d, int frames, float ms, float budget, float work = -1.f) {
  // Starting from the current scale means that feeding zero frames returns it unchanged.
  float s = d.scale();
  for (int i = 0; i < frames; ++i) s = d.Update(ms, budget, work);
  return s;
}

TEST(DynamicResolution, StepsDownWhenOverBudgetAndBackUpWithRoom) {
  DynamicResolution d(Quick());
  EXPECT_EQ(Feed(d, 9, 30, 16.7f), 1.f) << "no decision before a whole window";
  // The tenth frame completes the window begun by the nine above, and the decision takes one step
  // of 0.1 down.
  EXPECT_FLOAT_EQ(Feed(d, 1, 30, 16.7f), 0.9f);
  EXPECT_FLOAT_EQ(Feed(d, 10, 30, 16.7f), 0.8f);
  // Three more steps reach 0.5 from 0.8; the other seven windows press against the floor.
  EXPECT_FLOAT_EQ(Feed(d, 100, 30, 16.7f), 0.5f) << "never below the floor";
  // 14 ms is about 84% of the budget: not over it, but too close to it for a step up. The 8 ms fed
  // next is about 48%.
  EXPECT_FLOAT_EQ(Feed(d, 10, 14, 16.7f), 0.5f) << "inside the band: holds";
  EXPECT_FLOAT_EQ(Feed(d, 10, 8, 16.7f), 0.55f) << "room to spare: one small step up";
  // Climbing is slower than falling, 0.05 a step. From 0.55 to 1 is nine steps, and 200 frames
  // hold twenty windows, so the rest test the upper limit.
  EXPECT_FLOAT_EQ(Feed(d, 200, 8, 16.7f), 1.f) << "never above full resolution";
}

TEST(DynamicResolution, OneHitchIsNotATrend) {
  DynamicResolution d(Quick());
  float s = 1.f;
  // Each pass fills exactly one window. By nearest rank the 90th percentile of ten values is the
  // ninth, here 12 ms. The mean would be (9 x 12 + 80) / 10 = 18.8 ms, over budget, so judging by
  // the average would lower the scale.
  for (int w = 0; w < 5; ++w) {
    s = Feed(d, 9, 12, 16.7f);
    s = d.Update(80, 16.7f);  // one slow frame in every ten: under the 90th percentile
  }
  EXPECT_EQ(s, 1.f);
}

TEST(DynamicResolution, SyncedFramesJudgeRoomByTheirWork) {
  DynamicResolution d(Quick());
  Feed(d, 30, 40, 16.7f);  // down to 0.7
  ASSERT_FLOAT_EQ(d.scale(), 0.7f);
  // Vertical sync: every frame reads one refresh interval; the work before the swap
  // shows the room there is.
  EXPECT_FLOAT_EQ(Feed(d, 10, 16.7f, 16.7f, 6.f), 0.75f);
  EXPECT_FLOAT_EQ(Feed(d, 10, 16.7f, 16.7f, 15.f), 0.75f) << "busy: holds";
  // Going down is decided by the frame time, not by the work: the work is still 15 ms, but 33.4 ms
  // frames miss the budget and take 0.75 down to 0.65.
  EXPECT_FLOAT_EQ(Feed(d, 10, 33.4f, 16.7f, 15.f), 0.65f) << "missing the refresh: down";
}

TEST(DynamicResolution, BadInputsLeaveTheScaleAlone) {
  DynamicResolution d(Quick());
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  // Twenty frames are two full windows, so a bad value that was counted would have the chance to
  // move the scale. One controller takes all the bad inputs in turn, and any drift would carry
  // over to the next check.
  for (float budget : {0.f, -1.f, nan, inf}) EXPECT_EQ(Feed(d, 20, 100, budget), 1.f) << budget;
  for (float ms : {nan, inf, -5.f}) EXPECT_EQ(Feed(d, 20, ms, 16.7f), 1.f) << ms;
  d.Reset(nan);
  EXPECT_EQ(d.scale(), 1.f);
  // A finite value out of range is clamped, so 0.1 becomes the default floor of 0.5.
  d.Reset(0.1f);
  EXPECT_EQ(d.scale(), 0.5f);
}

TEST(QualitySettings, RenderScaleIsClampedAndAPresetRestoresIt) {
  QualitySettings::SetQualityLevel(2);
  QualitySettings::SetRenderScale(0.7f);
  EXPECT_FLOAT_EQ(QualitySettings::renderScale(), 0.7f);
  QualitySettings::SetRenderScale(0.1f);
  EXPECT_FLOAT_EQ(QualitySettings::renderScale(), QualitySettings::kMinRenderScale);
  QualitySettings::SetRenderScale(3.f);
  EXPECT_FLOAT_EQ(QualitySettings::renderScale(), 1.f);
  // 0.6 is neither limit, so the check can tell a refused NaN from one clamped to either end.
  QualitySettings::SetRenderScale(0.6f);
  QualitySettings::SetRenderScale(std::numeric_limits<float>::quiet_NaN());
  EXPECT_FLOAT_EQ(QualitySettings::renderScale(), 0.6f) << "refused";
  // Choosing a level puts the scale back to 1, even for the lowest level.
  QualitySettings::SetQualityLevel(0);
  EXPECT_FLOAT_EQ(QualitySettings::renderScale(), 1.f);
  EXPECT_TRUE(QualitySettings::fastShading()) << "Low shades cheaply";
  QualitySettings::SetQualityLevel(2);
  EXPECT_FALSE(QualitySettings::fastShading());
}

TEST(DynamicResolution, AFloorCanBeLoweredForASoftwareRasteriser) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    float floor;      // set before feeding
    float overMs;     // frames fed far over budget, until the scale stops moving
    float expected;   // where it settles
  } cases[] = {
      {"the default floor", QualitySettings::kMinRenderScale, 40, 0.5f},
      {"a CPU rasteriser's floor", QualitySettings::kSoftwareRenderScaleFloor, 40, 0.35f},
      {"a floor under a quarter is a quarter", 0.05f, 40, 0.25f},
      {"a floor over full is full", 3.f, 40, 1.f},
      {"a floor that is not a number is ignored", nan, 40, 0.5f},
  };
  for (const Case& c : cases) {
    DynamicResolution d(Quick());
    // The floor is held between 0.25 and 1. With a floor of 0.35 the scale goes 1, 0.9 and so on
    // to 0.4, and the last step is cut short at 0.35 instead of reaching 0.3.
    d.SetMinScale(c.floor);
    EXPECT_FLOAT_EQ(Feed(d, 200, c.overMs, 16.7f), c.expected) << c.name;
  }
  DynamicResolution d(Quick());
  d.SetMinScale(0.35f);
  Feed(d, 200, 40, 16.7f);
  ASSERT_FLOAT_EQ(d.scale(), 0.35f);
  d.SetMinScale(0.5f);
  EXPECT_FLOAT_EQ(d.scale(), 0.5f) << "a raised floor lifts the scale at once";
  d.Reset(0.3f);
  EXPECT_FLOAT_EQ(d.scale(), 0.5f) << "and a reset stays above it";
}

TEST(QualitySettings, TheRenderScaleStopsAtTheFloorInForce) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  QualitySettings::SetQualityLevel(0);
  QualitySettings::SetRenderScaleFloor(QualitySettings::kSoftwareRenderScaleFloor);
  QualitySettings::SetRenderScale(0.1f);
  EXPECT_FLOAT_EQ(QualitySettings::renderScale(), QualitySettings::kSoftwareRenderScaleFloor);
  QualitySettings::SetRenderScaleFloor(nan);
  EXPECT_FLOAT_EQ(QualitySettings::renderScaleFloor(), QualitySettings::kSoftwareRenderScaleFloor) << "refused";
  // A finite floor that is too low is raised to the lowest allowed value, unlike NaN, which leaves
  // the old floor in place.
  QualitySettings::SetRenderScaleFloor(0.01f);
  EXPECT_FLOAT_EQ(QualitySettings::renderScaleFloor(), QualitySettings::kLowestRenderScale);
  // Back on a GPU's floor: a scale under it comes up rather than drawing below it.
  QualitySettings::SetRenderScale(0.3f);
  // This also puts the shared floor back for the tests that follow.
  QualitySettings::SetRenderScaleFloor(QualitySettings::kMinRenderScale);
  EXPECT_FLOAT_EQ(QualitySettings::renderScale(), QualitySettings::kMinRenderScale);
  QualitySettings::SetQualityLevel(2);
}

TEST(RenderDevice, SoftwareRenderersAreRecognised) {
  // The match ignores case and finds the name inside a longer string that carries versions and bit
  // widths. An empty name counts as hardware.
  struct Case {
    const char* name;
    bool software;
  } cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Google SwiftShader", true},
      {"Software Rasterizer", true},
      {"LLVMPIPE", true},
      {"Mali-G52", false},
      {"Adreno (TM) 610", false},
      {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
      {"AMD Radeon Graphics (renoir, LLVM 15.0.6, DRM 3.49)", false},  // LLVM alone is not a CPU rasteriser
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(RenderDevice::IsSoftwareRenderer(c.name), c.software) << c.name;
}

TEST(RenderDevice, ScaledSizeNeverReachesZero) {
  // The scale is held between a quarter and 1, so 0 gives 1280 x 0.25 = 320 and 2 gives 1280. NaN
  // means full size. The result is at least 1 pixel, even for an input of 0.
  struct Case {
    int pixels;
    float scale;
    int expected;
  } cases[] = {
      {1280, 1.f, 1280}, {1280, 0.5f, 640}, {720, 0.55f, 396}, {1, 0.5f, 1},
      {0, 1.f, 1},       {1280, 0.f, 320},  {1280, std::numeric_limits<float>::quiet_NaN(), 1280},
      {1280, 2.f, 1280},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RenderDevice::ScaledSize(c.pixels, c.scale), c.expected) << c.pixels << " x " << c.scale;
}

TEST(SceneSwitchClock, TimesAScenesWorkUpToTheFirstFrameThatRunsIt) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // A switch costs the time from its activation to the second valid frame end after it, plus the
  // prebuilt time. Activated at 100 with 30 prebuilt and frames ending at 120 and 150, it costs 50
  // + 30 = 80. Activating again before the second end drops the first switch, and an elapsed time
  // below zero counts as zero.
  struct Step {
    char what;  // 'a' activated at t (prebuilt p), 'e' frame ended at t
    // Milliseconds; p is read for 'a' steps and ignored for 'e' steps.
    double t, p;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<float> expected;  // the recorded switches' ms
  } cases[] = {
      {"built in one go: the activating frame and the next", {{'a', 100, 0}, {'e', 120, 0}, {'e', 150, 0}}, {50}},
      {"built behind a loading screen", {{'a', 100, 30}, {'e', 120, 0}, {'e', 150, 0}}, {80}},
      {"one frame is not yet the scene running", {{'a', 100, 0}, {'e', 120, 0}}, {}},
      {"frames after the switch change nothing", {{'a', 0, 0}, {'e', 5, 0}, {'e', 10, 0}, {'e', 99, 0}}, {10}},
      {"no switch, no figure", {{'e', 10, 0}, {'e', 20, 0}}, {}},
      {"a scene left at once gives way to the next", {{'a', 0, 5}, {'e', 10, 0}, {'a', 10, 0}, {'e', 20, 0}, {'e', 30, 0}},
       {20}},
      {"two switches in a row", {{'a', 0, 0}, {'e', 1, 0}, {'e', 2, 0}, {'a', 10, 4}, {'e', 11, 0}, {'e', 12, 0}},
       {2, 6}},
      {"a bad prebuilt time counts as none", {{'a', 0, nan}, {'e', 1, 0}, {'e', 2, 0}}, {2}},
      {"a bad frame end is skipped", {{'a', 0, 0}, {'e', nan, 0}, {'e', 1, 0}, {'e', 2, 0}}, {2}},
      {"a clock going back costs no less than the prebuilt work", {{'a', 50, 7}, {'e', 40, 0}, {'e', 45, 0}}, {7}},
  };
  for (const Case& c : cases) {
    SceneSwitchClock clock;
    for (const Step& s : c.steps) {
      if (s.what == 'a') clock.Activated("Level", s.t, s.p);
      else clock.FrameEnded(s.t);
    }
    std::vector<float> got;
    for (const auto& sw : clock.switches()) got.push_back(sw.ms);
    // Exact comparison of floats works because the expected times are small whole numbers.
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

TEST(StartTimes, TheFirstFrameIsKeptAndTheLineNamesEachSwitch) {
  StartTimes::Reset();
  // A negative time means that no first frame has been recorded.
  EXPECT_LT(StartTimes::FirstFrameMs(), 0);
  EXPECT_EQ(StartTimes::Describe(), "no frame drawn");
  // The NaN is refused without using up the one slot, so 312.4 becomes the first frame and 900
  // comes too late to replace it.
  StartTimes::RecordFirstFrame(std::numeric_limits<double>::quiet_NaN());
  StartTimes::RecordFirstFrame(312.4);
  StartTimes::RecordFirstFrame(900);
  EXPECT_DOUBLE_EQ(StartTimes::FirstFrameMs(), 312.4);
  StartTimes::Switches().Activated("Loading", 400, 0);
  StartTimes::Switches().FrameEnded(420);
  StartTimes::Switches().FrameEnded(440);
  // 2060 - 2000 = 60 ms on the clock plus 150 prebuilt gives the 210 ms in the line. Loading had
  // nothing prebuilt, so its entry has no bracketed part.
  StartTimes::Switches().Activated("Compound", 2000, 150);
  StartTimes::Switches().FrameEnded(2040);
  StartTimes::Switches().FrameEnded(2060);
  EXPECT_EQ(StartTimes::Describe(),
            "first frame 312 ms after start; switches: Loading 40 ms, Compound 210 ms (150 ms built behind the loading "
            "screen)");
  // Reset clears the recorded switches as well as the first frame.
  StartTimes::Reset();
  EXPECT_TRUE(StartTimes::Switches().switches().empty());
  EXPECT_GE(StartTimes::SinceStartMs(), 0);
}

}  // namespace
