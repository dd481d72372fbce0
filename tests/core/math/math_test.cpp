/*
 * Pins the numeric rules of the math helpers, the Gaussian generator and the layer and id
 * utilities, chiefly through tables of input and expected value. The generator is tested in two
 * ways: a scripted uniform source makes its draws countable and its results exact, while seeded
 * engine random streams feed the statistical checks. The generator works through the callback or
 * stream it is given, so that source is declared before it and outlives it.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/math/gaussian_distribution.h"
#include "core/math/mathematics.h"
#include "core/math/varnel_extension.h"
#include "core/valuetypes/ranged_float.h"
#include "engine/base/log.h"
#include "engine/base/random.h"

using VarnelFPSRuntime::GaussianDistribution;
using VarnelFPSRuntime::CoreModules::VarnelExtension;
using VarnelFPSRuntime::CoreModules::Mathematics::Math;
using VarnelFPSRuntime::CoreModules::ValueTypes::RangedFloat;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A uniform source that replays a script and counts how often it was asked.
struct ScriptedSource {
  std::vector<float> script;
  std::size_t calls = 0;
  // The callback captures this, so the source must stay alive and in place while a generator uses
  // it. The script wraps around, so a one-entry script repeats its value forever. An empty script
  // yields 0.5 and leaves calls unchanged.
  GaussianDistribution::UniformSource Fn() {
    return [this] { return script.empty() ? 0.5f : script[calls++ % script.size()]; };
  }
};

class GaussianLimits : public ::testing::Test {
 protected:
  void SetUp() override { engine::log::SetConsoleEnabled(false); }
  // The console switch is global to the log, so it is turned back on for the tests that follow.
  void TearDown() override { engine::log::SetConsoleEnabled(true); }
};

}  // namespace

TEST(Math, LoopJumpsToTheOtherEnd) {
  // A value past one end lands exactly on the other end and the overshoot is dropped: 25 in 0..10
  // gives 0, not 4 or 5. Both ends belong to the window, so 10 stays 10.
  struct Case {
    float value, min, max, expected;
  } cases[] = {
      {11, 0, 10, 0}, {-1, 0, 10, 10}, {5, 0, 10, 5},  {0, 0, 10, 0},
      {10, 0, 10, 10}, {25, 0, 10, 0}, {11, 10, 0, 0}, {kNaN, 0, 10, 0},  // reversed window, NaN
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Math::Loop(c.value, c.min, c.max), c.expected) << c.value << " in " << c.min << ".." << c.max;
  }
  EXPECT_EQ(Math::Loop(int32_t{11}, 0, 10), 0);
  EXPECT_EQ(Math::Loop(int32_t{-1}, 0, 10), 10);
  EXPECT_EQ(Math::Loop(int32_t{4}, 0, 10), 4);
  EXPECT_EQ(Math::Loop(int32_t{-1}, 10, 0), 10);
}

TEST(Math, AllocatePartRoundsHalvesToEven) {
  // The results equal value times part, rounded to a whole number and divided by part again. 0.25
  // with part 2 gives 0.5, a tie that goes to the even 0; 0.75 gives 1.5, which goes to 2 and
  // comes back as 1.
  struct Case {
    float value, part, expected;
  } cases[] = {
      {0.25f, 2, 0},       {0.75f, 2, 1},     {1.25f, 2, 1},  {1.75f, 2, 2},   {-0.25f, 2, 0},
      {0.123f, 10, 0.1f},  {0.16f, 10, 0.2f}, {0.3f, 0, 0.3f},  // part 0 returns the value
      {2.5f, 1, 2},        {3.5f, 1, 4},      {0.3f, std::numeric_limits<float>::infinity(), 0.3f},
  };
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(Math::AllocatePart(c.value, c.part), c.expected) << c.value << " / " << c.part;
  }
}

TEST(Math, GuardedArithmeticAndWindows) {
  // The result is not capped at 100, and a zero whole gives 0 instead of a division by zero.
  EXPECT_FLOAT_EQ(Math::GetPersent(5, 10), 50);
  EXPECT_FLOAT_EQ(Math::GetPersent(30, 20), 150);
  EXPECT_EQ(Math::GetPersent(5, 0), 0.f);
  // The middle component is left out: differences of 3 and 4 in the outer two give 5, despite the
  // 105 between the middle ones.
  EXPECT_FLOAT_EQ(Math::Distance2D({0, 5, 0}, {3, -100, 4}), 5);
  EXPECT_TRUE(Math::Approximately(1.f, 1.05f, 0.1f));
  // In float, 1.1f - 1.f comes out slightly above 0.1f, so this pair is outside the tolerance
  // whether or not the bound is inclusive.
  EXPECT_FALSE(Math::Approximately(1.f, 1.1f, 0.1f));

  // NaN compares false with both ends, so two plain comparisons would let it through; the expected
  // result is the low end.
  struct ClampCase {
    float value;
    engine::Vec2 range;
    float expected;
  } clamps[] = {
      {5, {0, 10}, 5}, {-1, {0, 10}, 0}, {11, {0, 10}, 10},
      {5, {10, 0}, 5}, {-1, {10, 0}, 0}, {11, {10, 0}, 10},  // reversed range is read in order
      {kNaN, {0, 10}, 0},
  };
  for (const auto& c : clamps) EXPECT_EQ(Math::Clamp(c.value, c.range), c.expected) << c.value;
  EXPECT_EQ(Math::Clamp(9.f, RangedFloat(2, 5)), 5.f);
  EXPECT_EQ(Math::Clamp(9.f, RangedFloat(5, 2)), 5.f);
  EXPECT_EQ(Math::Clamp(0.f, RangedFloat(2, 5, -100, 100)), 2.f) << "limits are not used";

  // The ends count as inside. The upper one is tried with floats, the lower one with integers and
  // with a Vec2 read as min and max.
  EXPECT_TRUE(Math::InRange(5.f, 0.f, 10.f));
  EXPECT_TRUE(Math::InRange(10.f, 0.f, 10.f));
  EXPECT_FALSE(Math::InRange(10.5f, 0.f, 10.f));
  EXPECT_TRUE(Math::InRange(int32_t{0}, 0, 3));
  EXPECT_FALSE(Math::InRange(int32_t{4}, 0, 3));
  EXPECT_TRUE(Math::InRange(1.f, engine::Vec2(1, 2)));
  EXPECT_FALSE(Math::InRange(0.f, engine::Vec2(1, 2)));
}

TEST(GaussianDistribution, PairIsSplitOverTwoCalls) {
  // A uniform value t is mapped to 2t - 1, so this script becomes the point (0.5, 0.25).
  ScriptedSource src{{0.75f, 0.625f}};
  GaussianDistribution g(src.Fn());
  // u = 0.5, v = 0.25, s = 0.3125, f = sqrt(-2 ln s / s)
  const double f = std::sqrt(-2.0 * std::log(0.3125) / 0.3125);
  EXPECT_NEAR(g.Next(), 0.5 * f, 1e-5);
  EXPECT_EQ(src.calls, 2u);
  EXPECT_NEAR(g.Next(), 0.25 * f, 1e-5);
  EXPECT_EQ(src.calls, 2u) << "the second value of a pair draws nothing";
  // The kept second value is used up by now, so this call has to draw a new pair.
  g.Next();
  EXPECT_EQ(src.calls, 4u);
}

TEST(GaussianDistribution, RejectsOriginAndOutsideOfDisc) {
  // (0.5, 0.5) is the origin: s = 0 must be redrawn, never ln(0)/0. (1, 1) is outside.
  ScriptedSource src{{0.5f, 0.5f, 1.f, 1.f, 1.f, 0.5f, 0.75f, 0.625f}};
  GaussianDistribution g(src.Fn());
  // The third pair maps to (1, 0), where s is exactly 1, so the edge of the disc is rejected as
  // well.
  const float x = g.Next();
  EXPECT_TRUE(std::isfinite(x));
  EXPECT_EQ(src.calls, 8u) << "three rejected pairs, then the accepted one";
  const double f = std::sqrt(-2.0 * std::log(0.3125) / 0.3125);
  EXPECT_NEAR(x, 0.5 * f, 1e-5);
}

TEST_F(GaussianLimits, DrawsAlwaysTerminate) {
  ScriptedSource stuck{{0.5f}};  // every pair is the origin
  GaussianDistribution g(stuck.Fn());
  EXPECT_EQ(g.Next(), 0.f);
  // Without a limit this source would keep the generator looping forever. After kMaxPairDraws
  // pairs of two draws it gives up and returns 0.
  EXPECT_EQ(stuck.calls, 2u * GaussianDistribution::kMaxPairDraws);

  engine::Random rng(11);
  GaussianDistribution bounded(rng);
  // The fallback is the mean clamped into the window, with a NaN mean taken as the low end.
  struct Case {
    float mean, sigma, min, max, fallback;
  } cases[] = {
      {0, 1, 50, 60, 50},    // practically unreachable window: clamped mean
      {0, 1, 5, 3, 3},       // empty window: mean clamped into [3, 5], no draws
      {4, 0, 5, 6, 5},       // zero deviation never reaches the window
      {kNaN, 1, 1, 2, 1},    // NaN mean
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bounded.Next(c.mean, c.sigma, c.min, c.max), c.fallback) << c.min << ".." << c.max;
  }
  // About 38 percent of standard normal values lie within half a deviation of the mean, so drawing
  // again until one fits is practical here, unlike in the narrow window below.
  for (int i = 0; i < 500; ++i) {
    const float r = bounded.Next(0, 1, -0.5f, 0.5f);
    ASSERT_GE(r, -0.5f);
    ASSERT_LE(r, 0.5f);
  }
  // A window around the mean far narrower than sigma is seldom reached by drawing, yet
  // its values must still spread over it rather than collapse onto the mean.
  double sum = 0, sumSq = 0;
  constexpr int n = 400;
  for (int i = 0; i < n; ++i) {
    const float r = bounded.Next(0, 1, -0.002f, 0.002f);
    ASSERT_GE(r, -0.002f);
    ASSERT_LE(r, 0.002f);
    sum += r;
    sumSq += double(r) * r;
  }
  // The normal density is almost flat over so narrow a window, so the values should look uniform,
  // with a deviation of width / sqrt(12): 0.004 / 3.464 is about 0.00115. Values collapsed onto
  // the mean would give 0.
  const double sd = std::sqrt(sumSq / n - (sum / n) * (sum / n));
  EXPECT_NEAR(sd, 0.004 / std::sqrt(12.0), 0.0003) << "spread evenly over the window";
}

TEST(GaussianDistribution, IsStandardNormal) {
  engine::Random rng(2024);
  GaussianDistribution g(rng);
  double sum = 0, sumSq = 0;
  int within1 = 0;
  constexpr int n = 40000;
  for (int i = 0; i < n; ++i) {
    const double x = g.Next();
    sum += x;
    sumSq += x * x;
    within1 += std::fabs(x) < 1.0;
  }
  const double mean = sum / n, sd = std::sqrt(sumSq / n - mean * mean);
  // With 40000 samples the standard error of the mean is 1 / 200 = 0.005, so the tolerance is six
  // times that. The fixed seed keeps the run repeatable.
  EXPECT_NEAR(mean, 0, 0.03);
  EXPECT_NEAR(sd, 1, 0.03);
  EXPECT_NEAR(double(within1) / n, 0.6827, 0.01);
  // Scaled form.
  double s2 = 0;
  for (int i = 0; i < 4000; ++i) s2 += g.Next(10.f, 2.f);
  EXPECT_NEAR(s2 / 4000, 10, 0.15);
}

TEST(VarnelExtension, ExcludeLayerClearsOneBit) {
  // Bit 3 is worth 8, so 0xFF becomes 0xF7, while 0xF0 has that bit clear already and stays. Layer
  // -1 acts as 31 and clears the sign bit.
  struct Case {
    int32_t mask, layer, expected;
  } cases[] = {
      {0xFF, 3, 0xF7}, {0xFF, 35, 0xF7},  // layer mod 32
      {0xF0, 3, 0xF0}, {-1, 31, 0x7FFFFFFF}, {-1, -1, 0x7FFFFFFF}, {-1, 0, -2},
  };
  for (const auto& c : cases) EXPECT_EQ(VarnelExtension::ExcludeLayer(c.mask, c.layer), c.expected) << c.layer;
}

TEST(VarnelExtension, GenerateIdLengths) {
  engine::Random rng(3);
  // The length counts characters of the dashed GUID text, and the dashes are dropped afterwards.
  // Length 9 takes in the dash at index 8 and leaves 8; 36 loses four dashes; 40 runs four
  // characters into a further GUID and leaves 36.
  struct Case {
    int32_t length;
    std::size_t expected;
  } cases[] = {
      {7, 7}, {8, 8}, {9, 8}, {10, 9}, {36, 32}, {40, 36}, {0, 0}, {-5, 0},
  };
  for (const auto& c : cases) {
    const std::string id = VarnelExtension::GenerateID(c.length, rng);
    EXPECT_EQ(id.size(), c.expected) << c.length;
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
  }
  const std::string guid = VarnelExtension::NewGuidText(rng);
  ASSERT_EQ(guid.size(), 36u);
  for (int dash : {8, 13, 18, 23}) EXPECT_EQ(guid[dash], '-');
  // Index 14 holds the version digit of a GUID, and 4 marks a random one.
  EXPECT_EQ(guid[14], '4');
  // The global stream gives different ids each call.
  EXPECT_NE(VarnelExtension::GenerateID(16), VarnelExtension::GenerateID(16));
  EXPECT_LE(VarnelExtension::GenerateID(1 << 30, rng).size(), std::size_t(VarnelExtension::kMaxIdLength))
      << "runaway lengths are capped";
}
