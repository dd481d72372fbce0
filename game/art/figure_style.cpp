#include "game/art/figure_style.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/render/texture.h"

namespace outpost::art {

using engine::Color;

namespace {

constexpr int kSize = 128;
constexpr int kFacePx = 32;

struct Rect {
  int x, y, w, h;
};
constexpr Rect kCloth{0, 0, 64, 64};
constexpr Rect kPanel{64, 0, 16, 16};
constexpr Rect kPlain{80, 0, 16, 16};
constexpr Rect kFaces[kFaceCount] = {{0, 64, 32, 32}, {32, 64, 32, 32}, {64, 64, 32, 32}};
constexpr Rect kSkins[kFaceCount] = {{96, 0, 8, 8}, {104, 0, 8, 8}, {112, 0, 8, 8}};
constexpr Rect kPanelDark{64, 16, 16, 16};
constexpr Rect kBoot{80, 16, 16, 16};
constexpr Rect kGlove{96, 16, 16, 16};
constexpr Rect kWebbing{112, 16, 16, 16};
constexpr Rect kLens{64, 32, 16, 16};

struct FaceLook {
  Color skin, hair, lips;
  bool stubble;
};
const FaceLook kFaceLooks[kFaceCount] = {
    {{0.86f, 0.66f, 0.52f}, {0.22f, 0.15f, 0.10f}, {0.62f, 0.36f, 0.32f}, false},
    {{0.72f, 0.52f, 0.38f}, {0.12f, 0.09f, 0.07f}, {0.52f, 0.30f, 0.26f}, true},
    {{0.47f, 0.32f, 0.22f}, {0.07f, 0.05f, 0.04f}, {0.36f, 0.21f, 0.18f}, false},
};

// A repeatable value in [0, 1) for a pixel.
float Hash(int x, int y, int salt) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               static_cast<uint32_t>(salt) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xffffu) / 65536.f;
}

Color Scale(Color c, float k) { return Color(c.r * k, c.g * k, c.b * k, c.a); }
Color Mix(Color a, Color b, float t) {
  return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1.f);
}

void Fill(engine::Texture2D& t, const Rect& r, const auto& shade) {
  for (int y = 0; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x) t.SetPixel(r.x + x, r.y + y, shade(x, y));
}

// A twill: diagonal ribs and a little grain, all near white so the tint shows true.
Color ClothAt(int x, int y) {
  const float rib = ((x + y) % 4 < 2) ? 0.04f : 0.f;
  const float v = 0.86f + rib + 0.08f * Hash(x, y, 1);
  return Color(v, v, v);
}

// A seam a pixel in from the edge and a worn, lighter middle.
Color PanelAt(int x, int y, int w, int h) {
  const int edge = std::min(std::min(x, w - 1 - x), std::min(y, h - 1 - y));
  float v = edge == 0 ? 0.62f : edge == 1 ? 0.8f : 0.9f + 0.06f * Hash(x, y, 2);
  if (edge == 1 && (x + y) % 2 == 0) v = 0.7f;  // stitches
  return Color(v, v, v);
}

// A face 32 pixels square, row 0 at the chin. The helmet's rim comes down to about
// two thirds of the way up, so the brows sit just under it.
Color FaceAt(int x, int y, const FaceLook& f) {
  const float cx = std::abs(static_cast<float>(x) - 15.5f) / 16.f;  // 0 middle, 1 edge
  // Rounded cheeks: the sides and the jaw a little darker.
  float shade = 1.f - 0.16f * cx * cx - (y < 4 ? 0.08f * static_cast<float>(4 - y) / 4.f : 0.f);
  shade += 0.03f * (Hash(x, y, 3) - 0.5f);
  Color c = Scale(f.skin, shade);
  if (f.stubble && y < 10 && cx < 0.8f && Hash(x, y, 4) < 0.55f) c = Mix(c, f.hair, 0.35f);
  const int ex = x < 16 ? x : 31 - x;  // mirrored: distance in from the nearer edge
  // Brows, sloping down towards the nose: a stern look.
  if (ex >= 6 && ex <= 13 && y == 20 + (ex <= 9 ? 1 : 0)) c = f.hair;
  if (ex >= 7 && ex <= 12 && y == 19 + (ex <= 8 ? 1 : 0)) c = Mix(c, f.hair, 0.7f);
  // Eyes: white, an iris towards the middle, a lid line above.
  if (ex >= 8 && ex <= 12 && y >= 15 && y <= 17) {
    c = Color(0.93f, 0.92f, 0.88f);
    if (ex >= 10 && ex <= 11) c = y == 17 ? Color(0.1f, 0.08f, 0.07f) : Color(0.24f, 0.17f, 0.11f);
  }
  if (ex >= 8 && ex <= 12 && y == 18) c = Scale(f.skin, 0.55f);
  // Nose: a shadow down one side and under the tip.
  if ((x == 17 && y >= 10 && y <= 14) || (y == 9 && x >= 14 && x <= 17)) c = Scale(f.skin, 0.78f);
  if (y == 10 && (x == 14 || x == 17)) c = Scale(f.skin, 0.6f);
  // Mouth, with a darker parting line.
  if (y >= 5 && y <= 6 && x >= 11 && x <= 20) c = y == 6 ? Scale(f.lips, 0.7f) : f.lips;
  if (y == 4 && x >= 12 && x <= 19) c = Scale(f.skin, 0.88f);
  return c;
}

std::shared_ptr<engine::Texture2D> MakeAtlas() {
  auto t = std::make_shared<engine::Texture2D>(kSize, kSize, "FigureAtlas");
  t->filterMode = engine::FilterMode::Bilinear;
  t->wrapMode = engine::WrapMode::Clamp;
  Fill(*t, kCloth, [](int x, int y) { return ClothAt(x, y); });
  Fill(*t, kPanel, [](int x, int y) { return PanelAt(x, y, kPanel.w, kPanel.h); });
  Fill(*t, kPlain, [](int, int) { return Color(1.f, 1.f, 1.f); });
  auto panelIn = [&](const Rect& r, Color c) {
    Fill(*t, r, [&](int x, int y) {
      const Color p = PanelAt(x, y, r.w, r.h);
      return Color(p.r * c.r, p.g * c.g, p.b * c.b);
    });
  };
  panelIn(kPanelDark, Color(0.72f, 0.72f, 0.72f));
  panelIn(kBoot, Color(0.13f, 0.11f, 0.09f));
  panelIn(kGlove, Color(0.19f, 0.17f, 0.15f));
  panelIn(kWebbing, Color(0.21f, 0.22f, 0.18f));
  Fill(*t, kLens, [](int x, int y) {
    // A highlight across the upper corner of the glass.
    const bool glint = x + (15 - y) < 7 && x + (15 - y) > 3;
    return glint ? Color(0.55f, 0.65f, 0.72f) : Color(0.08f, 0.12f, 0.16f);
  });
  for (int i = 0; i < kFaceCount; ++i) {
    Fill(*t, kFaces[i], [&](int x, int y) { return FaceAt(x * kFacePx / kFaces[i].w, y * kFacePx / kFaces[i].h, kFaceLooks[i]); });
    Fill(*t, kSkins[i], [&](int x, int y) { return Scale(kFaceLooks[i].skin, 0.94f + 0.04f * Hash(x, y, 5)); });
  }
  t->Apply();
  return t;
}

// Texture coordinates of a rectangle, half a pixel in so filtering never reaches a
// neighbour.
UvRect UvOf(const Rect& r) {
  const float s = 1.f / static_cast<float>(kSize);
  return {{(static_cast<float>(r.x) + 0.5f) * s, (static_cast<float>(r.y) + 0.5f) * s},
          {(static_cast<float>(r.x + r.w) - 0.5f) * s, (static_cast<float>(r.y + r.h) - 0.5f) * s}};
}

int Wrap(int i, int n) { return ((i % n) + n) % n; }

// Colours in the order shirt, trousers, vest, pouch, helmet, boots, gloves, gear.
const Uniform kUniforms[kSoldierKindCount][kUniformsPerKind] = {
    // Riflemen: red fatigues, which read against the compound's dust and concrete.
    {{{0.74f, 0.14f, 0.11f}, {0.40f, 0.11f, 0.09f}, {0.23f, 0.09f, 0.07f}, {0.33f, 0.10f, 0.08f}},
     {{0.56f, 0.10f, 0.13f}, {0.30f, 0.09f, 0.10f}, {0.20f, 0.19f, 0.18f}, {0.23f, 0.21f, 0.20f}},
     {{0.82f, 0.30f, 0.15f}, {0.46f, 0.19f, 0.10f}, {0.27f, 0.13f, 0.08f}, {0.40f, 0.16f, 0.09f}}},
    // Scouts: greens and khaki, light gear, goggles on the helmet.
    {{{0.38f, 0.43f, 0.24f}, {0.30f, 0.33f, 0.20f}, {0.47f, 0.43f, 0.29f}, {0.31f, 0.35f, 0.21f}},
     {{0.22f, 0.35f, 0.20f}, {0.18f, 0.27f, 0.16f}, {0.29f, 0.31f, 0.21f}, {0.20f, 0.29f, 0.17f}},
     {{0.60f, 0.54f, 0.37f}, {0.41f, 0.39f, 0.27f}, {0.31f, 0.34f, 0.22f}, {0.47f, 0.43f, 0.31f}}},
    // The elite: black, navy or urban grey, a visor and shoulder plates.
    {{{0.17f, 0.17f, 0.19f}, {0.20f, 0.20f, 0.22f}, {0.36f, 0.34f, 0.29f}, {0.13f, 0.13f, 0.14f}},
     {{0.15f, 0.19f, 0.31f}, {0.12f, 0.15f, 0.23f}, {0.26f, 0.28f, 0.31f}, {0.12f, 0.14f, 0.21f}},
     {{0.41f, 0.43f, 0.46f}, {0.26f, 0.27f, 0.30f}, {0.16f, 0.17f, 0.19f}, {0.21f, 0.22f, 0.24f}}},
};

}  // namespace

const std::shared_ptr<engine::Texture2D>& FigureAtlas() {
  static const std::shared_ptr<engine::Texture2D> atlas = MakeAtlas();
  return atlas;
}

UvRect FigureUv(FigureSwatch swatch, int face) {
  switch (swatch) {
    case FigureSwatch::Cloth: return UvOf(kCloth);
    case FigureSwatch::Panel: return UvOf(kPanel);
    case FigureSwatch::PanelDark: return UvOf(kPanelDark);
    case FigureSwatch::Plain: return UvOf(kPlain);
    case FigureSwatch::Boot: return UvOf(kBoot);
    case FigureSwatch::Glove: return UvOf(kGlove);
    case FigureSwatch::Webbing: return UvOf(kWebbing);
    case FigureSwatch::Lens: return UvOf(kLens);
    case FigureSwatch::Face: return UvOf(kFaces[Wrap(face, kFaceCount)]);
    case FigureSwatch::Skin: return UvOf(kSkins[Wrap(face, kFaceCount)]);
  }
  return UvOf(kPlain);
}

SoldierKind SoldierKindFor(int kind) { return static_cast<SoldierKind>(Wrap(kind, kSoldierKindCount)); }

const Uniform& UniformFor(SoldierKind kind, int variant) {
  return kUniforms[Wrap(static_cast<int>(kind), kSoldierKindCount)][Wrap(variant, kUniformsPerKind)];
}

}  // namespace outpost::art
