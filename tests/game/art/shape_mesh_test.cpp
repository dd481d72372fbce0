// The low-poly shapes the figures and guns are made of: every face is wound to face
// out (the renderer culls back faces, so a face wound the wrong way is a hole), sits
// where it was asked to, and samples only its own rectangle of the atlas; identical
// pieces come out as one shared mesh.
#include <gtest/gtest.h>

#include <functional>

#include "engine/base/mathx.h"
#include "engine/render/mesh.h"
#include "game/art/figure_style.h"
#include "game/art/shape_mesh.h"

using namespace engine;
using outpost::art::ShapeMesh;
using outpost::art::SlotShapes;
using outpost::art::UvRect;

namespace {

struct ShapeCase {
  const char* name;
  std::function<void(ShapeMesh&)> add;
  Vec3 centre, halfSize;  // where the shape must lie (its box, turned shapes included)
};
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

const ShapeCase kShapes[] = {
    {"Box", [](ShapeMesh& s) { s.Box({0.1f, 0.2f, 0.3f}, {0.2f, 0.4f, 0.6f}); }, {0.1f, 0.2f, 0.3f}, {0.1f, 0.2f, 0.3f}},
    {"TurnedBox", [](ShapeMesh& s) { s.Box({0, 0, 0}, {0.2f, 0.2f, 0.6f}, {90, 0, 0}); }, {0, 0, 0}, {0.1f, 0.3f, 0.1f}},
    {"Wedge", [](ShapeMesh& s) { s.Wedge({0, 1, 0}, {0.4f, 0.4f, 0.4f}, 0.5f, 0.3f); }, {0, 1, 0}, {0.2f, 0.2f, 0.2f}},
    {"WedgeUpsideDown", [](ShapeMesh& s) { s.Wedge({0, 0, 0}, {0.2f, 0.5f, 0.2f}, 0.3f, 0.3f, {180, 0, 0}); }, {0, 0, 0}, {0.1f, 0.25f, 0.1f}},
    {"Cylinder", [](ShapeMesh& s) { s.Cylinder({0, 0, 0.5f}, 0.05f, 0.4f, {90, 0, 0}, 8); }, {0, 0, 0.5f}, {0.05f, 0.05f, 0.2f}},
    {"Triangle prism", [](ShapeMesh& s) { s.Cylinder({0, 0, 0}, 0.1f, 0.1f, {0, 0, 0}, 3); }, {0, 0, 0}, {0.1f, 0.05f, 0.1f}},
    {"Ball", [](ShapeMesh& s) { s.Ball({0, 0.5f, 0}, {0.3f, 0.2f, 0.4f}, {0, 0, 0}, 8, 6); }, {0, 0.5f, 0}, {0.15f, 0.1f, 0.2f}},
    {"Dome", [](ShapeMesh& s) { s.Ball({0, 0, 0}, {0.3f, 0.3f, 0.3f}, {0, 0, 0}, 10, 8, true); }, {0, 0.075f, 0}, {0.15f, 0.075f, 0.15f}},
};

class Shapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(Shapes, FacesPointOutAndStayInPlaceAndInTheirRectangle) {
  const ShapeCase& c = GetParam();
  ShapeMesh s;
  s.uv = UvRect{{0.25f, 0.5f}, {0.5f, 0.75f}};
  c.add(s);
  auto mesh = s.Build("shape");
  ASSERT_NE(mesh, nullptr);
  const auto& v = mesh->vertices();
  const auto& n = mesh->normals();
  const auto& t = mesh->triangles();
  ASSERT_EQ(t.size() % 3, 0u);
  for (size_t i = 0; i < t.size(); i += 3) {
    const Vec3 a = v[t[i]], b = v[t[i + 1]], d = v[t[i + 2]];
    const Vec3 face = math::Cross(b - a, d - a);
    if (math::Magnitude(face) < 1e-9f) continue;  // a sliver at a pole
    EXPECT_GT(math::Dot(face, n[t[i]]), 0.f) << "triangle " << i / 3 << " is wound against its normal";
    EXPECT_GT(math::Dot(n[t[i]], (a + b + d) / 3.f - c.centre), -1e-4f) << "triangle " << i / 3 << " faces inwards";
  }
  for (size_t i = 0; i < v.size(); ++i) {
    ASSERT_TRUE(math::IsFinite(v[i]) && math::IsFinite(n[i]));
    const Vec3 off = v[i] - c.centre;
    EXPECT_LE(std::abs(off.x), c.halfSize.x + 1e-4f);
    EXPECT_LE(std::abs(off.y), c.halfSize.y + 1e-4f);
    EXPECT_LE(std::abs(off.z), c.halfSize.z + 1e-4f);
    const Vec2 uv = mesh->uv()[i];
    EXPECT_TRUE(uv.x >= 0.25f - 1e-5f && uv.x <= 0.5f + 1e-5f && uv.y >= 0.5f - 1e-5f && uv.y <= 0.75f + 1e-5f)
        << "texture coordinate " << uv.x << "," << uv.y << " outside the shape's rectangle";
  }
}

INSTANTIATE_TEST_SUITE_P(Table, Shapes, ::testing::ValuesIn(kShapes), [](const auto& i) {
  std::string s = i.param.name;
  for (char& ch : s)
    if (ch == ' ') ch = '_';
  return s;
});

// A box's front may show its own rectangle (a painted face): only the four corners of
// the +Z face take it, and they run left to right as seen from in front.
TEST(ShapeMesh, ABoxFrontTakesItsOwnRectangleTheRightWayRound) {
  ShapeMesh s;
  s.uv = UvRect{{0, 0}, {0.1f, 0.1f}};
  const UvRect face{{0.5f, 0.5f}, {1.f, 1.f}};
  s.Box({0, 0, 0}, {1, 1, 1}, Vec3(0.f), &face);
  auto mesh = s.Build("head");
  int onFace = 0;
  for (size_t i = 0; i < mesh->vertices().size(); ++i) {
    const Vec2 uv = mesh->uv()[i];
    if (uv.x < 0.5f) continue;
    ++onFace;
    const Vec3 p = mesh->vertices()[i];
    EXPECT_NEAR(p.z, 0.5f, 1e-5f) << "only the front samples the face";
    // Seen from in front (looking along -Z) the viewer's left is +X: u grows towards -X.
    EXPECT_NEAR(uv.x, p.x > 0 ? 0.5f : 1.f, 1e-5f);
    EXPECT_NEAR(uv.y, p.y < 0 ? 0.5f : 1.f, 1e-5f);
  }
  EXPECT_EQ(onFace, 4);
}

// Two pieces that come out the same, as a left and a right forearm, are one mesh (one
// batch); a piece that differs in one corner is not.
TEST(ShapeMesh, IdenticalPiecesShareOneMesh) {
  auto piece = [](float wide) {
    SlotShapes s;
    s.At(0, UvRect{}).Box({0, -0.1f, 0}, {wide, 0.2f, 0.1f});
    s.At(1, UvRect{}).Cylinder({0, -0.25f, 0}, 0.04f, 0.05f);
    return s.Build("piece");
  };
  const auto left = piece(0.1f), right = piece(0.1f), other = piece(0.11f);
  ASSERT_EQ(left.meshes.size(), 2u);
  EXPECT_EQ(left.meshes[0].second, right.meshes[0].second);
  EXPECT_EQ(left.meshes[1].second, right.meshes[1].second);
  EXPECT_NE(left.meshes[0].second, other.meshes[0].second);
  EXPECT_EQ(left.meshes[1].second, other.meshes[1].second) << "the unchanged slot is still shared";
}

// The atlas's rectangles lie inside the texture and never overlap, so no swatch bleeds
// into another's pixels.
TEST(FigureAtlas, SwatchesAreDisjointAndInside) {
  using outpost::art::FigureSwatch;
  std::vector<UvRect> rects;
  for (FigureSwatch sw : {FigureSwatch::Cloth, FigureSwatch::Panel, FigureSwatch::PanelDark, FigureSwatch::Plain,
                          FigureSwatch::Boot, FigureSwatch::Glove, FigureSwatch::Webbing, FigureSwatch::Lens})
    rects.push_back(outpost::art::FigureUv(sw));
  for (int f = 0; f < outpost::art::kFaceCount; ++f) {
    rects.push_back(outpost::art::FigureUv(FigureSwatch::Face, f));
    rects.push_back(outpost::art::FigureUv(FigureSwatch::Skin, f));
  }
  for (size_t i = 0; i < rects.size(); ++i) {
    EXPECT_TRUE(rects[i].min.x >= 0 && rects[i].min.y >= 0 && rects[i].max.x <= 1 && rects[i].max.y <= 1) << i;
    for (size_t j = i + 1; j < rects.size(); ++j) {
      const bool apart = rects[i].max.x <= rects[j].min.x || rects[j].max.x <= rects[i].min.x ||
                         rects[i].max.y <= rects[j].min.y || rects[j].max.y <= rects[i].min.y;
      EXPECT_TRUE(apart) << "swatches " << i << " and " << j << " overlap";
    }
  }
}

}  // namespace
