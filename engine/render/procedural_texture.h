#pragma once
// Textures made in code: tileable noise and a surface baker that turns a recipe (an
// albedo and a height at each point of the unit square) into a colour texture and the
// matching tangent-space normal map. Everything tiles: noise wraps on its period and
// the normal map's slopes wrap across the edges, so a repeated texture shows no seam.
// Deterministic: the same recipe and seed give the same pixels on every machine.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/base/types.h"
#include "engine/render/texture.h"

namespace engine::procedural {

// A 32-bit hash of a lattice point, for per-cell random values (plank shades, pebble
// sizes). Uniform in [0, 1).
float Hash01(int x, int y, uint32_t seed);

// Smooth value noise in [0, 1] that repeats every `periodX` units along x and
// `periodY` along y (unequal periods stretch it: wood grain, streaks). A period below
// 1 reads as 1; non-finite coordinates read as 0.
float ValueNoise(float x, float y, int periodX, int periodY, uint32_t seed);
// Octaves of ValueNoise, each twice the frequency (and periods) of the one before,
// weights falling by `gain`; normalised back to [0, 1]. Repeats on the first periods.
float Fbm(float x, float y, int periodX, int periodY, int octaves, uint32_t seed, float gain = 0.5f);
// Distance from (x, y) to the nearest of one random point per unit cell, on a grid
// repeating every `period` cells: 0 on a point, about 0.5-1 between them (pebbles,
// blotches). Also gives that cell's random value in `cellValue` when asked.
float CellDistance(float x, float y, int period, uint32_t seed, float* cellValue = nullptr);

struct SurfaceSample {
  Color albedo;       // sRGB
  float height = 0;   // any unit; slopes are scaled by the baker's strength
};
// u, v in [0, 1): the point of the tile being baked.
using SurfaceRecipe = std::function<SurfaceSample(float u, float v)>;

struct SurfaceTextures {
  std::shared_ptr<Texture2D> albedo;
  std::shared_ptr<Texture2D> normal;
};

// Samples the recipe at every texel centre of a size x size tile (size clamped to
// [4, 2048]), and derives the normal map from the heights' slopes (`bumpStrength`
// scales them: 0 gives a flat map). A recipe's non-finite output reads as mid grey at
// height 0. Both textures repeat and are filtered trilinearly.
SurfaceTextures BakeSurface(int size, const SurfaceRecipe& recipe, float bumpStrength, const std::string& name);

}  // namespace engine::procedural
