/*
 * Checks the random generator and the noise function by fixed seeds, so a failure repeats on the
 * next run. The tests go from the raw stream to what is built on it: equal seeds, pinned numbers,
 * scalar ranges, then directions, rotations and colours. Most draws come from a local generator;
 * the global one is seeded by the test just before it is read. Order matters inside a test, since
 * a draw added or moved shifts the numbers that follow it.
 */
#include "engine/base/random.h"

#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/mathx.h"

using engine::Random;

TEST(Random, SameSeedSameStreamAcrossInstancesAndGlobal) {
  Random a(1234), b(1234), c(1235);
  std::vector<uint32_t> sa, sc;
  for (int i = 0; i < 32; ++i) {
    const uint32_t x = a.NextU32();
    EXPECT_EQ(x, b.NextU32());
    sa.push_back(x);
    sc.push_back(c.NextU32());
  }
  // The streams are compared as whole lists, so one chance match between neighbouring seeds does
  // not fail the test.
  EXPECT_NE(sa, sc);

  engine::random::InitState(1234);
  Random ref(1234);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(engine::random::Value(), ref.Value());

  // Saving the state mid-stream and restoring it replays the same numbers.
  const Random::State saved = a.GetState();
  // Exact float equality is right here: equal state gives equal bits and the same arithmetic.
  const float next = a.Range(-5.f, 5.f);
  a.SetState(saved);
  EXPECT_EQ(a.Range(-5.f, 5.f), next);
}

// Replays and seeded generation depend on this exact stream on every platform and
// standard library; a change of algorithm, seeding or scaling must show up here.
TEST(Random, StreamIsPinned) {
  // xoshiro128** from the state (1, 2, 3, 4), worked through by hand from the algorithm.
  Random raw;
  // The output is the second word times 5, rotated left by 7, times 9: 2 gives 10, 1280, 11520.
  // The step then turns that word into 2 ^ (3 ^ 1) = 0, hence the zero, and next into 1029, which
  // gives 5145, 658560, 5927040.
  raw.SetState({1, 2, 3, 4});
  EXPECT_EQ(raw.NextU32(), 11520u);
  EXPECT_EQ(raw.NextU32(), 0u);
  EXPECT_EQ(raw.NextU32(), 5927040u);

  // Seeding and the float/int mappings, recorded from this implementation.
  Random r(42);
  EXPECT_EQ(r.NextU32(), 0x69e85a2au);
  EXPECT_EQ(r.NextU32(), 0xf843fad0u);
  EXPECT_EQ(r.NextU32(), 0x0105185fu);
  Random v(7);
  EXPECT_FLOAT_EQ(v.Value(), 0.419350564f);
  EXPECT_FLOAT_EQ(v.Value(), 0.361894697f);
  EXPECT_FLOAT_EQ(v.Value(), 0.696815789f);
  // These integers continue the stream after the three floats above, so they hold only in this
  // order.
  EXPECT_EQ(v.Range(0, 100), 40);
  EXPECT_EQ(v.Range(0, 100), 66);
  EXPECT_EQ(v.Range(0, 100), 51);

  // The all-zero state would emit zeros forever; it is refused.
  Random zero;
  zero.SetState({0, 0, 0, 0});
  // A single zero is a legal output, as the second raw number above shows, so the test fails only
  // when both draws are zero.
  EXPECT_NE(zero.NextU32() | zero.NextU32(), 0u);
}

TEST(Random, RangesHonourTheirEnds) {
  Random r(99);
  std::set<int32_t> seen;
  for (int i = 0; i < 20000; ++i) {
    const int32_t k = r.Range(0, 3);
    ASSERT_GE(k, 0);
    ASSERT_LT(k, 3) << "max is exclusive";
    seen.insert(k);
    const int32_t n = r.Range(-7, -2);
    ASSERT_GE(n, -7);
    ASSERT_LT(n, -2);
    // Floats accept the bounds in either order, while integers with max below min return the first
    // argument, as checked after the loop.
    const float f = r.Range(2.f, -1.f);  // swapped bounds
    ASSERT_GE(f, -1.f);
    ASSERT_LE(f, 2.f);
    const float v = r.Value();
    ASSERT_GE(v, 0.f);
    ASSERT_LE(v, 1.f);
  }
  // Three distinct values mean that 0, 1 and 2 were all drawn, so neither end is cut off.
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_EQ(r.Range(5, 5), 5);
  EXPECT_EQ(r.Range(5, 2), 5);
  EXPECT_EQ(r.Range(3.f, 3.f), 3.f);
  // The width here is 2^32 − 1, which does not fit in int32_t, so a signed max − min would
  // overflow.
  const int32_t wide = r.Range(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
  EXPECT_LT(wide, std::numeric_limits<int32_t>::max());
  // max − min overflows to infinity in float, so scaling by the plain difference would not stay
  // finite.
  const float huge = r.Range(-std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
  EXPECT_TRUE(std::isfinite(huge));
  EXPECT_TRUE(std::isfinite(r.Range(0.f, std::numeric_limits<float>::infinity())));
}

TEST(Random, GeometricDraws) {
  Random r(5);
  engine::Vec3 sum(0);
  for (int i = 0; i < 5000; ++i) {
    const engine::Vec3 in = r.InsideUnitSphere();
    ASSERT_LE(engine::math::Magnitude(in), 1.f + 1e-6f);
    const engine::Vec3 on = r.OnUnitSphere();
    ASSERT_NEAR(engine::math::Magnitude(on), 1.f, 1e-5f);
    // The mean of 5000 independent unit vectors has a typical length near 1/√5000 = 0.014, so the
    // limit of 0.05 below leaves room for chance but catches a lopsided distribution.
    sum += on;
    ASSERT_LE(engine::math::Magnitude(r.InsideUnitCircle()), 1.f + 1e-6f);
    const engine::Quat q = r.RotationUniform();
    ASSERT_NEAR(engine::math::Dot(q, q), 1.f, 1e-5f);
    const engine::Color c = r.ColorHSV();
    ASSERT_TRUE(c.r >= 0 && c.r <= 1 && c.g >= 0 && c.g <= 1 && c.b >= 0 && c.b <= 1);
    ASSERT_EQ(c.a, 1.f);
  }
  // Uniform directions average out near the centre.
  EXPECT_LT(engine::math::Magnitude(sum / 5000.f), 0.05f);
}

TEST(PerlinNoise, FiniteSmoothAndInRange) {
  double sum = 0, sumSq = 0;
  int n = 0;
  // The uneven steps place the samples at many different offsets inside the unit cells; whole
  // steps would hit only grid points, where the noise is 0.5.
  for (float x = -50.f; x < 50.f; x += 0.37f) {
    for (float y = -50.f; y < 50.f; y += 0.41f) {
      const float p = engine::PerlinNoise(x, y);
      ASSERT_TRUE(p >= 0.f && p <= 1.f) << x << "," << y;
      ASSERT_LT(std::fabs(engine::PerlinNoise(x + 1e-3f, y) - p), 0.01f) << "not smooth at " << x << "," << y;
      sum += p;
      sumSq += double(p) * p;
      ++n;
    }
  }
  const double mean = sum / n, var = sumSq / n - mean * mean;
  EXPECT_NEAR(mean, 0.5, 0.05);
  EXPECT_GT(var, 0.005) << "noise must actually vary";

  // Whole coordinates, negative ones included, give exactly the midpoint.
  EXPECT_EQ(engine::PerlinNoise(3, -7), 0.5f);
  EXPECT_EQ(engine::PerlinNoise(1.3f, 2.7f), engine::PerlinNoise(1.3f, 2.7f));
  // Near 1e6 a float still holds the fraction, while 1e30 and -3e38 lie far outside any integer
  // type a cell index could use.
  for (const float big : {1e6f + 0.5f, -1e6f - 0.25f, 1e30f, -3e38f}) {
    const float p = engine::PerlinNoise(big, 0.5f * big);
    EXPECT_TRUE(p >= 0.f && p <= 1.f) << big;
  }
  EXPECT_EQ(engine::PerlinNoise(std::numeric_limits<float>::quiet_NaN(), 0), 0.5f);
  EXPECT_EQ(engine::PerlinNoise(std::numeric_limits<float>::infinity(), 0), 0.5f);
}
