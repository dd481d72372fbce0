#include "game/art/surface_textures.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace outpost::art {

namespace {

using engine::Color;
using engine::procedural::CellDistance;
using engine::procedural::Fbm;
using engine::procedural::Hash01;
using engine::procedural::SurfaceRecipe;
using engine::procedural::SurfaceSample;
using engine::procedural::ValueNoise;

float Sat(float v) { return std::clamp(v, 0.f, 1.f); }
float SmoothStep(float a, float b, float x) {
  const float t = Sat((x - a) / (b - a));
  return t * t * (3.f - 2.f * t);
}
float Fract(float v) { return v - std::floor(v); }
Color Grey(float v, float a = 1.f) { return Color(v, v, v, a); }
Color Mix(Color a, Color b, float t) {
  return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1.f);
}
Color Scale(Color c, float k) { return Color(c.r * k, c.g * k, c.b * k, c.a); }
// Distance to the nearest edge of a cell of the unit square split n ways.
float EdgeDistance(float t, int n) {
  const float f = Fract(t * float(n));
  return std::min(f, 1.f - f) / float(n);
}

// The detail textures stay near white with gentle variation: the palette colour
// carries the hue, and low contrast at high frequency keeps distant surfaces calm
// (no shimmer once mipmapped).
SurfaceSample Concrete(float u, float v) {
  const float broad = Fbm(u * 3, v * 3, 3, 3, 3, 11);
  const float fine = ValueNoise(u * 96, v * 96, 96, 96, 12);
  float cell = 0;
  const float cd = CellDistance(u * 24, v * 24, 24, 13, &cell);
  // Sparse air holes, not a pattern: only a few cells have one.
  const float pit = cell > 0.75f ? 1.f - SmoothStep(0.025f, 0.06f, cd) : 0.f;
  // Form lines: one horizontal seam a metre (two a tile) and a vertical joint a tile.
  const float seam = std::min(EdgeDistance(v, 2), EdgeDistance(u, 1));
  const float groove = 1.f - SmoothStep(0.003f, 0.010f, seam);
  float shade = 0.90f + (broad - 0.5f) * 0.16f + (fine - 0.5f) * 0.05f - pit * 0.05f - groove * 0.12f;
  const float h = broad * 0.6f + fine * 0.15f - pit * 0.3f - groove * 1.0f;
  return {Grey(shade), h};
}

SurfaceSample Plaster(float u, float v) {
  const float blotch = Fbm(u * 3, v * 3, 3, 3, 4, 21);
  const float grit = Fbm(u * 24, v * 24, 24, 24, 2, 22);
  // Faint rain streaks running down the wall.
  const float streak = ValueNoise(u * 28, v * 2, 28, 2, 23);
  const float shade = 0.92f + (blotch - 0.5f) * 0.20f + (grit - 0.5f) * 0.06f - SmoothStep(0.6f, 0.9f, streak) * 0.05f;
  return {Grey(shade), grit * 1.1f + blotch * 0.3f};
}

// Boards across u, `boards` of them a tile, with a dark gap between them.
SurfaceSample Boards(float u, float v, int boards, uint32_t seed, float gapWidth) {
  const float row = v * float(boards);
  const int board = int(std::floor(row)) % boards;
  const float across = Fract(row);
  const float tone = 0.84f + Hash01(board, 0, seed) * 0.16f;
  // Grain: noise stretched along the board, shifted per board so neighbours differ.
  const float shift = Hash01(board, 1, seed);
  const float grain = Fbm(u * 4 + shift * 4, v * 96, 4, 96, 3, seed + 1);
  const float knots = 1.f - SmoothStep(0.04f, 0.10f, CellDistance(u * 8, v * 8, 8, seed + 2));
  const float gap = 1.f - SmoothStep(gapWidth * 0.4f, gapWidth, std::min(across, 1.f - across));
  // Board ends, staggered.
  const float endAt = Fract(u + Hash01(board, 2, seed));
  const float end = 1.f - SmoothStep(0.002f, 0.006f, std::min(endAt, 1.f - endAt));
  // In the gap every board ends in the same dark groove, so neighbours of different
  // shades meet without a step.
  const float face = tone * (0.90f + (grain - 0.5f) * 0.22f) - knots * 0.12f - end * 0.30f;
  const float shade = face + (0.40f - face) * gap;
  const float bevel = SmoothStep(0.f, 0.25f, std::min(across, 1.f - across));
  const float top = bevel * 1.2f + grain * 0.25f - end * 0.6f;
  const float h = top + (-0.8f - top) * gap;
  return {Color(shade * 1.02f, shade, shade * 0.96f), h};
}

SurfaceSample Planks(float u, float v) { return Boards(u, v, 8, 31, 0.07f); }

SurfaceSample Crate(float u, float v) {
  SurfaceSample s = Boards(u, v, 4, 41, 0.04f);
  // A frame round the face and a diagonal brace, proud of the boards and darker.
  const float border = std::min(std::min(u, 1.f - u), std::min(v, 1.f - v));
  const float frame = 1.f - SmoothStep(0.085f, 0.095f, border);
  const float diag = std::abs(u - v) * 0.7071f;
  const float brace = (1.f - SmoothStep(0.05f, 0.06f, diag)) * (1.f - frame);
  const float grain = Fbm(u * 48, v * 48, 48, 48, 2, 43);
  if (frame > 0 || brace > 0) {
    const float w = std::max(frame, brace);
    const float edge = frame > brace ? SmoothStep(0.f, 0.02f, std::abs(border - 0.09f))
                                     : SmoothStep(0.f, 0.015f, std::abs(diag - 0.055f));
    const Color wood = Grey(0.80f + (grain - 0.5f) * 0.15f);
    s.albedo = Mix(s.albedo, Scale(wood, 0.92f), w);
    s.height = s.height * (1.f - w) + (2.0f + edge * 0.5f) * w;
  }
  // Nails at the frame's corners.
  for (float cx : {0.045f, 0.955f})
    for (float cy : {0.045f, 0.955f}) {
      const float d = std::hypot(u - cx, v - cy);
      if (d < 0.014f) {
        s.albedo = Grey(0.45f);
        s.height += 0.4f;
      }
    }
  return s;
}

SurfaceSample Corrugated(float u, float v) {
  constexpr float kTwoPi = 6.2831853f;
  const float ridge = 0.5f + 0.5f * std::sin(u * 16 * kTwoPi);
  const float rustField = Fbm(u * 4, v * 4, 4, 4, 3, 51);
  const float drip = ValueNoise(u * 48, v * 3, 48, 3, 52);
  const float rust = SmoothStep(0.66f, 0.84f, rustField + (drip - 0.5f) * 0.25f);
  const float grime = Fbm(u * 32, v * 32, 32, 32, 2, 53);
  const Color paint = Grey(0.92f + (grime - 0.5f) * 0.08f + (ridge - 0.5f) * 0.06f);
  const Color rusty(0.90f, 0.68f, 0.52f);
  return {Mix(paint, rusty, rust * 0.35f), ridge * 2.0f + grime * 0.1f};
}

SurfaceSample Barrel(float u, float v) {
  // Rolling hoops at a third and two thirds, rims at top and bottom.
  auto band = [](float v, float at, float w) { return 1.f - SmoothStep(w * 0.5f, w, std::abs(v - at)); };
  const float hoops = std::max(band(v, 0.33f, 0.035f), band(v, 0.67f, 0.035f));
  const float rims = std::max(band(v, 0.02f, 0.04f), band(v, 0.98f, 0.04f));
  const float wear = Fbm(u * 6, v * 3, 6, 3, 3, 61);
  const float scratch = ValueNoise(u * 64, v * 6, 64, 6, 62);
  const float rust = SmoothStep(0.62f, 0.80f, wear) + rims * 0.4f;
  const Color paint = Grey(0.90f + (scratch - 0.5f) * 0.08f - hoops * 0.06f);
  const Color rusty(0.80f, 0.55f, 0.38f);
  return {Mix(paint, rusty, Sat(rust) * 0.8f), hoops * 1.6f + rims * 1.2f + scratch * 0.1f};
}

SurfaceSample Sand(float u, float v) {
  const float broad = Fbm(u * 4, v * 4, 4, 4, 3, 71);
  const float ripple = ValueNoise(u * 10 + broad * 2, v * 40, 10, 40, 72);
  const float fine = ValueNoise(u * 128, v * 128, 128, 128, 73);
  float cell = 0;
  const float pd = CellDistance(u * 20, v * 20, 20, 74, &cell);
  const float pebble = cell > 0.85f ? 1.f - SmoothStep(0.05f, 0.09f, pd) : 0.f;
  const float shade = 0.90f + (broad - 0.5f) * 0.18f + (fine - 0.5f) * 0.04f - pebble * 0.08f;
  return {Color(shade, shade * 0.99f, shade * 0.97f), ripple * 0.5f + fine * 0.1f + pebble * 1.0f};
}

SurfaceSample Gravel(float u, float v) {
  float cell = 0;
  const float d = CellDistance(u * 64, v * 64, 64, 81, &cell);
  const float stone = 1.f - SmoothStep(0.20f, 0.45f, d);
  const float broad = Fbm(u * 3, v * 3, 3, 3, 3, 82);
  const float tone = 0.84f + cell * 0.12f;
  const float shade = (0.86f + (broad - 0.5f) * 0.16f) * (0.94f + stone * (tone - 0.84f));
  return {Color(shade, shade * 0.98f, shade * 0.95f), stone * (0.5f + cell * 0.3f) + broad * 0.3f};
}

SurfaceSample Sandbags(float u, float v) {
  // Three rows a tile, two bags a row, every other row shifted by half a bag.
  const float row = v * 3;
  const int r = int(std::floor(row)) % 3;
  const float across = Fract(row) * 2.f - 1.f;
  const float along = Fract(u * 2 + (r % 2) * 0.5f) * 2.f - 1.f;
  const float bulge = std::sqrt(Sat(1.f - across * across)) * std::sqrt(Sat(1.f - std::pow(std::abs(along), 4.f)));
  const float weave = ValueNoise(u * 160, v * 160, 160, 160, 91);
  const float dirt = Fbm(u * 4, v * 4, 4, 4, 3, 92);
  const float shade = (0.70f + bulge * 0.30f) * (0.94f + (weave - 0.5f) * 0.06f) * (0.92f + (dirt - 0.5f) * 0.16f);
  return {Grey(shade), bulge * 2.2f + weave * 0.08f};
}

SurfaceSample Brushed(float u, float v) {
  const float streak = ValueNoise(u * 4, v * 128, 4, 128, 101);
  const float broad = Fbm(u * 2, v * 2, 2, 2, 3, 102);
  return {Grey(0.90f + (streak - 0.5f) * 0.06f + (broad - 0.5f) * 0.08f), streak * 0.1f};
}

// Sizes: full detail where the player stands close (walls, boards, the ground), less
// on small faces (a crate's) and on surfaces whose pattern is coarse (ridges, hoops,
// bags) or nearly plain.
struct Entry {
  SurfaceLook look;
  const char* name;
  SurfaceSample (*recipe)(float, float);
  float bump;
  int size;
};
constexpr Entry kEntries[kSurfaceLookCount] = {
    {SurfaceLook::Concrete, "concrete", Concrete, 2.0f, 256},
    {SurfaceLook::Plaster, "plaster", Plaster, 1.6f, 256},
    {SurfaceLook::Planks, "planks", Planks, 2.0f, 256},
    {SurfaceLook::Crate, "crate", Crate, 2.2f, 128},
    {SurfaceLook::Corrugated, "corrugated", Corrugated, 1.2f, 128},
    {SurfaceLook::Barrel, "barrel", Barrel, 2.0f, 128},
    {SurfaceLook::Sand, "sand", Sand, 1.2f, 256},
    {SurfaceLook::Gravel, "gravel", Gravel, 1.0f, 256},
    {SurfaceLook::Sandbags, "sandbags", Sandbags, 2.5f, 128},
    {SurfaceLook::Brushed, "brushed", Brushed, 0.5f, 64},
};

const Entry& EntryFor(SurfaceLook look) {
  const size_t i = std::min(size_t(look), kSurfaceLookCount - 1);
  return kEntries[i];
}

}  // namespace

std::string_view SurfaceLookName(SurfaceLook look) { return EntryFor(look).name; }

SurfaceRecipe SurfaceRecipeFor(SurfaceLook look) { return EntryFor(look).recipe; }
float SurfaceBumpFor(SurfaceLook look) { return EntryFor(look).bump; }
int SurfaceTextureSizeFor(SurfaceLook look) { return EntryFor(look).size; }

const engine::procedural::SurfaceTextures& SurfaceTexturesFor(SurfaceLook look) {
  // One static for the whole set: made once, and safe when the level is built on a
  // loading thread while the menu is still drawing.
  static const std::array<engine::procedural::SurfaceTextures, kSurfaceLookCount> all = [] {
    std::array<engine::procedural::SurfaceTextures, kSurfaceLookCount> a;
    for (size_t i = 0; i < kSurfaceLookCount; ++i)
      a[i] = engine::procedural::BakeSurface(kEntries[i].size, kEntries[i].recipe, kEntries[i].bump,
                                             std::string("surface-") + kEntries[i].name);
    return a;
  }();
  return all[std::min(size_t(look), kSurfaceLookCount - 1)];
}

}  // namespace outpost::art
