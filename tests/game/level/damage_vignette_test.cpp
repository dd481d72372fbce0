// The red edge of a hit, drawn as a grid that leaves out its clear middle: it must show
// exactly the picture a single full-screen rectangle of the edge texture would.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/texture.h"
#include "game/level/damage_vignette.h"
#include "tests/support/ui/ui_test_support.h"

namespace {

using namespace ui_test;
using outpost::DamageVignette;
using outpost::VignetteImage;

// The triangle of `m` a point lies in (-1: none), and that point's texture coordinate.
int Find(const UIMesh& m, Vec2 p, Vec2* uv) {
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    const UIVertex &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]], &c = m.vertices[m.indices[i + 2]];
    const auto cross = [](Vec2 o, Vec2 u, Vec2 v) { return (u.x - o.x) * (v.y - o.y) - (v.x - o.x) * (u.y - o.y); };
    const float area = cross(a.position, b.position, c.position);
    if (std::abs(area) < 1e-6f) continue;
    const float wa = cross(b.position, c.position, p) / area, wb = cross(c.position, a.position, p) / area;
    const float wc = 1.f - wa - wb;
    if (wa < -1e-4f || wb < -1e-4f || wc < -1e-4f) continue;
    *uv = a.uv * wa + b.uv * wb + c.uv * wc;
    return static_cast<int>(i / 3);
  }
  return -1;
}

TEST_F(UIFixture, TheVignetteGridShowsTheWholePictureAndLeavesOutOnlyItsClearMiddle) {
  Canvas* canvas = MakeCanvas();
  GameObject* go = w.CreateGameObject("DamageVignette", canvas->transform());
  auto* edge = go->AddComponent<VignetteImage>();
  edge->sprite = Sprite::Whole(DamageVignette::EdgeTexture());
  edge->color = {0.85f, 0.03f, 0.02f, 0.7f};
  RectTransform* rt = edge->rectTransform();
  rt->anchorMin = rt->anchorMax = {0, 0};
  rt->pivot = {0, 0};
  rt->sizeDelta = {1280, 720};

  UIMesh grid;
  edge->PopulateMesh(grid);
  ASSERT_FALSE(grid.empty());
  const auto& tex = *DamageVignette::EdgeTexture();
  int covered = 0, samples = 0;
  for (int y = 0; y < 72; ++y)
    for (int x = 0; x < 128; ++x) {
      const Vec2 p((static_cast<float>(x) + 0.5f) * 10.f, (static_cast<float>(y) + 0.5f) * 10.f);
      const Vec2 expectedUv(p.x / 1280.f, p.y / 720.f);
      Vec2 uv;
      const bool in = Find(grid, p, &uv) >= 0;
      ++samples;
      covered += in;
      // Any texel a filtered sample here could reach that is not clear must be drawn.
      float reach = 0;
      const int tx = static_cast<int>(expectedUv.x * tex.width()), ty = static_cast<int>(expectedUv.y * tex.height());
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int sx = std::clamp(tx + dx, 0, tex.width() - 1), sy = std::clamp(ty + dy, 0, tex.height() - 1);
          reach = std::max(reach, tex.GetPixel(sx, sy).a);
        }
      if (reach > 0.f) EXPECT_TRUE(in) << "a red texel near " << p.x << "," << p.y << " is left out";
      if (in) {
        EXPECT_NEAR(uv.x, expectedUv.x, 1e-4f) << p.x << "," << p.y;
        EXPECT_NEAR(uv.y, expectedUv.y, 1e-4f) << p.x << "," << p.y;
      }
    }
  Vec2 uv;
  EXPECT_LT(Find(grid, {640, 360}, &uv), 0) << "the clear middle is not drawn";
  EXPECT_LT(covered, samples * 88 / 100) << "the clear middle is a real share of the screen";
  for (const UIVertex& v : grid.vertices) EXPECT_FLOAT_EQ(v.color.a, edge->EffectiveColor().a);

  // Without a picture it is a plain full rectangle, as an Image.
  edge->sprite = Sprite{};
  UIMesh plain;
  edge->PopulateMesh(plain);
  EXPECT_GE(Find(plain, {640, 360}, &uv), 0);
}

}  // namespace
