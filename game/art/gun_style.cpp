/*
 * Paints the gun atlas in code and hands out the texture rectangles and materials that gun parts
 * are drawn with. The functions ending in At each give a brightness for one pixel of their swatch;
 * MakeAtlas writes these as greys, and the paint's material supplies the colour. Paint() picks the
 * slot and rectangle while a part is being built, and AttachGunPiece later turns each slot number
 * back into that paint's material. Atlas and materials are made on first use and shared from then
 * on.
 */
#include "game/art/gun_style.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "engine/render/material.h"
#include "engine/render/texture.h"

namespace outpost::art {

using engine::Color;

namespace {

constexpr int kW = 128, kH = 64;
struct Rect {
  int x, y, w, h;
};
// Swatch rectangles in atlas pixels. They must stay inside kW x kH and not overlap, since a later
// fill would paint over an earlier one.
constexpr Rect kMetal{0, 0, 64, 64};
constexpr Rect kPolymer{64, 0, 32, 32};
constexpr Rect kWood{96, 0, 32, 32};
constexpr Rect kChecker{64, 32, 32, 32};
constexpr Rect kPlain{96, 32, 16, 16};

// Repeatable noise in [0, 1): the unsigned products wrap, and the low 16 bits over 65536 reach at
// most 65535/65536. With no stored state, the atlas comes out the same on each run.
float Hash(int x, int y, int salt) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               static_cast<uint32_t>(salt) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xffffu) / 65536.f;
}

// Smooth value noise on a grid of `cell` pixels.
float Noise(int x, int y, int cell, int salt) {
  const float fx = static_cast<float>(x) / static_cast<float>(cell), fy = static_cast<float>(y) / static_cast<float>(cell);
  const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
  const float tx = fx - static_cast<float>(ix), ty = fy - static_cast<float>(iy);
  // Eases the blend so its slope is zero at the grid lines, which hides the cells: t = 0.25 gives
  // 0.156, t = 0.5 gives 0.5.
  const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
  const float a = Hash(ix, iy, salt), b = Hash(ix + 1, iy, salt), c = Hash(ix, iy + 1, salt), d = Hash(ix + 1, iy + 1, salt);
  return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// Worn steel: a mottled finish, bright rubbed edges (every face of a part samples the
// whole swatch, so its rim is the part's edge), fine scratches and a few pits.
float MetalAt(int x, int y) {
  float v = 0.66f + 0.14f * Noise(x, y, 8, 11) + 0.06f * Hash(x, y, 12);
  const int edge = std::min(std::min(x, kMetal.w - 1 - x), std::min(y, kMetal.h - 1 - y));
  // The outermost pixel gains 0.22 times a factor of 0.6 to 1, the next two thirds of that, the
  // third one third.
  if (edge < 3) v += 0.22f * static_cast<float>(3 - edge) / 3.f * (0.6f + 0.4f * Hash(x, y, 13));
  // Scratches: short straight strokes at a few angles.
  for (int s = 0; s < 14; ++s) {
    // A stroke's centre, angle and length are hashed from s alone, so neighbouring pixels agree on
    // where it lies. Turning the offset into distances along and across it leaves a line one pixel
    // wide and 6 to 20 long.
    const float ox = Hash(s, 0, 14) * 64.f, oy = Hash(s, 1, 14) * 64.f;
    const float ang = Hash(s, 2, 14) * 3.14159f, len = 6.f + 14.f * Hash(s, 3, 14);
    const float dx = static_cast<float>(x) - ox, dy = static_cast<float>(y) - oy;
    const float along = dx * std::cos(ang) + dy * std::sin(ang), across = -dx * std::sin(ang) + dy * std::cos(ang);
    if (std::abs(across) < 0.5f && std::abs(along) < len * 0.5f) v = std::max(v, 0.95f);
  }
  // Comes after the scratches, so a pit can darken a scratch too; about 1.5% of the pixels are
  // hit.
  if (Hash(x, y, 15) > 0.985f) v -= 0.2f;
  return std::clamp(v, 0.f, 1.f);
}

float PolymerAt(int x, int y) {
  float v = 0.84f + 0.1f * Hash(x, y, 21) + 0.04f * Noise(x, y, 6, 22);
  const int edge = std::min(std::min(x, kPolymer.w - 1 - x), std::min(y, kPolymer.h - 1 - y));
  if (edge == 0) v = 0.98f;  // moulding lines catch the light
  return std::clamp(v, 0.f, 1.f);
}

// Grain along the part's length (u), with darker late wood and a knot.
float WoodAt(int x, int y) {
  const float wave = std::sin(static_cast<float>(y) * 0.9f + 2.5f * Noise(x, y, 10, 31) * 3.f);
  float v = 0.8f + 0.12f * wave + 0.06f * Hash(x, y, 32);
  const float kx = static_cast<float>(x) - 20.f, ky = static_cast<float>(y) - 12.f;
  // An ellipse about (20, 12): the 0.3 stretches it along the grain, to about 4.5 pixels each way
  // in x against 2.4 in y.
  if (kx * kx * 0.3f + ky * ky < 6.f) v -= 0.25f;
  return std::clamp(v, 0.f, 1.f);
}

float CheckerAt(int x, int y) {
  const bool diamond = ((x + y) / 2 + (x - y + 64) / 2) % 2 == 0;
  const int edge = std::min(std::min(x, kChecker.w - 1 - x), std::min(y, kChecker.h - 1 - y));
  // A flat border three pixels wide frames the pattern.
  if (edge < 3) return 0.85f;
  return diamond ? 0.9f : 0.62f;
}

std::shared_ptr<engine::Texture2D> MakeAtlas() {
  auto t = std::make_shared<engine::Texture2D>(kW, kH, "GunAtlas");
  t->filterMode = engine::FilterMode::Bilinear;
  t->wrapMode = engine::WrapMode::Clamp;
  // `at` is given coordinates local to the swatch, so the painters need not know where their
  // rectangle lies.
  auto fill = [&](const Rect& r, const auto& at, Color tint) {
    for (int y = 0; y < r.h; ++y)
      for (int x = 0; x < r.w; ++x) {
        const float v = at(x, y);
        t->SetPixel(r.x + x, r.y + y, Color(v * tint.r, v * tint.g, v * tint.b));
      }
  };
  fill(kMetal, MetalAt, Color(1.f, 1.f, 1.f));
  fill(kPolymer, PolymerAt, Color(1.f, 1.f, 1.f));
  fill(kWood, WoodAt, Color(1.f, 1.f, 1.f));
  fill(kChecker, CheckerAt, Color(1.f, 1.f, 1.f));
  fill(kPlain, [](int, int) { return 1.f; }, Color(1.f, 1.f, 1.f));
  t->Apply();
  return t;
}

UvRect UvOf(const Rect& r) {
  const float sx = 1.f / static_cast<float>(kW), sy = 1.f / static_cast<float>(kH);
  // Pulled in by half a texel on each side, so bilinear filtering at a part's edge does not blend
  // in the neighbouring swatch. Metal's u runs from 0.5/128 to 63.5/128.
  return {{(static_cast<float>(r.x) + 0.5f) * sx, (static_cast<float>(r.y) + 0.5f) * sy},
          {(static_cast<float>(r.x + r.w) - 0.5f) * sx, (static_cast<float>(r.y + r.h) - 0.5f) * sy}};
}

struct PaintDef {
  const char* name;
  Color color;
  GunSwatch swatch;
};
// Indexed by the value of GunPaint, so the rows must keep the enum's order.
const PaintDef kPaints[kGunPaintCount] = {
    {"GunBlued", {0.30f, 0.30f, 0.33f}, GunSwatch::Metal},
    {"GunBare", {0.62f, 0.62f, 0.63f}, GunSwatch::Metal},
    {"GunPolymer", {0.2f, 0.19f, 0.18f}, GunSwatch::Polymer},
    {"GunWood", {0.55f, 0.33f, 0.16f}, GunSwatch::Wood},
    {"GunOlive", {0.32f, 0.35f, 0.22f}, GunSwatch::Polymer},
    {"GunTan", {0.58f, 0.49f, 0.34f}, GunSwatch::Polymer},
    {"GunGrip", {0.2f, 0.2f, 0.2f}, GunSwatch::Checker},
    {"GunLens", {0.10f, 0.16f, 0.20f}, GunSwatch::Plain},
};

}  // namespace

const std::shared_ptr<engine::Texture2D>& GunAtlas() {
  static const std::shared_ptr<engine::Texture2D> atlas = MakeAtlas();
  return atlas;
}

UvRect GunUv(GunSwatch swatch) {
  switch (swatch) {
    case GunSwatch::Metal: return UvOf(kMetal);
    case GunSwatch::Polymer: return UvOf(kPolymer);
    case GunSwatch::Wood: return UvOf(kWood);
    case GunSwatch::Checker: return UvOf(kChecker);
    case GunSwatch::Plain: return UvOf(kPlain);
  }
  return UvOf(kPlain);
}

GunSwatch SwatchOf(GunPaint paint) {
  const int i = static_cast<int>(paint);
  return i >= 0 && i < kGunPaintCount ? kPaints[i].swatch : GunSwatch::Plain;
}

// One material per paint, all made on the first call and all sampling the one atlas. They are
// shared, so a change made to a returned material shows on each gun that uses the paint.
const std::shared_ptr<engine::Material>& GunMaterial(GunPaint paint) {
  static const auto materials = [] {
    std::array<std::shared_ptr<engine::Material>, kGunPaintCount> m;
    for (int i = 0; i < kGunPaintCount; ++i) {
      m[static_cast<size_t>(i)] = engine::Material::Create(kPaints[i].color, kPaints[i].name);
      m[static_cast<size_t>(i)]->SetMainTexture(GunAtlas());
    }
    return m;
  }();
  // Out-of-range paints clamp to the first or last material, whereas SwatchOf answers Plain for
  // them.
  const int i = std::clamp(static_cast<int>(paint), 0, kGunPaintCount - 1);
  return materials[static_cast<size_t>(i)];
}

ShapeMesh& Paint(SlotShapes& piece, GunPaint paint) {
  return piece.At(static_cast<int>(paint), GunUv(SwatchOf(paint)));
}

// Only for pieces whose slots were filled through Paint(): the slot number is cast straight back
// to a GunPaint.
int AttachGunPiece(engine::Transform* node, const SlotMeshes& piece) {
  return AttachSlotMeshes(node, piece, [](int slot) { return GunMaterial(static_cast<GunPaint>(slot)); });
}

}  // namespace outpost::art
