// Baked ambient occlusion and the merged meshes of fixed boxes: where the darkening
// falls (the foot of a wall, an inside corner, the ground between crates), what does
// not darken (open ground, a thin panel on a wall, a box's own faces), and the baked
// mesh itself (outward faces, coordinates in metres, one mesh a material).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/base/mathx.h"
#include "engine/platform/quality_settings.h"
#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/art/ambient_occlusion.h"
#include "game/art/materials.h"
#include "game/art/static_boxes.h"
#include "tests/support/log_capture.h"

using namespace outpost::art;
using engine::Vec3;

namespace {

OccluderBox Box(Vec3 min, Vec3 max) {
  OccluderBox b;
  b.center = (min + max) * 0.5f;
  b.half = (max - min) * 0.5f;
  return b;
}

// A wall along x at z in [0, 0.6], 3.5 m tall, and one along z at x in [0, 0.6]:
// an inside corner at the origin's side of both.
const std::vector<OccluderBox> kCorner = {Box({0, 0, 0}, {20, 3.5f, 0.6f}), Box({0, 0, 0}, {0.6f, 3.5f, 20})};

TEST(AmbientOcclusion, DarkensWhereTheSkyIsHidden) {
  struct Case {
    const char* name;
    Vec3 p, n;
    float atMost, atLeast;
  };
  const OcclusionSettings s;
  const float floor = 1.f - s.darkest;
  const Case cases[] = {
      {"open ground", {10, 0, 10}, {0, 1, 0}, 1.f, 1.f},
      {"ground at the foot of a wall", {10, 0, 0.7f}, {0, 1, 0}, 0.85f, floor},
      {"wall face at the ground", {10, 0.05f, 0.6f}, {0, 0, 1}, 0.85f, floor},
      {"wall face high up", {10, 3.3f, 0.6f}, {0, 0, 1}, 1.f, 0.97f},
      {"top of a wall", {10, 3.5f, 0.3f}, {0, 1, 0}, 1.f, 1.f},
      {"ground in the inside corner", {0.7f, 0, 0.7f}, {0, 1, 0}, 0.7f, floor},
  };
  for (const Case& c : cases) {
    const float a = AmbientAccess(c.p, c.n, kCorner, -1, s);
    EXPECT_LE(a, c.atMost + 1e-5f) << c.name;
    EXPECT_GE(a, c.atLeast - 1e-5f) << c.name;
  }
  // The corner is darker than the foot of one wall, which is darker than 2 m out.
  const float corner = AmbientAccess({0.7f, 0, 0.7f}, {0, 1, 0}, kCorner, -1, s);
  const float foot = AmbientAccess({10, 0, 0.7f}, {0, 1, 0}, kCorner, -1, s);
  const float out = AmbientAccess({10, 0, 2.6f}, {0, 1, 0}, kCorner, -1, s);
  EXPECT_LT(corner, foot);
  EXPECT_LT(foot, out);
}

TEST(AmbientOcclusion, ThinPanelsOwnBoxAndBadInputDoNotDarken) {
  const std::vector<OccluderBox> wallWithDoor = {Box({0, 0, 0}, {10, 3, 0.6f}), Box({4, 0, 0.6f}, {5.3f, 2.2f, 0.66f})};
  // Beside a door panel 6 cm proud of the wall: nearly open.
  EXPECT_GT(AmbientAccess({3.6f, 1.5f, 0.6f}, {0, 0, 1}, wallWithDoor, 0, OcclusionSettings{.ground = false}), 0.97f);
  // A point on the wall's own face, with the wall skipped: open.
  EXPECT_FLOAT_EQ(AmbientAccess({8, 2, 0.6f}, {0, 0, 1}, wallWithDoor, 0, OcclusionSettings{.ground = false}), 1.f);
  // Buried in another box: as dark as it gets.
  EXPECT_NEAR(AmbientAccess({4.5f, 1, 0.63f}, {0, 0, 1}, wallWithDoor, 0), 1.f - OcclusionSettings{}.darkest, 0.01f);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FLOAT_EQ(AmbientAccess({nan, 0, 0}, {0, 1, 0}, kCorner, -1), 1.f);
  EXPECT_FLOAT_EQ(AmbientAccess({1, 0, 1}, {0, 0, 0}, kCorner, -1), 1.f);
  OcclusionSettings bad;
  bad.radius = nan;
  bad.darkest = nan;
  const float a = AmbientAccess({10, 0, 0.7f}, {0, 1, 0}, kCorner, -1, bad);
  EXPECT_TRUE(std::isfinite(a));
  EXPECT_LT(a, 1.f);
}

class Baker : public ::testing::Test {
 protected:
  engine::GameObject* Place(const char* name, Vec3 pos, Vec3 size, float yaw = 0) {
    engine::GameObject* g = world_.CreateGameObject(name);
    g->transform()->SetPosition(pos + Vec3(0, size.y * 0.5f, 0));
    g->transform()->SetEulerAngles({0, yaw, 0});
    g->transform()->SetLocalScale(size);
    return g;
  }
  static float Shade(const engine::Mesh& m, Vec3 near, Vec3 normal) {
    float best = 1e9f, shade = -1;
    for (size_t i = 0; i < m.vertices().size(); ++i) {
      if (engine::math::Dot(m.normals()[i], normal) < 0.99f) continue;
      const float d = engine::math::Distance(m.vertices()[i], near);
      if (d < best) {
        best = d;
        shade = m.colors()[i].r;
      }
    }
    return shade;
  }
  engine::World world_;
};

TEST_F(Baker, OneMeshAMaterialDarkenedWhereBoxesMeet) {
  StaticBoxBaker baker;
  baker.Add(Place("ground", {0, -0.25f, 0}, {20, 0.25f, 20}), MaterialNamed("road"), false);
  baker.Add(Place("wall", {0, 0, 3}, {12, 3, 0.6f}), MaterialNamed("concrete"));
  baker.Add(Place("crate", {-2, 0, 1.5f}, {1.2f, 1.2f, 1.2f}, 20), MaterialNamed("crate"));
  baker.Add(Place("crate", {2, 0, 1.5f}, {1.2f, 1.2f, 1.2f}), MaterialNamed("crate"));
  const auto baked = baker.BakeMeshes();
  ASSERT_EQ(baked.size(), 3u);  // road, concrete, crate: first met first
  EXPECT_EQ(baked[0].material->name(), "road");
  EXPECT_EQ(baked[2].material->name(), "crate");
  const engine::Mesh& ground = *baked[0].mesh;
  ASSERT_EQ(ground.colors().size(), ground.vertices().size());
  // The ground at the wall's foot and between the crates is darker than open ground.
  const float foot = Shade(ground, {5, 0, 2.7f}, {0, 1, 0});
  const float open = Shade(ground, {5, 0, -6}, {0, 1, 0});
  EXPECT_LT(foot, open - 0.05f);
  EXPECT_FLOAT_EQ(open, 1.f);
  EXPECT_LT(Shade(ground, {2, 0, 0.8f}, {0, 1, 0}), open - 0.03f);
  // The wall is darker low than high.
  EXPECT_LT(Shade(*baked[1].mesh, {-5, 0, 2.7f}, {0, 0, -1}), Shade(*baked[1].mesh, {-5, 3, 2.7f}, {0, 0, -1}));
  for (const auto& b : baked) {
    const engine::Mesh& m = *b.mesh;
    ASSERT_GT(m.triangleCount(), 0);
    // Every triangle faces out, the way its vertex normals point.
    for (size_t t = 0; t + 2 < m.triangles().size(); t += 3) {
      const uint32_t i0 = m.triangles()[t], i1 = m.triangles()[t + 1], i2 = m.triangles()[t + 2];
      const Vec3 f = engine::math::Cross(m.vertices()[i1] - m.vertices()[i0], m.vertices()[i2] - m.vertices()[i0]);
      ASSERT_GT(engine::math::Dot(f, m.normals()[i0]), 0.f) << b.material->name();
    }
  }
  // Coordinates in metres: the wall's 12 m face spans 12 in u, its 3 m side 3 in v.
  float maxU = 0, maxV = 0;
  for (const auto& uv : baked[1].mesh->uv()) {
    maxU = std::max(maxU, uv.x);
    maxV = std::max(maxV, uv.y);
  }
  EXPECT_NEAR(maxU, 12.f, 1e-3f);
  EXPECT_NEAR(maxV, 3.f, 1e-3f);
}

TEST_F(Baker, CellsFollowTheSizeUpToTheCap) {
  struct Case {
    Vec3 size;
    float cell;
    int cap;
    int wantVertices;
  };
  const Case cases[] = {
      {{1, 1, 1}, 1.f, 64, 6 * 4},                         // a metre cube: one cell a face
      // Cut along x on the long sides and the top (5 x 2 vertices each), the ends and
      // the underside whole (4 each).
      {{4, 1, 1}, 1.f, 64, 3 * 10 + 3 * 4},
      {{300, 1, 1}, 1.f, 8, 0},                            // capped: counted below
  };
  for (const Case& c : cases) {
    StaticBoxBaker baker;
    baker.Add(Place("box", {0, 0, 0}, c.size), MaterialNamed("concrete"));
    BakeSettings s;
    s.cellMetres = c.cell;
    s.maxCells = c.cap;
    const auto baked = baker.BakeMeshes(s);
    ASSERT_EQ(baked.size(), 1u);
    if (c.wantVertices) {
      EXPECT_EQ(baked[0].mesh->vertexCount(), c.wantVertices) << c.size.x;
    } else {
      EXPECT_LE(baked[0].mesh->vertexCount(), 6 * (c.cap + 1) * 2) << c.size.x;
    }
  }
}

TEST_F(Baker, BakePutsOneRendererAMaterialUnderTheParent) {
  engine::GameObject* root = world_.CreateGameObject("Map");
  StaticBoxBaker baker;
  baker.Add(Place("a", {0, 0, 0}, {1, 1, 1}), MaterialNamed("concrete"));
  baker.Add(Place("b", {3, 0, 0}, {1, 1, 1}), MaterialNamed("concrete"));
  baker.Add(Place("c", {6, 0, 0}, {1, 1, 1}), nullptr);  // drawn with the default material
  baker.Bake(root->transform());
  EXPECT_EQ(baker.size(), 0u);
  const auto renderers = root->GetComponentsInChildren<engine::MeshRenderer>();
  ASSERT_EQ(renderers.size(), 2u);
  EXPECT_EQ(renderers[0]->sharedMaterial(), MaterialNamed("concrete"));
  EXPECT_EQ(renderers[1]->sharedMaterial(), engine::Material::Default());
}

TEST(MapMaterials, EveryDefinitionIsTexturedNormalMappedAndTiledInMetres) {
  for (const MaterialDefinition& d : MaterialDefinitions()) {
    auto m = MaterialNamed(d.name);
    ASSERT_TRUE(m) << d.name;
    EXPECT_EQ(m->name(), d.name);
    EXPECT_TRUE(m->mainTexture()) << d.name;
    EXPECT_TRUE(m->normalMap()) << d.name;
    EXPECT_NEAR(m->textureScale().x, 1.f / d.tileMetres, 1e-5f) << d.name;
    EXPECT_FLOAT_EQ(m->roughness(), d.roughness) << d.name;
    EXPECT_EQ(m, MaterialNamed(d.name)) << d.name << ": shared, not made again";
  }
  EXPECT_EQ(MaterialNamed("no such material"), nullptr);
  testing_support::WarningCapture warnings;
  EXPECT_EQ(MapMaterial("no such material"), engine::Material::Default());
  EXPECT_EQ(MapMaterial("no such material"), engine::Material::Default());
  EXPECT_EQ(warnings.count(), 1u);
}

}  // namespace

namespace {

// Far-apart boxes of one material land in meshes of their own chunks, so the renderer
// can cull them apart; near ones share a mesh.
TEST_F(Baker, BoxesMergeWithinAChunkOfTheGround) {
  StaticBoxBaker baker;
  baker.Add(Place("a", {0, 0, 0}, {1, 1, 1}), MaterialNamed("crate"));
  baker.Add(Place("b", {5, 0, -5}, {1, 1, 1}), MaterialNamed("crate"));
  baker.Add(Place("c", {60, 0, 0}, {1, 1, 1}), MaterialNamed("crate"));
  baker.Add(Place("d", {0, 0, -60}, {1, 1, 1}), MaterialNamed("crate"));
  BakeSettings s;
  s.chunkMetres = 24;
  const auto baked = baker.BakeMeshes(s);
  ASSERT_EQ(baked.size(), 3u);
  EXPECT_EQ(baked[0].mesh->vertexCount(), 2 * baked[1].mesh->vertexCount()) << "a and b together";
  EXPECT_LT(baked[1].mesh->bounds().min().x, 60.f + 1e-3f);
  EXPECT_GT(baked[1].mesh->bounds().min().x, 59.f);
}

}  // namespace

namespace {

// The set for the cheapest shading: every material in one mesh a chunk, the colour in
// the vertices (material colour times occlusion), in coarser cells; and the switch
// that shows one set or the other as the quality changes.
TEST_F(Baker, TheFlatSetCarriesTheColoursAndTheSwitchFollowsTheQuality) {
  StaticBoxBaker baker;
  baker.Add(Place("ground", {0, -0.25f, 0}, {20, 0.25f, 20}), MaterialNamed("road"), false);
  baker.Add(Place("wall", {0, 0, 3}, {12, 3, 0.6f}), MaterialNamed("concrete"));
  const auto flat = baker.BakeFlatMeshes();
  ASSERT_EQ(flat.size(), 1u);
  EXPECT_EQ(flat[0].material, VertexColourMaterial());
  const auto textured = baker.BakeMeshes();
  size_t texturedVertices = 0;
  for (const auto& b : textured) texturedVertices += size_t(b.mesh->vertexCount());
  EXPECT_LT(size_t(flat[0].mesh->vertexCount()), texturedVertices);
  // Open ground keeps the road's own colour; the foot of the wall is darker.
  const engine::Color road = MaterialNamed("road")->color();
  const engine::Mesh& m = *flat[0].mesh;
  float open = 0;
  for (size_t i = 0; i < m.vertices().size(); ++i)
    if (m.normals()[i].y > 0.9f && m.vertices()[i].z < -8) open = std::max(open, m.colors()[i].g);
  EXPECT_NEAR(open, road.g, 1e-3f);

  engine::GameObject* root = world_.CreateGameObject("Map");
  engine::QualitySettings::SetFastShading(false);
  baker.Bake(root->transform());
  engine::GameObject* full = world_.Find("Map/baked boxes/baked");
  engine::GameObject* cheap = world_.Find("Map/baked boxes/baked flat");
  ASSERT_TRUE(full);
  EXPECT_EQ(cheap, nullptr) << "hidden while shading in full";
  world_.Tick(1 / 60.f);
  engine::QualitySettings::SetFastShading(true);
  world_.Tick(1 / 60.f);
  EXPECT_FALSE(full->activeSelf());
  ASSERT_NE(world_.Find("Map/baked boxes/baked flat"), nullptr);
  engine::QualitySettings::SetFastShading(false);
  world_.Tick(1 / 60.f);
  EXPECT_TRUE(full->activeSelf());
  EXPECT_EQ(world_.Find("Map/baked boxes/baked flat"), nullptr);
}

}  // namespace
