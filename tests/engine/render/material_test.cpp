// Materials shared and per renderer; mesh data checks; texture loading failures.
#include <cmath>
#include <limits>
#include <utility>

#include "engine/base/mathx.h"
#include "engine/render/mesh.h"
#include "engine/render/model.h"
#include "engine/render/texture.h"
#include "tests/support/render/render_test_support.h"

using namespace engine;
using render_test::RenderFixture;

namespace {

// Once material() is called the renderer holds a private copy, and SetSharedMaterial is what drops
// it again. Until then both cubes point at the same object, so an edit to it shows on each.
TEST_F(RenderFixture, InstanceMaterialIsACopyOwnedByOneRenderer) {
  auto shared = Material::Create(Color(0.2f, 0.4f, 0.6f), "Crate");
  auto* a = CreatePrimitive(PrimitiveType::Cube, shared)->GetComponent<MeshRenderer>();
  auto* b = CreatePrimitive(PrimitiveType::Cube, shared)->GetComponent<MeshRenderer>();
  EXPECT_EQ(a->sharedMaterial(), shared);
  EXPECT_FALSE(a->hasInstanceMaterial());

  // The first call clones the shared material and puts the clone on this renderer. Calling it just
  // to read a property would therefore also split the renderer from the others.
  const auto mine = a->material();
  EXPECT_NE(mine, shared);
  EXPECT_NE(mine->id(), shared->id());
  EXPECT_EQ(a->material(), mine) << "later calls return the same copy";
  EXPECT_EQ(a->sharedMaterial(), mine) << "the copy is now what this renderer draws with";
  mine->SetColor(Color::Red());
  EXPECT_EQ(shared->color(), Color(0.2f, 0.4f, 0.6f)) << "the shared one is untouched";
  // b has not called material(), so it still points at the original.
  EXPECT_EQ(b->sharedMaterial(), shared);

  // Changing the shared material reaches every renderer still sharing it.
  shared->SetColor(Color::Green());
  // b follows the shared object to green, while a keeps the red set on its own copy.
  EXPECT_EQ(b->sharedMaterial()->color(), Color::Green());
  EXPECT_EQ(a->material()->color(), Color::Red());

  // Assigning a shared material discards the private copy, so the red set through it is not
  // carried over and the next material() call clones again.
  a->SetSharedMaterial(shared);
  EXPECT_FALSE(a->hasInstanceMaterial());
  EXPECT_NE(a->material(), shared) << "asking again makes a fresh copy";
}

// A renderer created without a material draws with the default one, which other objects share.
// material() has to copy that default first, or the yellow set here would show on all of them.
TEST_F(RenderFixture, InstanceOfNoMaterialLeavesTheDefaultAlone) {
  auto* r = CreatePrimitive(PrimitiveType::Sphere)->GetComponent<MeshRenderer>();
  // Held by value, because a reference would follow any change to the default and the comparison
  // below would prove nothing.
  const Color before = Material::Default()->color();
  r->material()->SetColor(Color::Yellow());
  EXPECT_EQ(Material::Default()->color(), before);
}

TEST_F(RenderFixture, CloneKeepsSettingsUnderANewIdentityAndBadValuesAreRefused) {
  log::SetConsoleEnabled(false);
  // The alpha of 0.5 makes the colour comparisons cover the fourth channel as well.
  auto m = Material::Create(Color(1, 0, 0, 0.5f));
  m->SetBlendMode(BlendMode::AlphaBlend);
  m->SetMainTexture(Texture2D::White());
  m->SetEmission(Color(0.1f, 0.2f, 0.3f));
  auto c = m->Clone();
  EXPECT_NE(c->id(), m->id());
  EXPECT_EQ(c->color(), m->color());
  EXPECT_EQ(c->blendMode(), BlendMode::AlphaBlend);
  EXPECT_EQ(c->mainTexture(), m->mainTexture());
  EXPECT_EQ(c->emission(), m->emission());
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // One NaN channel rejects the whole colour: the old value survives complete, alpha included,
  // rather than being patched channel by channel.
  m->SetColor(Color(nan, 0, 0));
  EXPECT_EQ(m->color(), Color(1, 0, 0, 0.5f));
  // A finite value out of range is clamped instead of refused, so 7 becomes 1.
  m->SetAlphaCutoff(7.f);
  EXPECT_FLOAT_EQ(m->alphaCutoff(), 1.f);

  // Roughness: clamped into [0, 1], NaN refused; the normal map travels with a clone.
  m->SetNormalMap(Texture2D::White());
  m->SetRoughness(0.3f);
  EXPECT_EQ(m->Clone()->normalMap(), m->normalMap());
  EXPECT_FLOAT_EQ(m->Clone()->roughness(), 0.3f);
  // -2 clamps to 0 and 5 to 1, while NaN and infinity are both refused and leave the 0.3 set just
  // before.
  for (const auto& [set, want] : {std::pair{nan, 0.3f}, std::pair{-2.f, 0.f}, std::pair{5.f, 1.f},
                                  std::pair{std::numeric_limits<float>::infinity(), 1.f}}) {
    // Starting again from 0.3 separates a refused value from one left by the previous row: after 5
    // the roughness is 1, which would look like infinity having been clamped.
    m->SetRoughness(0.3f);
    m->SetRoughness(set);
    EXPECT_FLOAT_EQ(m->roughness(), std::isfinite(set) ? want : 0.3f) << set;
  }
  EXPECT_FLOAT_EQ(Material::Create()->roughness(), 1.f) << "matte unless asked";
}

// Materials that differ only in their normal map or roughness need their own draw
// (shader state), like materials with different textures; equal ones still share one.
TEST_F(RenderFixture, NormalMapAndRoughnessSplitBatches) {
  MakeCamera({0, 2, -8}, {0, 0, 0});
  auto bumpy = std::make_shared<Texture2D>(4, 4, "bumps");
  auto plain = Material::Create(Color(0.5f, 0.5f, 0.5f));
  auto mapped = plain->Clone();
  mapped->SetNormalMap(bumpy);
  // Cloned from plain, not from mapped, so it differs from plain by roughness alone.
  auto shiny = plain->Clone();
  shiny->SetRoughness(0.2f);
  auto mappedToo = mapped->Clone();  // same settings as `mapped`: batched with it
  // The increment runs before each use, so the cubes stand at x = -1.5, 0, 1.5 and 3.
  float x = -3;
  for (const auto& m : {plain, mapped, shiny, mappedToo})
    CreatePrimitive(PrimitiveType::Cube, m)->transform()->SetPosition(Vec3(x += 1.5f, 0, 0));
  // Four cubes with one mesh give three draws: plain, shiny, and one for mapped and mappedToo
  // together. Each clone has its own id, so grouping must compare settings; grouping by identity
  // would give four. The matching pair is also not adjacent in creation order.
  EXPECT_EQ(Render().batches, 3);
}

TEST(MeshData, VertexColoursRefuseNonFiniteChannels) {
  auto m = Mesh::Create("baked");
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Here bad channels are replaced one at a time by 1 and good ones are kept, unlike
  // Material::SetColor, which rejects the whole colour. So (0.5, NaN, 0.25, 1) becomes (0.5, 1,
  // 0.25, 1).
  m->SetColors({Color(0.5f, nan, 0.25f, 1), Color(std::numeric_limits<float>::infinity(), 0, 0, nan)});
  ASSERT_EQ(m->colors().size(), 2u);
  EXPECT_EQ(m->colors()[0], Color(0.5f, 1, 0.25f, 1));
  EXPECT_EQ(m->colors()[1], Color(1, 0, 0, 1));
  const uint64_t before = m->version();
  // Emptying the list counts as a change too, so the version must rise even though no colours are
  // left.
  m->SetColors({});
  EXPECT_GT(m->version(), before) << "a change reaches the GPU copy";
  // The list was just emptied, so it is filled again to give Clear something to remove.
  m->SetColors({Color::White()});
  m->Clear();
  EXPECT_TRUE(m->colors().empty());
}

// Every built-in shape: its size, and triangles wound so their face normal agrees with
// the vertex normals (a wrong winding would be culled as a back face).
struct ShapeCase {
  PrimitiveType type;
  const char* name;
  // Full extent along each axis, not half; flat shapes have 0 on the axis they lack.
  Vec3 size;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ShapeCase. Without it a failure would print the parameter as raw bytes.
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

const ShapeCase kShapes[] = {
    {PrimitiveType::Cube, "Cube", {1, 1, 1}},         {PrimitiveType::Sphere, "Sphere", {1, 1, 1}},
    {PrimitiveType::Capsule, "Capsule", {1, 2, 1}},   {PrimitiveType::Cylinder, "Cylinder", {1, 2, 1}},
    {PrimitiveType::Plane, "Plane", {10, 0, 10}},     {PrimitiveType::Quad, "Quad", {1, 1, 0}},
};

class Shapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(Shapes, SizeAndWinding) {
  const auto mesh = Mesh::Primitive(GetParam().type);
  ASSERT_TRUE(mesh);
  // Pointer equality: two requests for one shape give the same mesh object, so editing it through
  // one user would change it for the others.
  EXPECT_EQ(mesh, Mesh::Primitive(GetParam().type)) << "built once and shared";
  const Vec3 size = mesh->bounds().size();
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(size[i], GetParam().size[i], 1e-4f);
  EXPECT_NEAR(math::Magnitude(mesh->bounds().center), 0.f, 1e-4f);
  // These are fatal checks because the loop below indexes the normals with vertex indices, and a
  // shorter array would be read past its end.
  ASSERT_EQ(mesh->normals().size(), mesh->vertices().size());
  ASSERT_EQ(mesh->uv().size(), mesh->vertices().size());
  const auto& p = mesh->vertices();
  const auto& n = mesh->normals();
  const auto& t = mesh->triangles();
  ASSERT_GT(t.size(), 0u);
  int degenerate = 0;
  for (size_t i = 0; i + 2 < t.size(); i += 3) {
    // The cross product of two edges points to the side the winding faces, and its length is twice
    // the triangle's area.
    const Vec3 face = math::Cross(p[t[i + 1]] - p[t[i]], p[t[i + 2]] - p[t[i]]);
    // A triangle with no area has no facing. Its dot product would be about 0 and fail the test
    // below, so it is counted and skipped.
    if (math::Magnitude(face) < 1e-9f) {
      ++degenerate;  // the poles of round shapes
      continue;
    }
    // The sign alone matters, so neither vector is normalised. Summing the three corner normals
    // gives the general direction of a smooth surface across the triangle.
    EXPECT_GT(math::Dot(face, n[t[i]] + n[t[i + 1]] + n[t[i + 2]]), 0.f) << "triangle " << i / 3;
  }
  // Keeps a mesh from passing because most of its triangles were skipped. The division is
  // integral, so a mesh of fewer than four triangles may have no degenerate ones.
  EXPECT_LE(degenerate, mesh->triangleCount() / 4);
  if (GetParam().type == PrimitiveType::Quad) {
    EXPECT_EQ(n[0], Vec3(0, 0, -1)) << "faces a camera looking along +Z";
  }
}

// The names become part of the test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(All, Shapes, ::testing::ValuesIn(kShapes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MeshData, RefusesIndicesPastTheVerticesAndRaggedTriangles) {
  log::SetConsoleEnabled(false);
  auto m = Mesh::Create("tri");
  m->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  // Three vertices allow indices 0 to 2, so 3 is one past the end.
  EXPECT_FALSE(m->SetTriangles({0, 1, 3}));
  EXPECT_FALSE(m->SetTriangles({0, 1}));
  // A refused call leaves the list as it was, here empty, rather than keeping the part that was
  // valid.
  EXPECT_EQ(m->triangleCount(), 0);
  const uint64_t v = m->version();
  EXPECT_TRUE(m->SetTriangles({0, 1, 2}));
  EXPECT_GT(m->version(), v) << "the GPU copy must be refreshed";
  m->RecalculateNormals();
  // Edges (1,0,0) and (0,1,0) have the cross product (0,0,1), so this corner order faces +Z.
  EXPECT_NEAR(m->normals()[0].z, 1.f, 1e-5f);
  // A NaN coordinate must not spread into the bounds.
  m->SetVertices({{std::numeric_limits<float>::quiet_NaN(), 0, 0}, {1, 0, 0}, {0, 1, 0}});
  EXPECT_TRUE(math::IsFinite(m->bounds().center));
  log::SetConsoleEnabled(true);
}

TEST(TextureData, MissingOrCorruptImagesGiveNull) {
  log::SetConsoleEnabled(false);
  EXPECT_EQ(Texture2D::Load("/nonexistent/definitely/not-here.png"), nullptr);
  // The first four bytes match a PNG signature and the rest do not, so a plausible start is not
  // enough to get a texture back.
  const uint8_t junk[] = {0x89, 'P', 'N', 'G', 1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(Texture2D::LoadFromMemory(junk, sizeof junk), nullptr);
  EXPECT_EQ(Texture2D::LoadFromMemory(nullptr, 0), nullptr);
  log::SetConsoleEnabled(true);
}

TEST(TextureData, PngDecodesWithTheBottomRowFirst) {
  // 1 x 2 RGBA image: top row opaque red, bottom row half-transparent blue.
  const uint8_t png[] = {
      0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
      0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x99, 0x81, 0xb6, 0x27, 0x00,
      0x00, 0x00, 0x10, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0x00, 0x44, 0x0c, 0xff,
      0x1b, 0x00, 0x11, 0x79, 0x03, 0x7e, 0xda, 0x0f, 0x18, 0xc8, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e,
      0x44, 0xae, 0x42, 0x60, 0x82};
  auto t = Texture2D::LoadFromMemory(png, sizeof png, "two-rows");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->width(), 1);
  EXPECT_EQ(t->height(), 2);
  // PNG stores its top row first and the loader flips it, so y = 0 reads the blue row and y = 1
  // the red one.
  const Color bottom = t->GetPixel(0, 0), top = t->GetPixel(0, 1);
  EXPECT_FLOAT_EQ(bottom.b, 1.f);
  // The stored alpha byte is 128, which gives about 0.502 rather than exactly 0.5.
  EXPECT_NEAR(bottom.a, 128 / 255.f, 1e-6f);
  EXPECT_FLOAT_EQ(top.r, 1.f);
  EXPECT_FLOAT_EQ(top.b, 0.f);
}

TEST(TextureData, PixelsAndBounds) {
  Texture2D t(2, 2);
  t.SetPixel(1, 0, Color(1, 0, 0, 1));
  t.SetPixel(5, 5, Color::Black());  // outside: ignored
  EXPECT_EQ(t.GetPixel(1, 0), Color(1, 0, 0, 1));
  // A new texture starts out white, and the write outside it has not wrapped round or been clamped
  // onto another pixel.
  EXPECT_EQ(t.GetPixel(0, 0), Color::White());
  // Reading outside gives transparent instead of the nearest edge pixel, which would be the white
  // one at (0, 0).
  EXPECT_EQ(t.GetPixel(-1, 0), Color::Clear());
  // Sizes of zero or less are raised to 1, so a render texture has at least one pixel.
  RenderTexture rt(0, -5);
  EXPECT_EQ(rt.width(), 1);
  EXPECT_EQ(rt.height(), 1);
  const uint64_t v = rt.version();
  rt.Resize(64, 32);
  EXPECT_GT(rt.version(), v);
}

// One triangle in a glTF with an embedded buffer: positions, normals, uint16 indices.
TEST_F(RenderFixture, GltfTriangleLoadsIntoLeftHandedAxes) {
  if (!Model::Available()) GTEST_SKIP() << "built without tinygltf";
  // Corners (1,0,0) (0,1,0) (0,0,1), counter-clockwise about the normal (1,1,1) as
  // glTF's right-handed files wind their front faces.
  const char* json = R"({
    "asset": {"version": "2.0"},
    "scene": 0, "scenes": [{"nodes": [0]}],
    "nodes": [{"name": "Tri", "mesh": 0, "translation": [2, 0, 0]}],
    "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "NORMAL": 1}, "indices": 2}]}],
    "buffers": [{"byteLength": 80,
      "uri": "data:application/octet-stream;base64,AACAPwAAAAAAAAAAAAAAAAAAgD8AAAAAAAAAAAAAAAAAAIA/Os0TPzrNEz86zRM/Os0TPzrNEz86zRM/Os0TPzrNEz86zRM/AAABAAIAAAA="}],
    "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36},
                    {"buffer": 0, "byteOffset": 36, "byteLength": 36},
                    {"buffer": 0, "byteOffset": 72, "byteLength": 6}],
    "accessors": [
      {"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0,0,0], "max": [1,1,1]},
      {"bufferView": 1, "componentType": 5126, "count": 3, "type": "VEC3"},
      {"bufferView": 2, "componentType": 5123, "count": 3, "type": "SCALAR"}]
  })";
  auto model = Model::LoadFromText(json);
  ASSERT_TRUE(model);
  EXPECT_EQ(model->triangleCount(), 1);
  ASSERT_EQ(model->nodes().size(), 1u);
  const auto& node = model->nodes()[0];
  // The node's translation is mirrored in x along with the vertices: 2 becomes -2. Mirroring just
  // one of them would put the mesh in the wrong place.
  EXPECT_EQ(node.position, Vec3(-2, 0, 0)) << "glTF +X is the engine's -X";
  ASSERT_EQ(node.parts.size(), 1u);
  const auto& mesh = *node.parts[0].mesh;
  EXPECT_EQ(mesh.vertices()[0], Vec3(-1, 0, 0));
  EXPECT_LT(mesh.normals()[0].x, 0.f);
  // Mirroring reverses the winding; the loader turns it back, so the corner order
  // still agrees with the file's normals and the face is not culled.
  const auto& p = mesh.vertices();
  const auto& t = mesh.triangles();
  // The mirrored corners are (-1,0,0), (0,1,0) and (0,0,1). Taken in file order their cross
  // product is (1,-1,-1), which points against the mirrored normal. With two indices swapped it is
  // (-1,1,1), and the dot product becomes positive.
  const Vec3 face = math::Cross(p[t[1]] - p[t[0]], p[t[2]] - p[t[0]]);
  EXPECT_GT(math::Dot(face, mesh.normals()[0]), 0.f);
  GameObject* root = model->Instantiate();
  ASSERT_TRUE(root);
  // The file's node hangs under a separate root, so one scene node gives one child and the
  // renderer is searched for below the root.
  EXPECT_EQ(root->transform()->childCount(), 1);
  EXPECT_NE(root->GetComponentInChildren<MeshRenderer>(), nullptr);

  log::SetConsoleEnabled(false);
  EXPECT_EQ(Model::LoadFromText("{ not json"), nullptr);
  EXPECT_EQ(Model::Load("/nonexistent/model.gltf"), nullptr);
}

}  // namespace
