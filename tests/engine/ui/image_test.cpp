/*
 * Checks what an Image draws without rendering a frame: a test places a box on a canvas, sets
 * fill, sprite, colour or material, and reads back the mesh, rectangle or colour the Image
 * computes. Fill cases are judged by geometry, so they do not depend on how the mesh is cut into
 * triangles: Area measures how much is covered and Covers tells on which side. The colour checks
 * advance the fixture's world by hand to move a fade along.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/canvas_group.h"
#include "engine/ui/ui_material.h"
#include "tests/support/ui/ui_test_support.h"

namespace ui_test {
namespace {

// Sums absolute triangle areas, so winding does not matter. Triangles that overlap are counted
// twice, which pushes the total above the expected share instead of hiding the overlap.
float Area(const UIMesh& m) {
  float a = 0;
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    const Vec2 p = m.vertices[m.indices[i]].position, q = m.vertices[m.indices[i + 1]].position,
               r = m.vertices[m.indices[i + 2]].position;
    a += std::fabs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) * 0.5f;
  }
  return a;
}

struct FillCase {
  FillMethod method;
  int origin;
  float amount;
  Vec2 inside, outside;  // local points (rect is 0..100 x 0..50) that are / are not covered
};

// A point is in a triangle when it is not on opposite sides of two edges. A point exactly on an
// edge gives a zero and counts as covered, so the sample points are kept clear of the fill's
// border.
bool Covers(const UIMesh& m, Vec2 p) {
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    const Vec2 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
               c = m.vertices[m.indices[i + 2]].position;
    auto cross = [](Vec2 o, Vec2 u, Vec2 v) { return (u.x - o.x) * (v.y - o.y) - (v.x - o.x) * (u.y - o.y); };
    const float d1 = cross(a, b, p), d2 = cross(b, c, p), d3 = cross(c, a, p);
    const bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
    if (!(neg && pos)) return true;
  }
  return false;
}

TEST_F(UIFixture, FillAmountCoversTheRightShareOfTheRectangle) {
  Canvas* c = MakeCanvas();
  Image* img = MakeBox(c->transform(), "bar", 0, 0, 100, 50);
  img->type = ImageType::Filled;
  // The inside and outside points tell the origins apart, which area alone cannot: 0.3 from origin
  // 0 covers x 0 to 30, from origin 1 x 70 to 100. In the last case the open tenth is the wedge
  // just right of the bottom centre.
  const FillCase cases[] = {
      {FillMethod::Horizontal, 0, 0.3f, {10, 25}, {50, 25}},
      {FillMethod::Horizontal, 1, 0.3f, {90, 25}, {50, 25}},
      {FillMethod::Vertical, 0, 0.5f, {50, 10}, {50, 40}},
      {FillMethod::Vertical, 1, 0.5f, {50, 40}, {50, 10}},
      // Radial from the top, clockwise: a quarter covers the upper-right.
      {FillMethod::Radial360, 2, 0.25f, {80, 45}, {20, 45}},
      {FillMethod::Radial360, 0, 0.5f, {10, 25}, {90, 25}},  // from the bottom, clockwise: the left half
      {FillMethod::Radial360, 0, 0.9f, {90, 10}, {55, 2}},
  };
  for (const FillCase& fc : cases) {
    img->fillMethod = fc.method;
    img->fillOrigin = fc.origin;
    img->SetFillAmount(fc.amount);
    UIMesh m;
    img->PopulateMesh(m);
    // The tolerance is 2 % of the whole rectangle, 100 square units: an amount of 0.3 must give
    // 1500 plus or minus 100.
    EXPECT_NEAR(Area(m), 5000.f * fc.amount, 5000.f * 0.02f) << static_cast<int>(fc.method) << "/" << fc.origin;
    EXPECT_TRUE(Covers(m, fc.inside)) << static_cast<int>(fc.method) << "/" << fc.origin;
    EXPECT_FALSE(Covers(m, fc.outside)) << static_cast<int>(fc.method) << "/" << fc.origin;
  }
  img->SetFillAmount(0);
  UIMesh none;
  img->PopulateMesh(none);
  EXPECT_TRUE(none.empty());
  log::SetConsoleEnabled(false);
  // The amount is 0 from the step above, so a refused NaN must leave exactly 0 behind.
  img->SetFillAmount(NAN);  // refused
  log::SetConsoleEnabled(true);
  EXPECT_EQ(img->fillAmount(), 0.f);
  img->SetFillAmount(7);
  EXPECT_EQ(img->fillAmount(), 1.f);
}

TEST_F(UIFixture, PreserveAspectAndWhatTheColourIsMultipliedBy) {
  Canvas* c = MakeCanvas();
  Image* img = MakeBox(c->transform(), "icon", 0, 0, 200, 100);
  img->sprite = Sprite::Whole(std::make_shared<Texture2D>(32, 32));  // square picture
  img->preserveAspect = true;
  const Rect r = img->drawRect();
  // A square picture in a 200 x 100 box is limited by the height to 100 x 100, and the spare 100
  // units are split into 50 on each side.
  EXPECT_NEAR(r.width, 100.f, 1e-3f);
  EXPECT_NEAR(r.x, 50.f, 1e-3f);  // centred

  img->color = Color(1, 0.5f, 1, 0.8f);
  auto* group = img->gameObject()->AddComponent<CanvasGroup>();
  group->SetAlpha(0.5f);
  auto mat = UIMaterial::CreateDefault();
  mat->SetFloat("_Alpha", 0.5f);
  img->SetMaterial(mat);
  const Color e = img->EffectiveColor();
  // Image alpha, group alpha and the material's _Alpha multiply: 0.8 * 0.5 * 0.5 = 0.2. Green
  // stays at the image's own 0.5, so group and material touch only the alpha here.
  EXPECT_NEAR(e.a, 0.8f * 0.5f * 0.5f, 1e-5f);
  EXPECT_NEAR(e.g, 0.5f, 1e-5f);
  // Tints from widgets fade in real time and multiply on top.
  img->CrossFadeColor(Color(0.5f, 0.5f, 0.5f, 1), 0.2f, true);
  w.Tick(0.1f);
  // Half of the 0.2 s fade has passed, so the tint is midway from 1 to 0.5.
  EXPECT_NEAR(img->tint().r, 0.75f, 1e-3f);
  w.Tick(0.2f);
  EXPECT_NEAR(img->EffectiveColor().r, 0.5f, 1e-5f);
  // Pixel regions count rows from the top of the picture.
  const Sprite s = Sprite::Region(img->sprite.texture, 0, 0, 16, 8);
  // The texture is 32 rows high and uv runs upwards, so the top 8 rows begin at (32 - 8) / 32 =
  // 0.75.
  EXPECT_NEAR(s.uv.y, 0.75f, 1e-6f);
  EXPECT_EQ(s.pixelSize(), Vec2(16, 8));
}

}  // namespace
}  // namespace ui_test
