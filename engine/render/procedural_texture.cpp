#include "engine/render/procedural_texture.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine::procedural {

namespace {

uint32_t Mix(uint32_t h) {
  h ^= h >> 16;
  h *= 0x7feb352dU;
  h ^= h >> 15;
  h *= 0x846ca68bU;
  h ^= h >> 16;
  return h;
}

int Wrap(int v, int period) {
  // Callers pass values at most a period outside [0, period): two compares instead
  // of a division, which the bakers would otherwise pay millions of times.
  if (v < 0) v += period;
  else if (v >= period) v -= period;
  if (v < 0 || v >= period) {
    v %= period;
    if (v < 0) v += period;
  }
  return v;
}

float Smooth(float t) { return t * t * (3.f - 2.f * t); }

float Finite(float v) { return std::isfinite(v) ? v : 0.f; }

// Coordinates this far out lose the fraction that makes the noise move; folding them
// onto the period first keeps every input in range.
float Fold(float v, int period) {
  const float p = float(period);
  if (v >= 0 && v < p) return v;  // the common case, without a division
  v = Finite(v);
  v -= std::floor(v / p) * p;
  return (v >= 0 && v < p) ? v : 0.f;
}

uint8_t Byte(float v) {
  if (!(v > 0)) return 0;
  if (v >= 1) return 255;
  return uint8_t(std::lround(v * 255.f));
}

}  // namespace

float Hash01(int x, int y, uint32_t seed) {
  // One mixing round over the combined coordinates: the textures sample it a few
  // million times at start, so it has to be cheap, and one round decorrelates
  // neighbouring lattice points well enough for noise.
  const uint32_t h = Mix(uint32_t(x) * 0x8da6b343U ^ uint32_t(y) * 0xd8163841U ^ (seed * 0x9e3779b9U + 0x632be5abU));
  return float(h >> 8) * (1.f / 16777216.f);
}

float ValueNoise(float x, float y, int periodX, int periodY, uint32_t seed) {
  periodX = std::max(1, periodX);
  periodY = std::max(1, periodY);
  x = Fold(x, periodX);
  y = Fold(y, periodY);
  const float fx = std::floor(x), fy = std::floor(y);
  const int x0 = Wrap(int(fx), periodX), y0 = Wrap(int(fy), periodY);
  const int x1 = Wrap(x0 + 1, periodX), y1 = Wrap(y0 + 1, periodY);
  const float tx = Smooth(x - fx), ty = Smooth(y - fy);
  const float a = Hash01(x0, y0, seed), b = Hash01(x1, y0, seed);
  const float c = Hash01(x0, y1, seed), d = Hash01(x1, y1, seed);
  const float top = a + (b - a) * tx, bottom = c + (d - c) * tx;
  return top + (bottom - top) * ty;
}

float Fbm(float x, float y, int periodX, int periodY, int octaves, uint32_t seed, float gain) {
  periodX = std::max(1, periodX);
  periodY = std::max(1, periodY);
  octaves = std::clamp(octaves, 1, 10);
  gain = std::isfinite(gain) ? std::clamp(gain, 0.f, 1.f) : 0.5f;
  float sum = 0, weight = 1, total = 0;
  x = Fold(x, periodX);
  y = Fold(y, periodY);
  for (int o = 0; o < octaves; ++o) {
    sum += ValueNoise(x, y, periodX, periodY, seed + uint32_t(o) * 1013U) * weight;
    total += weight;
    weight *= gain;
    x *= 2.f;
    y *= 2.f;
    periodX *= 2;
    periodY *= 2;
  }
  return total > 0 ? sum / total : 0.f;
}

float CellDistance(float x, float y, int period, uint32_t seed, float* cellValue) {
  period = std::max(1, period);
  x = Fold(x, period);
  y = Fold(y, period);
  const int cx = int(std::floor(x)), cy = int(std::floor(y));
  float best = 1e9f;
  int bx = 0, by = 0;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const int gx = cx + dx, gy = cy + dy;
      const int wx = Wrap(gx, period), wy = Wrap(gy, period);
      const float px = float(gx) + 0.15f + 0.7f * Hash01(wx, wy, seed);
      const float py = float(gy) + 0.15f + 0.7f * Hash01(wx, wy, seed ^ 0x5bd1e995U);
      const float d2 = (px - x) * (px - x) + (py - y) * (py - y);
      if (d2 < best) {
        best = d2;
        bx = wx;
        by = wy;
      }
    }
  if (cellValue) *cellValue = Hash01(bx, by, seed ^ 0x27d4eb2fU);
  return std::sqrt(best);
}

SurfaceTextures BakeSurface(int size, const SurfaceRecipe& recipe, float bumpStrength, const std::string& name) {
  size = std::clamp(size, 4, 2048);
  if (!std::isfinite(bumpStrength)) bumpStrength = 0;
  const size_t n = size_t(size) * size_t(size);
  std::vector<uint8_t> albedo(n * 4);
  std::vector<float> height(n);
  const float inv = 1.f / float(size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      SurfaceSample s = recipe ? recipe((float(x) + 0.5f) * inv, (float(y) + 0.5f) * inv) : SurfaceSample{};
      const bool ok = std::isfinite(s.albedo.r) && std::isfinite(s.albedo.g) && std::isfinite(s.albedo.b) &&
                      std::isfinite(s.albedo.a);
      if (!ok) s.albedo = Color(0.5f, 0.5f, 0.5f);
      const size_t i = size_t(y) * size_t(size) + size_t(x);
      albedo[i * 4 + 0] = Byte(s.albedo.r);
      albedo[i * 4 + 1] = Byte(s.albedo.g);
      albedo[i * 4 + 2] = Byte(s.albedo.b);
      albedo[i * 4 + 3] = Byte(s.albedo.a);
      height[i] = Finite(s.height);
    }
  // Slopes per texel, wrapped at the edges so the tile's normals continue into the
  // next copy. Scaled by the size so a recipe's bumps look the same at any resolution.
  std::vector<uint8_t> normal(n * 4);
  const float k = bumpStrength * float(size) / 256.f;
  auto H = [&](int x, int y) { return height[size_t(Wrap(y, size)) * size_t(size) + size_t(Wrap(x, size))]; };
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float dx = (H(x + 1, y) - H(x - 1, y)) * 0.5f * k;
      const float dy = (H(x, y + 1) - H(x, y - 1)) * 0.5f * k;
      float nx = -dx, ny = -dy, nz = 1.f;
      const float len = std::sqrt(nx * nx + ny * ny + nz * nz);
      nx /= len;
      ny /= len;
      nz /= len;
      const size_t i = (size_t(y) * size_t(size) + size_t(x)) * 4;
      normal[i + 0] = Byte(nx * 0.5f + 0.5f);
      normal[i + 1] = Byte(ny * 0.5f + 0.5f);
      normal[i + 2] = Byte(nz * 0.5f + 0.5f);
      normal[i + 3] = 255;
    }
  SurfaceTextures out;
  out.albedo = std::make_shared<Texture2D>(size, size, name);
  out.albedo->SetPixels32(std::move(albedo));
  out.normal = std::make_shared<Texture2D>(size, size, name + " (normal)");
  out.normal->SetPixels32(std::move(normal));
  return out;
}

}  // namespace engine::procedural
