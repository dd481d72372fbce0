// The textures made in code: noise that tiles on its periods, surfaces whose colour
// and normal maps continue across the tile's edges (a repeated wall shows no seam),
// normal maps of unit normals facing out, and recipes' bad output kept out of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <limits>

#include "engine/render/procedural_texture.h"
#include "game/art/surface_textures.h"

using namespace engine;
using namespace engine::procedural;
using outpost::art::SurfaceLook;

namespace {

struct Periods {
  int x, y;
};

TEST(ProceduralNoise, RepeatsOnItsPeriodsAndStaysInRange) {
  for (const Periods p : {Periods{1, 1}, Periods{4, 4}, Periods{4, 96}, Periods{28, 2}, Periods{64, 64}}) {
    for (float x : {0.f, 0.37f, 1.5f, 3.99f, 17.25f})
      for (float y : {0.f, 0.61f, 2.5f, 11.1f}) {
        const float v = ValueNoise(x, y, p.x, p.y, 7);
        EXPECT_GE(v, 0.f);
        EXPECT_LE(v, 1.f);
        EXPECT_NEAR(v, ValueNoise(x + float(p.x), y, p.x, p.y, 7), 1e-4f) << p.x << "x" << p.y;
        EXPECT_NEAR(v, ValueNoise(x, y - float(p.y), p.x, p.y, 7), 1e-4f) << p.x << "x" << p.y;
        const float f = Fbm(x, y, p.x, p.y, 4, 9);
        EXPECT_NEAR(f, Fbm(x - float(p.x), y + float(p.y), p.x, p.y, 4, 9), 1e-4f) << p.x << "x" << p.y;
        EXPECT_GE(f, 0.f);
        EXPECT_LE(f, 1.f);
      }
  }
  // Cells repeat too.
  EXPECT_NEAR(CellDistance(0.3f, 0.7f, 8, 3), CellDistance(8.3f, -7.3f, 8, 3), 1e-4f);
}

TEST(ProceduralNoise, BadInputsGiveFiniteValues) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  for (float bad : {nan, inf, -inf, 3e30f}) {
    EXPECT_TRUE(std::isfinite(ValueNoise(bad, 1.f, 4, 4, 1)));
    EXPECT_TRUE(std::isfinite(Fbm(1.f, bad, 4, 4, 5, 1, bad)));
    EXPECT_TRUE(std::isfinite(CellDistance(bad, bad, 4, 1)));
  }
  EXPECT_TRUE(std::isfinite(ValueNoise(0.5f, 0.5f, 0, -3, 1)));  // periods below 1 read as 1
}

float ChannelGap(const SurfaceSample& a, const SurfaceSample& b) {
  return std::max({std::abs(a.albedo.r - b.albedo.r), std::abs(a.albedo.g - b.albedo.g),
                   std::abs(a.albedo.b - b.albedo.b)});
}

TEST(SurfaceTextures, EveryLookTilesWithoutASeamAndHasUnitNormals) {
  for (size_t i = 0; i < outpost::art::kSurfaceLookCount; ++i) {
    const auto look = SurfaceLook(i);
    const std::string name(outpost::art::SurfaceLookName(look));
    const SurfaceRecipe recipe = outpost::art::SurfaceRecipeFor(look);
    ASSERT_TRUE(recipe) << name;
    // Colour and height run on across the tile's edges: what lies just inside one
    // edge matches what lies just inside the opposite one, as it does between two
    // neighbouring points anywhere in the tile. A seam is a jump there.
    // (Cell patterns such as pebbles have edges of their own: one may happen to lie
    // on the tile's edge at a sample or two, a seam lies along all of it.)
    constexpr float e = 1e-4f;
    int jumps = 0;
    for (int k = 0; k < 64; ++k) {
      const float t = (float(k) + 0.31f) / 64.f;
      for (const auto& [a, b] : {std::pair{recipe(1.f - e, t), recipe(e, t)}, std::pair{recipe(t, 1.f - e), recipe(t, e)}})
        if (ChannelGap(a, b) > 0.03f || std::abs(a.height - b.height) > 0.05f) ++jumps;
    }
    EXPECT_LE(jumps, 3) << name << ": " << jumps << " of 128 points along the edges jump";

    const SurfaceTextures& tex = outpost::art::SurfaceTexturesFor(look);
    ASSERT_TRUE(tex.albedo && tex.normal) << name;
    ASSERT_EQ(tex.albedo->width(), outpost::art::SurfaceTextureSizeFor(look)) << name;
    // Normals point out of the surface and are unit length (up to 8-bit rounding).
    const auto& px = tex.normal->pixels();
    for (size_t p = 0; p < px.size(); p += 4 * 97) {
      const float x = px[p] / 127.5f - 1.f, y = px[p + 1] / 127.5f - 1.f, z = px[p + 2] / 127.5f - 1.f;
      EXPECT_GT(z, 0.2f) << name;
      EXPECT_NEAR(std::sqrt(x * x + y * y + z * z), 1.f, 0.02f) << name;
    }
  }
}

TEST(SurfaceTextures, TheSetIsMadeOnceAndShared) {
  EXPECT_EQ(outpost::art::SurfaceTexturesFor(SurfaceLook::Concrete).albedo.get(),
            outpost::art::SurfaceTexturesFor(SurfaceLook::Concrete).albedo.get());
  EXPECT_NE(outpost::art::SurfaceTexturesFor(SurfaceLook::Concrete).albedo.get(),
            outpost::art::SurfaceTexturesFor(SurfaceLook::Gravel).albedo.get());
}

TEST(SurfaceBaker, AFlatRecipeGivesAFlatMapAndBadSamplesReadAsGrey) {
  struct Case {
    const char* name;
    SurfaceRecipe recipe;
    float bump;
    uint8_t wantR, wantNormalX;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"flat white", [](float, float) { return SurfaceSample{Color::White(), 1.f}; }, 3.f, 255, 128},
      {"bumps with no strength", [](float u, float) { return SurfaceSample{Color::Black(), std::sin(u * 40)}; }, 0.f,
       0, 128},
      {"non-finite", [nan](float, float) { return SurfaceSample{Color(nan, 0, 0), nan}; }, 2.f, 128, 128},
      {"no recipe", SurfaceRecipe{}, 2.f, 255, 128},
  };
  for (const Case& c : cases) {
    const SurfaceTextures t = BakeSurface(16, c.recipe, c.bump, c.name);
    for (int y = 0; y < 16; y += 5)
      for (int x = 0; x < 16; x += 5) {
        const Color a = t.albedo->GetPixel(x, y), nrm = t.normal->GetPixel(x, y);
        EXPECT_NEAR(a.r * 255.f, c.wantR, 1.f) << c.name;
        EXPECT_NEAR(nrm.r * 255.f, c.wantNormalX, 1.f) << c.name;
        EXPECT_NEAR(nrm.b, 1.f, 0.01f) << c.name;
      }
  }
  // A slope up along u tilts the normals back along -u, the same everywhere.
  const SurfaceTextures ramp = BakeSurface(
      32, [](float u, float) { return SurfaceSample{Color::White(), std::sin(u * 6.2831853f)}; }, 16.f, "wave");
  EXPECT_LT(ramp.normal->GetPixel(0, 5).r, 0.4f);   // rising at u = 0
  EXPECT_GT(ramp.normal->GetPixel(16, 5).r, 0.6f);  // falling at u = 0.5
}

}  // namespace
