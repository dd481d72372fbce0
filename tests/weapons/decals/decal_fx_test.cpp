// Which mark a surface gets, how a mark shows and resets, and the tracer's fade.
#include "engine/render/line_renderer.h"
#include "tests/support/weapons/fx_fixture.h"
#include "weapons/decals/ray_trail.h"

namespace weapons_fx_test {
namespace {

// The kinds of surface a shot can meet. EmptyEntry has a material the mapping knows but with no
// template behind it; the last one is terrain whose texture has no mark although its material
// does.
enum class Surface { Metal, DefaultMaterial, EmptyEntry, TerrainMapped, TerrainUnmappedButMetal };

struct SelectCase {
  const char* name;
  Surface surface;
  bool found;
};

class DecalSelection : public RangeTest, public ::testing::WithParamInterface<SelectCase> {};

TEST_P(DecalSelection, PicksByMaterialOrTerrainTexture) {
  const SelectCase& c = GetParam();
  PhysicMaterial wood;
  wood.bounciness = 0.1f;
  // Wood is known to the mapping but has nothing to pick from, so finding an entry is not yet
  // finding a mark.
  mapping->SetMaterialDecals(wood, PoolObjectStorage{});
  // Texture 1 is given the template; texture 2, used by the unmapped terrain, is left without one.
  mapping->SetTextureDecals(1, PoolObjectStorage{{Ref<PoolObject>(decalTemplate)}});

  GameObject* g = w.CreateGameObject("surface");
  Collider* col = nullptr;
  if (c.surface == Surface::TerrainMapped || c.surface == Surface::TerrainUnmappedButMetal) {
    g->SetTag("Terrain");
    auto* t = g->AddComponent<TerrainCollider>(2, 2, std::vector<float>{0, 0, 0, 0}, Vec2(10, 10));
    // A map of a single cell, so the point tested below reads this texture wherever it falls on
    // the terrain.
    t->SetTextureMap(1, 1, {static_cast<uint8_t>(c.surface == Surface::TerrainMapped ? 1 : 2)});
    // Both terrain cases carry the metal material. If the search fell back on it, the unmapped
    // terrain would get a mark and fail its case.
    t->SetMaterial(Metal());
    col = t;
  } else {
    auto* b = g->AddComponent<BoxCollider>(Vec3(1));
    if (c.surface == Surface::Metal) b->SetMaterial(Metal());
    if (c.surface == Surface::EmptyEntry) b->SetMaterial(wood);
    col = b;
  }
  PoolObject* picked = nullptr;
  EXPECT_EQ(Decal::TryGetDecal(picked, mapping.get(), col, Vec3(1, 0, 1)), c.found);
  EXPECT_EQ(picked, c.found ? decalTemplate : nullptr);
  // Spawning goes by the same choice: it must place a mark exactly where the search above found
  // one, and return null elsewhere.
  PoolObject* placed = Decal::Spawn(mapping.get(), col, Vec3(1, 0, 1), Vec3(0, 1, 0));
  EXPECT_EQ(placed != nullptr, c.found);
  if (placed) {
    // A mark's forward axis points out of the surface, along the normal handed in.
    EXPECT_NEAR(math::Distance(placed->transform()->forward(), Vec3(0, 1, 0)), 0.f, 1e-4f);
    EXPECT_EQ(placed->transform()->parent(), g->transform());
  }
  // Without a mapping there is no mark, even on the metal that has one otherwise.
  EXPECT_EQ(Decal::TryGetDecal(picked, nullptr, col, Vec3(0)), false);
}

// The lambda makes the case's name part of the test's name, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Weapons, DecalSelection,
                         ::testing::Values(SelectCase{"Metal", Surface::Metal, true},
                                           SelectCase{"DefaultMaterialIsNoSurface", Surface::DefaultMaterial, false},
                                           SelectCase{"EmptyTemplateArray", Surface::EmptyEntry, false},
                                           SelectCase{"TerrainTexture", Surface::TerrainMapped, true},
                                           SelectCase{"TerrainIgnoresItsMaterial", Surface::TerrainUnmappedButMetal,
                                                      false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A wall block is a unit cube stretched by its scale; a mark turned to face out of it
// must not shear into a sliver, yet it still rides on a mover that is not stretched.
TEST_F(RangeTest, MarkOnAStretchedWallKeepsItsShapeAndRidesOnAnUnstretchedParent) {
  // The wall hangs under an unscaled gate, which gives the mark an ancestor it can ride on without
  // being stretched.
  GameObject* gate = w.CreateGameObject("gate");
  GameObject* wall = w.CreateGameObject("wall", gate->transform());
  wall->transform()->SetLocalScale({20, 3, 0.3f});
  wall->transform()->SetLocalEulerAngles({0, 30, 0});
  auto* box = wall->AddComponent<BoxCollider>(Vec3(1));
  box->SetMaterial(Metal());
  // The outward direction of the wall's -z face, turned with the wall by its 30 degrees.
  const Vec3 normal = wall->transform()->TransformDirection(Vec3(0, 0, -1));
  PoolObject* placed = Decal::Spawn(mapping.get(), box, wall->transform()->position(), normal);
  ASSERT_NE(placed, nullptr);
  // The stretched wall is passed over and the mark goes to the next ancestor up.
  EXPECT_EQ(placed->transform()->parent(), gate->transform());
  const Vec3 s = placed->transform()->lossyScale();
  // Equal scale on all three axes is the sign that none of the wall's 20 by 3 by 0.3 has reached
  // the mark.
  EXPECT_NEAR(s.x, s.y, 1e-4f);
  EXPECT_NEAR(s.y, s.z, 1e-4f);
  EXPECT_NEAR(math::Distance(placed->transform()->forward(), glm::normalize(normal)), 0.f, 1e-4f);
  // Every ancestor stretched: the mark stays where it was laid, on nothing.
  gate->transform()->SetLocalScale({1, 2, 1});
  placed = Decal::Spawn(mapping.get(), box, wall->transform()->position(), normal);
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->transform()->parent(), nullptr);
}

// However its carrier is scaled or turned, a mark ends where it was shot, facing out of
// the surface, at its own size; shot again from the pool onto the same carrier it is
// laid the same way.
struct CarrierCase {
  const char* name;
  Vec3 scale;
  Vec3 euler;
};

TEST_F(RangeTest, MarkLandsAtItsPointAndSizeWhateverItsCarrier) {
  const CarrierCase cases[] = {
      {"plain", {1, 1, 1}, {0, 0, 0}},
      {"grown", {2, 2, 2}, {0, 45, 0}},
      {"shrunk and tipped", {0.5f, 0.5f, 0.5f}, {30, 0, 10}},
      {"mirrored", {-1, 1, 1}, {0, -60, 0}},
  };
  float x = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Carriers of earlier cases stay in the world, so each new one stands 10 further along.
    x += 10;
    GameObject* carrier = w.CreateGameObject("door");
    carrier->transform()->SetPosition({x, 1, 4});
    carrier->transform()->SetLocalScale(c.scale);
    carrier->transform()->SetLocalEulerAngles(c.euler);
    auto* box = carrier->AddComponent<BoxCollider>(Vec3(1));
    box->SetMaterial(Metal());
    const Vec3 normal = glm::normalize(carrier->transform()->TransformDirection(Vec3(0, 0, -1)));
    // A point on the -z face of the unit box, given in the carrier's own space; the carrier's
    // scale and turn carry it to the matching place in the world.
    const Vec3 point = carrier->transform()->TransformPoint(Vec3(0.1f, 0.2f, -0.5f));
    // The first mark is pushed back at the end of its round, so the second shot can take it from
    // the pool with whatever its first carrier left on it.
    for (int shot = 0; shot < 2; ++shot) {
      SCOPED_TRACE(shot);
      PoolObject* placed = Decal::Spawn(mapping.get(), box, point, normal);
      ASSERT_NE(placed, nullptr);
      Transform* t = placed->transform();
      EXPECT_EQ(t->parent(), carrier->transform());
      EXPECT_NEAR(math::Distance(t->position(), point), 0.f, 1e-4f);
      EXPECT_NEAR(math::Distance(t->forward(), normal), 0.f, 1e-4f);
      // Its own size, drawn when it woke (1.5..2 for this mark), whatever the carrier's.
      const Vec3 size = glm::abs(t->lossyScale());
      // The sizes are compared without their sign, because the mirrored carrier turns one axis
      // negative.
      EXPECT_NEAR(size.x, size.y, 1e-4f);
      EXPECT_NEAR(size.y, size.z, 1e-4f);
      // On the carrier grown to 2, a mark of size 1.8 has to hold a local scale of 0.9 to pass;
      // keeping 1.8 locally would show as 3.6.
      EXPECT_GE(size.x, 1.5f - 1e-4f);
      EXPECT_LE(size.x, 2.f + 1e-4f);
      placed->Push();
    }
  }
}

TEST_F(RangeTest, MarkGetsAnOffsetSizeAndResetsWhenPooled) {
  // The size varies from one waking to the next, so a single round could land in the range by
  // luck.
  for (int i = 0; i < 20; ++i) {
    auto* d = static_cast<DecalObject*>(pool->CreateOrPop(decalTemplate));
    ASSERT_NE(d, nullptr);
    // The size is drawn on waking, so a mark handed out inactive has to be switched on before it
    // is measured.
    if (!d->gameObject()->activeSelf()) d->gameObject()->SetActive(true);
    const Vec3 s = d->transform()->localScale();
    EXPECT_GE(s.x, 1.5f);
    EXPECT_LE(s.x, 2.f);
    EXPECT_FLOAT_EQ(s.x, s.y);
    EXPECT_FLOAT_EQ(s.x, s.z);
    d->Push();
    // Back to exactly 1 on the push. If the old size stayed and the next draw multiplied it, two
    // rounds could already reach 4.
    EXPECT_EQ(d->transform()->localScale(), Vec3(1));
  }
}

TEST_F(RangeTest, TracerFadesAndGoesBackToItsPool) {
  GameObject* g = w.CreateGameObject("tracer");
  // The template stays inactive, so it does not run as a tracer itself; only copies from the pool
  // are switched on.
  g->SetActive(false);
  g->AddComponent<LineRenderer>()->SetColors(Color::Yellow(), Color::Red());
  auto* templ = g->AddComponent<RayTrail>();
  // Adding the component is enough to give it an identifier of seven characters.
  EXPECT_EQ(templ->poolObjectID.size(), 7u);
  auto* trail = static_cast<RayTrail*>(pool->CreateOrPop(templ));
  ASSERT_NE(trail, nullptr);
  if (!trail->gameObject()->activeSelf()) trail->gameObject()->SetActive(true);
  // Start, direction, length and duration: the far end is the start plus 20 along +z, checked
  // below as the line's second point.
  trail->Visualize(Vec3(0), Vec3(0, 0, 1), 20.f, 0.5f, AnimationCurve::Linear(0, 0, 1, 1));
  auto* line = trail->GetComponent<LineRenderer>();
  ASSERT_EQ(line->positionCount(), 2);
  EXPECT_EQ(line->GetPosition(1), Vec3(0, 0, 20));
  // 0.4 s of the 0.5 s life: still out of the pool, but already partly transparent.
  Simulate(0.4f, 0.05f);
  EXPECT_FALSE(trail->IsPooled());
  EXPECT_LT(line->colorGradient.Evaluate(0.f).a, 1.f);
  // 0.7 s in all, past the end of the fade, so the tracer has pushed itself back.
  Simulate(0.3f, 0.05f);
  EXPECT_TRUE(trail->IsPooled());

  // Zero duration divides by nothing: gone on the next frame.
  auto* again = static_cast<RayTrail*>(pool->CreateOrPop(templ));
  // The same object must come back, so `line` still points at its renderer and the checks below
  // see what the first flight left behind.
  ASSERT_EQ(again, trail);
  // This overload takes the end point in place of a direction and a length.
  again->Visualize(Vec3(0), Vec3(1), 0.f, AnimationCurve::Linear(0, 0, 1, 1));
  EXPECT_EQ(line->colorGradient.Evaluate(0.f), Color::Yellow());  // colours restored
  Simulate(0.1f, 0.05f);
  EXPECT_TRUE(again->IsPooled());
}

}  // namespace
}  // namespace weapons_fx_test
