// Trails, decals, lines and billboards without a GPU.
#include <cmath>
#include <limits>

#include "engine/base/mathx.h"
#include "engine/render/billboard.h"
#include "engine/render/decal.h"
#include "engine/render/line_renderer.h"
#include "engine/render/trail_renderer.h"
#include "tests/support/render/render_test_support.h"
#include "tests/support/stepping.h"

using namespace engine;
using render_test::RenderFixture;

namespace {

// Moves its object by `step` every frame.
class Mover : public Component {
 public:
  // Added once per Update whatever the frame's length, so speed depends on the tick: with 0.1 s
  // frames a step of 1 is 10 units a second.
  Vec3 step{1, 0, 0};
  void Update() override { transform()->SetPosition(transform()->position() + step); }
};

class Trails : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    GameObject* go = world_.CreateGameObject("trail");
    mover = go->AddComponent<Mover>();
    trail = go->AddComponent<TrailRenderer>();
    // 0.35 s lies halfway between two multiples of the 0.1 s frame, so rounding in the summed time
    // cannot tip a point over the limit: an age of 0.3 stays and 0.4 goes.
    trail->time = 0.35f;
    trail->minVertexDistance = 0.1f;
  }
  // The fixed 0.1 s frame is what the expected ages and counts in these tests are worked out from.
  void Frames(int n) { testing_support::TickFrames(world_, n, 0.1f); }
  Mover* mover = nullptr;
  TrailRenderer* trail = nullptr;
};

TEST_F(Trails, PointsOlderThanTheTrailTimeAreDropped) {
  // With a step of 1 the object stands at x = 10 after ten frames, and the points still young
  // enough are those laid at x = 7, 8, 9 and 10.
  Frames(10);
  // Points are laid each 0.1 s; those 0.35 s old or more are gone: ages 0.3 .. 0.
  ASSERT_EQ(trail->positionCount(), 4);
  // Index 0 is the oldest point: laid in frame 7 at x = 7, it is three frames old, which gives 0.3
  // s.
  EXPECT_NEAR(trail->GetPointAge(0), 0.3f, 1e-4f);
  EXPECT_NEAR(trail->GetPointAge(3), 0.f, 1e-4f);
  EXPECT_NEAR(trail->GetPosition(0).x, 7.f, 1e-4f);
  EXPECT_NEAR(trail->GetPosition(3).x, 10.f, 1e-4f);
  for (int i = 1; i < trail->positionCount(); ++i)
    EXPECT_LT(trail->GetPointAge(i), trail->GetPointAge(i - 1)) << "oldest first";
}

TEST_F(Trails, StandingStillOrNotEmittingLetsTheTrailShrinkAway) {
  Frames(5);
  // A still object covers no distance, so no point is added and the old ones only age. The last
  // one, from frame 5, is 0.2 s old after two frames and 0.5 s after five, past the 0.35 s limit.
  mover->step = Vec3(0);
  Frames(2);
  EXPECT_GT(trail->positionCount(), 0);
  Frames(3);
  EXPECT_EQ(trail->positionCount(), 0);

  mover->step = Vec3(0.05f, 0, 0);  // below minVertexDistance per frame
  Frames(1);
  // The count is recorded rather than assumed, which leaves open whether an empty trail lays a
  // point on its first short move. Only the second frame's lack of a new point is tested.
  const int afterFirst = trail->positionCount();
  Frames(1);
  EXPECT_EQ(trail->positionCount(), afterFirst) << "a 5 cm move does not add a point";

  mover->step = Vec3(1, 0, 0);
  // The object moves a full unit per frame here, well over minVertexDistance, so only the emitting
  // flag can be what holds new points back.
  trail->emitting = false;
  Frames(5);
  EXPECT_EQ(trail->positionCount(), 0);
  trail->emitting = true;
  Frames(2);
  EXPECT_EQ(trail->positionCount(), 2);
  // No frame runs between Clear and the check, so the points must go at once and not by ageing.
  trail->Clear();
  EXPECT_EQ(trail->positionCount(), 0);
}

TEST_F(Trails, DrawsAsOneRibbonFacingTheCamera) {
  MakeCamera({5, 0, -20}, {5, 0, 0});
  Frames(3);
  const RenderStats& st = Render();
  EXPECT_EQ(st.drawCalls, 1);
  // Three laid points plus none for the head (it sits on the last point): two quads.
  EXPECT_EQ(st.triangles, 4);
}

class Decals : public RenderFixture {
 protected:
  // The tests call this again for each step and rely on getting the same system back, with its
  // decals still in it.
  DecalSystem* decals() { return world_.GetOrAddSystem<DecalSystem>(); }
  // The x position doubles as the decal's label: tests read it back from Live() to tell which
  // decals survived.
  static Decal At(float x, std::shared_ptr<Material> m = nullptr) {
    Decal d;
    d.position = Vec3(x, 0, 0);
    d.size = Vec2(0.5f, 0.5f);
    d.material = std::move(m);
    return d;
  }
};

TEST_F(Decals, RingKeepsTheNewestUpToCapacity) {
  decals()->SetCapacity(4);
  // Six decals go into four places, so those at x = 0 and 1 are pushed out and entry i of Live()
  // has x = i + 2. Spawn must still return a valid, non-negative result when the ring is full.
  for (int i = 0; i < 6; ++i) EXPECT_GE(decals()->Spawn(At(float(i))), 0);
  EXPECT_EQ(decals()->count(), 4);
  const auto live = decals()->Live();
  ASSERT_EQ(live.size(), 4u);
  for (size_t i = 0; i < live.size(); ++i) EXPECT_FLOAT_EQ(live[i]->position.x, float(i + 2)) << "oldest first";
}

TEST_F(Decals, RefusesBadInputAndNormalisesTheNormal) {
  log::SetConsoleEnabled(false);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  Decal bad = At(0);
  // NaN makes every ordered comparison false, so it can slip through a plain range test. One bad
  // component is enough for the decal to be refused with -1.
  bad.position.y = nan;
  EXPECT_EQ(decals()->Spawn(bad), -1);
  Decal flat = At(0);
  // One zero side leaves no area to draw, even though the other side is 1.
  flat.size = Vec2(0, 1);
  EXPECT_EQ(decals()->Spawn(flat), -1);
  EXPECT_EQ(decals()->count(), 0);
  Decal noNormal = At(0);
  // A zero vector has no direction, and dividing it by its length would give NaN. Such a decal is
  // accepted and gets the up axis instead.
  noNormal.normal = Vec3(0);
  ASSERT_GE(decals()->Spawn(noNormal), 0);
  EXPECT_EQ(decals()->Live()[0]->normal, axis::Up);
  Decal slanted = At(0);
  // This normal has length 5, so it should be stored as (0, 0.6, 0.8). It is entry 1 of Live(),
  // since the decal without a normal came first.
  slanted.normal = Vec3(0, 3, 4);
  decals()->Spawn(slanted);
  EXPECT_NEAR(math::Magnitude(decals()->Live()[1]->normal), 1.f, 1e-5f);
}

TEST_F(Decals, ExpireAfterTheirLifetimeAndWithTheirScene) {
  Decal brief = At(0);
  brief.lifetime = 0.5f;
  decals()->Spawn(brief);
  decals()->Spawn(At(1));
  // Six ticks make 0.6 s, one tick past the brief decal's 0.5 s. The decal at x = 1 keeps the
  // default lifetime and moves up to entry 0.
  for (int i = 0; i < 6; ++i) world_.Tick(0.1f);
  ASSERT_EQ(decals()->count(), 1);
  EXPECT_FLOAT_EQ(decals()->Live()[0]->position.x, 1.f);

  World::RegisterScene("RenderTestEmpty", SceneStage([] {}));
  world_.LoadScene("RenderTestEmpty");
  world_.Tick(0.1f);
  EXPECT_EQ(decals()->count(), 0) << "decals go with the scene they were made in";
}

TEST_F(Decals, DrawInOneBatchPerMaterial) {
  MakeCamera({0, 5, -5}, {0, 0, 0});
  auto a = Material::Create(Color(0.1f, 0.1f, 0.1f, 0.8f));
  a->SetBlendMode(BlendMode::AlphaBlend);
  auto b = Material::Create();
  b->SetBlendMode(BlendMode::AlphaBlend);
  b->SetMainTexture(Texture2D::SoftDot());
  // The materials alternate b, a, b, a, b, so joining only neighbours in spawn order would take
  // five draws. Two draws need grouping by material, and five decals of two triangles each make
  // ten.
  for (int i = 0; i < 5; ++i) decals()->Spawn(At(float(i) * 0.2f - 0.5f, i % 2 ? a : b));
  const RenderStats& st = Render();
  EXPECT_EQ(st.drawCalls, 2);
  EXPECT_EQ(st.triangles, 10);
}

TEST_F(RenderFixture, LineRendererPositionsAndBounds) {
  auto* line = world_.CreateGameObject("line")->AddComponent<LineRenderer>();
  line->SetPositionCount(3);
  line->SetPosition(0, Vec3(0, 0, 0));
  line->SetPosition(1, Vec3(2, 0, 0));
  line->SetPosition(2, Vec3(2, 3, 0));
  line->SetPosition(3, Vec3(9, 9, 9));  // out of range: ignored
  line->SetPosition(1, Vec3(std::numeric_limits<float>::infinity(), 0, 0));  // ignored
  EXPECT_EQ(line->positionCount(), 3);
  EXPECT_EQ(line->GetPosition(1), Vec3(2, 0, 0));
  EXPECT_EQ(line->GetPosition(7), Vec3(0));
  // The points span x = 0 to 2, and half the width, 0.1, is added at both ends, hence 2.2.
  line->startWidth = line->endWidth = 0.2f;
  Bounds b = line->bounds();
  EXPECT_TRUE(b.Contains(Vec3(2, 3, 0)));
  EXPECT_NEAR(b.size().x, 2.2f, 1e-5f);

  // The stored points stay as they are but now count from the object's transform: (2, 3, 0) with
  // the object at x = 10 lands at (12, 3, 0).
  line->useWorldSpace = false;
  line->transform()->SetPosition(Vec3(10, 0, 0));
  EXPECT_TRUE(line->bounds().Contains(Vec3(12, 3, 0)));

  MakeCamera({11, 1, -10}, {11, 1, 0});
  const RenderStats& st = Render();
  EXPECT_EQ(st.drawCalls, 1);
  EXPECT_EQ(st.triangles, 4);  // two segments, a quad each
}

TEST_F(RenderFixture, BillboardIsOneQuadAndCastsNoShadow) {
  auto* bb = world_.CreateGameObject("bb")->AddComponent<Billboard>();
  EXPECT_FALSE(bb->castShadows());
  MakeCamera();
  const RenderStats& st = Render();
  EXPECT_EQ(st.drawCalls, 1);
  EXPECT_EQ(st.triangles, 2);
  EXPECT_TRUE(bb->isVisible());
}

}  // namespace
