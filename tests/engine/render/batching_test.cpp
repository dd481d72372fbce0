// Grouping into instanced batches and the draw calls that result, counted through the
// null device (the same counts the GL device submits).
#include <vector>

#include "engine/render/light.h"
#include "tests/support/render/render_test_support.h"

using namespace engine;
using render_test::RenderFixture;

namespace {

// Each call makes a separate texture object, and materials with different textures cannot share a
// batch.
std::shared_ptr<Texture2D> Tex(int i) {
  auto t = std::make_shared<Texture2D>(2, 2, "t" + std::to_string(i));
  return t;
}

// One row of the batching table. The expected number of batches is meshes times textures; colours
// do not enter into it.
struct BatchCase {
  const char* name;
  int objects;
  int meshes;      // distinct shapes used round-robin
  int textures;    // distinct render states (a texture each) used round-robin
  int colours;     // distinct colours on top (colour-only differences share a batch)
  int expectedBatches;
};

// gtest finds this by argument-dependent lookup and prints the case name instead of the raw bytes
// of the struct.
void PrintTo(const BatchCase& c, std::ostream* os) { *os << c.name; }

class Batching : public RenderFixture, public ::testing::WithParamInterface<BatchCase> {};

// Spreads the objects over every combination of shape, texture and colour, then expects one batch
// and one draw for each shape and texture pair.
TEST_P(Batching, ObjectsGroupByMeshAndMaterialState) {
  const BatchCase& c = GetParam();
  MakeCamera({0, 20, -60}, {0, 0, 0});
  std::vector<std::shared_ptr<Texture2D>> textures;
  for (int i = 0; i < c.textures; ++i) textures.push_back(Tex(i));
  // Holds three shapes, so the meshes column of the table must not exceed 3.
  const PrimitiveType shapes[] = {PrimitiveType::Cube, PrimitiveType::Sphere, PrimitiveType::Cylinder};
  // Laid out texture by texture with the colours inside, so the material for texture t and colour
  // k sits at t * colours + k.
  std::vector<std::shared_ptr<Material>> materials;
  for (int t = 0; t < c.textures; ++t)
    for (int k = 0; k < c.colours; ++k) {
      auto m = Material::Create(Color(0.1f * float(k), 0.5f, 0.5f));
      m->SetMainTexture(textures[size_t(t)]);
      materials.push_back(m);
    }
  for (int i = 0; i < c.objects; ++i) {
    // Texture changes fastest, then colour, then shape. With 12 textures, 3 colours and 3 meshes,
    // object 50 gets t = 2, k = 4 % 3 = 1, material 7 and shape (50 / 36) % 3 = 1, the sphere. A
    // row needs at least meshes * textures * colours objects to reach every combination, here 108.
    const int t = i % c.textures, k = (i / c.textures) % c.colours;
    GameObject* go = CreatePrimitive(shapes[(i / (c.textures * c.colours)) % c.meshes],
                                     materials[size_t(t * c.colours + k)]);
    // Rows of 20 objects, 2 units apart: object 45 stands at x = -10, z = 4. The grid has to stay
    // inside the camera's view, because culled objects would lower the counts below.
    go->transform()->SetPosition(Vec3(float(i % 20) * 2.f - 20.f, 0, float(i / 20) * 2.f));
  }
  const RenderStats& st = Render();
  EXPECT_EQ(st.batches, c.expectedBatches);
  EXPECT_EQ(st.drawCalls, c.expectedBatches) << "no sky, no sun: one draw per batch";
  EXPECT_EQ(st.instances, c.objects);
  EXPECT_EQ(st.visibleRenderers, c.objects);
}

// For example, 2 shapes times 3 textures gives 6 batches, and the 2 colours add none.
const BatchCase kBatching[] = {
    {"OneMaterial", 50, 1, 1, 1, 1},
    {"FiveMaterialsByTexture", 100, 1, 5, 1, 5},
    {"ColourOnlyDifferencesShareABatch", 60, 1, 1, 6, 1},
    {"TwoShapesTimesThreeTextures", 120, 2, 3, 2, 6},
    {"LevelOfThreeHundredObjects", 300, 3, 12, 3, 36},
};

// The case name becomes part of the test name, so it must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Table, Batching, ::testing::ValuesIn(kBatching),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderFixture, PerInstanceMaterialsStillBatchWhenOnlyColourDiffers) {
  MakeCamera();
  auto shared = Material::Create();
  for (int i = 0; i < 10; ++i) {
    auto* r = CreatePrimitive(PrimitiveType::Cube, shared)->GetComponent<MeshRenderer>();
    // Red runs from 0 to 0.9 over the ten cubes, and differing colours alone must not split the
    // batch.
    r->material()->SetColor(Color(0.1f * float(i), 0, 0));  // a hit flash on each
  }
  EXPECT_EQ(Render().batches, 1);
}

// Blended surfaces must be drawn from far to near, as blending in another order gives another
// picture. So batching may join neighbours in that order but not reorder them.
TEST_F(RenderFixture, TransparentDrawsKeepFarToNearOrder) {
  MakeCamera({0, 0, -10}, {0, 0, 0});
  auto glassA = Material::Create(Color(1, 1, 1, 0.5f));
  glassA->SetBlendMode(BlendMode::AlphaBlend);
  auto glassB = Material::Create(Color(1, 1, 1, 0.5f));
  glassB->SetBlendMode(BlendMode::AlphaBlend);
  // The texture gives this material a render state of its own, so it cannot join the batches of
  // the other one.
  glassB->SetMainTexture(Tex(0));
  // Far to near: A, A, B, A. Only the two neighbouring A's may share a draw.
  const float z[] = {9, 8, 7, 6};
  const std::shared_ptr<Material> m[] = {glassA, glassA, glassB, glassA};
  for (int i = 0; i < 4; ++i) CreatePrimitive(PrimitiveType::Cube, m[i])->transform()->SetPosition(Vec3(0, 0, z[i]));
  const RenderStats& st = Render();
  // Two A's, then B, then the last A. Grouping purely by material would give 2 and draw the
  // nearest A before B.
  EXPECT_EQ(st.batches, 3);
  EXPECT_EQ(st.instances, 4);
}

TEST_F(RenderFixture, ShadowPassDrawsOneCallPerCasterShapeAndCascade) {
  MakeCamera({0, 5, -10}, {0, 0, 0});
  GameObject* sunGo = world_.CreateGameObject("sun");
  sunGo->transform()->SetEulerAngles(Vec3(50, 30, 0));
  auto* sun = sunGo->AddComponent<Light>();
  for (int i = 0; i < 8; ++i) CreatePrimitive(PrimitiveType::Cube)->transform()->SetPosition(Vec3(i - 4.f, 0.5f, 0));
  for (int i = 0; i < 3; ++i) CreatePrimitive(PrimitiveType::Sphere)->transform()->SetPosition(Vec3(i - 1.f, 2.f, 2));
  GameObject* floor = CreatePrimitive(PrimitiveType::Plane);
  // Takes the plane out of the shadow pass, leaving two caster shapes; it is still drawn for the
  // camera.
  floor->GetComponent<MeshRenderer>()->SetCastShadows(false);

  // Hard shadows use one cascade, the filtered qualities two; the casters sit where
  // both cascades reach. Cubes and spheres cast, the floor does not.
  QualitySettings::SetShadows(ShadowQuality::Low);
  // Two shapes times one cascade: the eight cubes share one call and the three spheres another.
  EXPECT_EQ(Render().shadowDrawCalls, 2);
  QualitySettings::SetShadows(ShadowQuality::Medium);
  const RenderStats& withShadows = Render();
  EXPECT_EQ(withShadows.shadowDrawCalls, 4);
  // Four shadow calls (two shapes times two cascades) plus one colour draw each for cubes, spheres
  // and the floor.
  EXPECT_EQ(withShadows.drawCalls, 4 + 3);

  struct Case {
    const char* why;
    std::function<void()> change;
    std::function<void()> undo;
  };
  // Each entry switches shadows off in a different way and then restores the state that gives 4
  // calls, so the next entry starts from the same point.
  const Case offCases[] = {
      {"quality off", [] { QualitySettings::SetShadows(ShadowQuality::Off); },
       [] { QualitySettings::SetShadows(ShadowQuality::Medium); }},
      {"light without shadows", [&] { sun->SetShadows(LightShadows::None); }, [&] { sun->SetShadows(LightShadows::Soft); }},
      {"zero shadow distance", [] { QualitySettings::SetShadowDistance(0); }, [] { QualitySettings::SetShadowDistance(40); }},
      {"light disabled", [&] { sun->SetEnabled(false); }, [&] { sun->SetEnabled(true); }},
      {"caster flag off", [&] { for (auto* r : world_.FindObjectsOfType<MeshRenderer>()) r->SetCastShadows(false); },
       [&] { for (auto* r : world_.FindObjectsOfType<MeshRenderer>()) r->SetCastShadows(r->gameObject() != floor); }},
  };
  for (const Case& c : offCases) {
    c.change();
    EXPECT_EQ(Render().shadowDrawCalls, 0) << c.why;
    c.undo();
    // Confirms that the undo worked; without it, a leftover change could make the following cases
    // read 0 for the wrong reason.
    EXPECT_EQ(Render().shadowDrawCalls, 4) << c.why;
  }
}

// A shadows-only renderer (the player's own head and arms) throws its shadow but is
// never drawn for the camera, and is not counted as seen.
TEST_F(RenderFixture, ShadowsOnlyRenderersCastButAreNotDrawn) {
  MakeCamera({0, 5, -10}, {0, 0, 0});
  GameObject* sunGo = world_.CreateGameObject("sun");
  sunGo->transform()->SetEulerAngles(Vec3(50, 30, 0));
  sunGo->AddComponent<Light>();
  // One cascade at this quality, so the number of shadow calls equals the number of caster shapes.
  QualitySettings::SetShadows(ShadowQuality::Low);
  auto* seen = CreatePrimitive(PrimitiveType::Cube)->GetComponent<MeshRenderer>();
  auto* ghost = CreatePrimitive(PrimitiveType::Sphere)->GetComponent<MeshRenderer>();
  ghost->transform()->SetPosition(Vec3(2, 1, 0));
  ghost->SetShadowsOnly(true);
  const RenderStats& st = Render();
  EXPECT_EQ(st.batches, 1) << "only the cube in the colour pass";
  EXPECT_EQ(st.shadowDrawCalls, 2) << "cube and sphere both cast";
  EXPECT_TRUE(seen->isVisible());
  EXPECT_FALSE(ghost->isVisible());
  ghost->SetCastShadows(false);
  // Only the cube is left as a caster.
  EXPECT_EQ(Render().shadowDrawCalls, 1) << "shadows only, but casting none: nothing at all";
}

TEST_F(RenderFixture, SkyAddsOneDrawAndStatsResetEachFrame) {
  Camera* cam = MakeCamera();
  CreatePrimitive(PrimitiveType::Cube);
  EXPECT_EQ(Render().drawCalls, 1);
  cam->SetClearFlags(CameraClearFlags::Skybox);
  EXPECT_EQ(Render().drawCalls, 2);
  // Copied as a number before the next render, to compare with the frame count afterwards.
  const uint64_t frame = RenderStats::Last().frame;
  cam->SetEnabled(false);
  const RenderStats& st = Render();
  EXPECT_EQ(st.drawCalls, 0);
  EXPECT_EQ(st.cameras, 0);
  // A frame without an enabled camera draws nothing but still counts as a frame.
  EXPECT_EQ(st.frame, frame + 1);
}

}  // namespace
