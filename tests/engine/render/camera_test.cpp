/*
 * Checks how a camera maps between world, viewport and screen, and which cameras and objects take
 * part in a frame. The parameterised tests build a camera from a table of poses, lenses, viewports
 * and targets, send points through the conversions and back, and repeat this after each of a
 * series of changes to show that no outdated matrix is used. The fixture tests after them cover
 * exact edge positions, degenerate input, the choice of the main camera, render order and culling.
 */
#include <cmath>
#include <limits>

#include "engine/base/mathx.h"
#include "engine/scene/layers.h"
#include "tests/support/render/render_test_support.h"

using namespace engine;
using render_test::RenderFixture;

namespace {

// Removes the part of the offset that runs along the ray and measures what is left. This needs a
// direction of unit length. It measures to the infinite line, so a point behind the origin can
// also come out near 0.
float DistanceToRay(const Ray& r, Vec3 p) {
  const Vec3 d = p - r.origin;
  return math::Magnitude(d - r.direction * math::Dot(d, r.direction));
}

// A camera pose, lens, viewport and target; each projection test runs once for every row of the
// table.
struct CameraSetup {
  const char* name;
  Vec3 position;
  Vec3 euler;
  float fov;
  bool ortho;
  ScreenRect rect;
  int targetW, targetH;  // 0: the screen
};

void PrintTo(const CameraSetup& c, std::ostream* os) { *os << c.name; }

const CameraSetup kSetups[] = {
    {"PerspectiveAtOrigin", {0, 0, 0}, {0, 0, 0}, 60, false, {0, 0, 1, 1}, 0, 0},
    {"TurnedAndMoved", {3, 2, -5}, {15, -40, 0}, 75, false, {0, 0, 1, 1}, 0, 0},
    {"RolledNarrowLens", {-1, 4, 2}, {30, 120, 20}, 20, false, {0, 0, 1, 1}, 0, 0},
    {"Orthographic", {0, 10, 0}, {90, 0, 0}, 60, true, {0, 0, 1, 1}, 0, 0},
    {"RightHalfViewport", {0, 1, -3}, {5, 10, 0}, 60, false, {0.5f, 0, 0.5f, 1}, 0, 0},
    {"InsetViewport", {0, 1, -3}, {0, 0, 0}, 50, false, {0.1f, 0.2f, 0.3f, 0.4f}, 0, 0},
    {"RenderTextureTarget", {2, 1, 0}, {0, 90, 0}, 40, false, {0, 0, 1, 1}, 512, 256},
};

class CameraProjection : public RenderFixture, public ::testing::WithParamInterface<CameraSetup> {
 protected:
  Camera* Build() {
    const CameraSetup& s = GetParam();
    GameObject* go = world_.CreateGameObject("cam");
    go->transform()->SetPosition(s.position);
    go->transform()->SetEulerAngles(s.euler);
    auto* cam = go->AddComponent<Camera>();
    cam->SetFieldOfView(s.fov);
    cam->SetOrthographic(s.ortho);
    // Set for perspective cameras too, where it first matters once a test switches them to
    // orthographic.
    cam->SetOrthographicSize(4);
    cam->SetRect(s.rect);
    // A width of 0 leaves the camera on the screen; otherwise pixel sizes and aspect follow the
    // texture.
    if (s.targetW) cam->SetTargetTexture(std::make_shared<RenderTexture>(s.targetW, s.targetH));
    return cam;
  }
};

// Points spread over the view (viewport x, y and distance) survive the trip to the
// screen and back, and the screen ray through each passes through the point.
TEST_P(CameraProjection, ScreenRoundTripAndRays) {
  Camera* cam = Build();
  for (float vx : {0.05f, 0.5f, 0.93f})
    for (float vy : {0.1f, 0.5f, 0.97f})
      for (float dist : {0.5f, 7.f, 120.f}) {
        // The third component is the distance in front of the camera, not a depth between 0 and 1.
        const Vec3 world = cam->ViewportToWorldPoint(Vec3(vx, vy, dist));
        const Vec3 screen = cam->WorldToScreenPoint(world);
        const Vec3 vp = cam->WorldToViewportPoint(world);
        EXPECT_NEAR(vp.x, vx, 1e-3f);
        EXPECT_NEAR(vp.y, vy, 1e-3f);
        // The tolerance grows with distance as float error does: 0.0005 at 0.5 units and 0.12 at
        // 120.
        EXPECT_NEAR(screen.z, dist, 1e-3f * dist);
        const Vec3 back = cam->ScreenToWorldPoint(screen);
        // The fixed 1e-4 keeps the bound from becoming too tight for the nearest points.
        EXPECT_LT(math::Distance(back, world), 1e-3f * dist + 1e-4f) << vx << "," << vy << "," << dist;
        const Ray ray = cam->ScreenPointToRay(Vec2(screen));
        EXPECT_NEAR(math::Magnitude(ray.direction), 1.f, 1e-5f);
        EXPECT_LT(DistanceToRay(ray, world), 2e-3f * dist + 1e-4f);
        // Needed next to the distance check, which a ray pointing the opposite way would also
        // pass.
        EXPECT_GT(math::Dot(world - ray.origin, ray.direction), 0.f) << "the point is in front of the ray";
      }
}

TEST_P(CameraProjection, ViewportCentreIsAlongForward) {
  Camera* cam = Build();
  const CameraSetup& s = GetParam();
  // A point straight ahead must land in the middle of the camera's own viewport, whatever the
  // pose, lens or target.
  const Vec3 ahead = cam->transform()->position() + cam->transform()->forward() * 10.f;
  const Vec3 screen = cam->WorldToScreenPoint(ahead);
  const ScreenRect px = cam->pixelRect();
  EXPECT_NEAR(screen.x, px.x + px.width / 2, 1e-2f);
  EXPECT_NEAR(screen.y, px.y + px.height / 2, 1e-2f);
  // The screen measures 1280 by 720 here. For the right half viewport that gives a width of 640, a
  // centre at x = 960 and an aspect of 640 / 720.
  const float W = s.targetW ? float(s.targetW) : 1280.f, H = s.targetH ? float(s.targetH) : 720.f;
  EXPECT_FLOAT_EQ(px.width, s.rect.width * W);
  EXPECT_FLOAT_EQ(px.height, s.rect.height * H);
  EXPECT_FLOAT_EQ(cam->aspect(), (s.rect.width * W) / (s.rect.height * H));
}

// The matrices are kept between calls; whatever they are made of changing, the next
// answer follows at once (and the inverse stays the inverse).
struct CameraChange {
  const char* name;
  // A plain function pointer is enough because the lambdas capture nothing; camera and rig are
  // passed in.
  void (*apply)(Camera* cam, Transform* rig);
};

TEST_P(CameraProjection, KeptMatricesFollowEveryChange) {
  Camera* cam = Build();
  GameObject* rig = world_.CreateGameObject("rig");
  // Under a parent, the camera can move without its own transform being touched, which the
  // "carried by its rig" entry relies on.
  cam->transform()->SetParent(rig->transform(), true);
  // The changes are not undone, so each adds to the ones before. The orthographic size is changed
  // ahead of the projection kind, so a perspective camera shows its effect only once it is
  // switched.
  const CameraChange changes[] = {
      {"nothing", [](Camera*, Transform*) {}},
      {"moved", [](Camera* c, Transform*) { c->transform()->Translate({0.5f, -0.2f, 1.f}); }},
      {"turned", [](Camera* c, Transform*) { c->transform()->Rotate({0, 25, 5}); }},
      {"carried by its rig", [](Camera*, Transform* r) { r->SetPositionAndRotation({4, 0, 1}, math::Euler({0, 70, 0})); }},
      {"zoomed", [](Camera* c, Transform*) { c->SetFieldOfView(c->fieldOfView() * 0.5f); }},
      {"near", [](Camera* c, Transform*) { c->SetNearClipPlane(0.05f); }},
      {"far", [](Camera* c, Transform*) { c->SetFarClipPlane(300.f); }},
      {"ortho size", [](Camera* c, Transform*) { c->SetOrthographicSize(9.f); }},
      {"projection kind", [](Camera* c, Transform*) { c->SetOrthographic(!c->orthographic()); }},
      {"viewport", [](Camera* c, Transform*) { c->SetRect({0, 0, 0.4f, 1}); }},
      {"target size", [](Camera* c, Transform*) { c->SetTargetTexture(std::make_shared<RenderTexture>(300, 600)); }},
  };
  for (const auto& ch : changes) {
    SCOPED_TRACE(ch.name);
    (void)cam->viewProjectionMatrix();  // asked once before the change
    ch.apply(cam, rig->transform());
    for (float dist : {1.f, 40.f}) {
      const Vec3 world = cam->ViewportToWorldPoint(Vec3(0.3f, 0.8f, dist));
      const Vec3 vp = cam->WorldToViewportPoint(world);
      EXPECT_NEAR(vp.x, 0.3f, 1e-3f);
      EXPECT_NEAR(vp.y, 0.8f, 1e-3f);
      EXPECT_NEAR(vp.z, dist, 1e-3f * dist);
      const Vec4 clip = cam->viewProjectionMatrix() * Vec4(world, 1.f);
      // Takes the clip position back to world space; the result is homogeneous and has to be
      // divided by w.
      const Vec4 back = cam->inverseViewProjectionMatrix() * clip;
      // Fatal, because the next line divides by this w.
      ASSERT_GT(std::abs(back.w), 1e-6f);
      EXPECT_LT(math::Distance(Vec3(back) / back.w, world), 1e-3f * dist);
    }
    // Compared exactly: the kept product must equal the one formed from the current projection and
    // view matrices, so a stale factor in either shows up.
    EXPECT_EQ(cam->viewProjectionMatrix(), cam->projectionMatrix() * cam->worldToCameraMatrix());
  }
}

INSTANTIATE_TEST_SUITE_P(Setups, CameraProjection, ::testing::ValuesIn(kSetups),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderFixture, TopOfTheVerticalFieldOfViewIsTheTopOfTheScreen) {
  Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 1});
  cam->SetFieldOfView(90.f);
  // 45 degrees up at distance 5 is the top edge; 45 degrees right is beyond the side
  // by the aspect ratio.
  const Vec3 top = cam->WorldToScreenPoint(Vec3(0, 5, 5));
  EXPECT_NEAR(top.y, 720.f, 1e-2f);
  EXPECT_NEAR(top.x, 640.f, 1e-2f);
  // With a 90 degree field of view, 5 units at distance 5 span half the screen height, 360 pixels.
  // Pixels are square, so 5 units to the right land at 640 + 360 = 1000.
  const Vec3 right = cam->WorldToScreenPoint(Vec3(5, 0, 5));
  EXPECT_NEAR(right.x, 640.f + 360.f, 1e-2f);
}

TEST_F(RenderFixture, DegenerateInputsStayFinite) {
  Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 1});
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // On the camera plane: no NaN, just far off the screen.
  EXPECT_TRUE(math::IsFinite(cam->WorldToScreenPoint(Vec3(1, 0, 0))));
  // A NaN coordinate must not spread into the resulting world point.
  EXPECT_TRUE(math::IsFinite(cam->ViewportToWorldPoint(Vec3(nan, 0, 1))));
  cam->SetFieldOfView(nan);
  // NaN is not taken over; the field of view reads 60. Too large a value is limited instead, so
  // 500 becomes 179.
  EXPECT_FLOAT_EQ(cam->fieldOfView(), 60.f);
  cam->SetFieldOfView(500.f);
  EXPECT_FLOAT_EQ(cam->fieldOfView(), 179.f);
  cam->SetNearClipPlane(50.f);
  // Asks for a far plane in front of the near plane at 50; the camera has to keep far beyond near
  // whatever was requested.
  cam->SetFarClipPlane(10.f);
  EXPECT_GT(cam->farClipPlane(), cam->nearClipPlane());
  // An empty viewport: aspect falls back to 1 and conversions stay finite.
  cam->SetRect(ScreenRect(0.5f, 0.5f, 0, 0));
  EXPECT_FLOAT_EQ(cam->aspect(), 1.f);
  EXPECT_TRUE(math::IsFinite(cam->ScreenToViewportPoint(Vec3(10, 10, 1))));
  EXPECT_TRUE(math::IsFinite(cam->ScreenPointToRay(Vec2(10, 10)).direction));
}

TEST_F(RenderFixture, MainIsTheFirstEnabledCameraTaggedMainCamera) {
  EXPECT_EQ(Camera::main(), nullptr);
  // Created first but with another tag, so it must be passed over despite its place in the order.
  Camera* other = MakeCamera({0, 0, 0}, {0, 0, 1}, "Untagged");
  Camera* first = MakeCamera();
  Camera* second = MakeCamera();
  EXPECT_EQ(Camera::main(), first);
  first->SetEnabled(false);
  EXPECT_EQ(Camera::main(), second);
  // Deactivating the object rules its camera out just as disabling the camera does.
  second->gameObject()->SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
  first->SetEnabled(true);
  EXPECT_EQ(Camera::main(), first);
  (void)other;
}

TEST_F(RenderFixture, TextureCamerasRenderBeforeScreenCamerasThenByDepth) {
  Camera* screenLow = MakeCamera();
  screenLow->SetDepth(-1);
  Camera* screenHigh = MakeCamera();
  screenHigh->SetDepth(5);
  Camera* scope = MakeCamera();
  // The highest depth of the three, so sorting by depth alone would put this camera last; its
  // texture target brings it to the front.
  scope->SetDepth(10);
  scope->SetTargetTexture(std::make_shared<RenderTexture>(256, 256));
  const auto order = Camera::allCameras();
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[0], scope);
  EXPECT_EQ(order[1], screenLow);
  EXPECT_EQ(order[2], screenHigh);
  EXPECT_EQ(Render().cameras, 3);
}

TEST_F(RenderFixture, CullingMaskAndFrustumDecideWhatIsDrawn) {
  Camera* cam = MakeCamera();
  GameObject* onDefault = CreatePrimitive(PrimitiveType::Cube);
  GameObject* onEight = CreatePrimitive(PrimitiveType::Sphere);
  onEight->SetLayer(8);
  GameObject* behind = CreatePrimitive(PrimitiveType::Cube);
  behind->transform()->SetPosition(Vec3(0, 0, -30));  // behind the camera at z = -10

  struct Case {
    uint32_t mask;
    bool defaultSeen, eightSeen;
  };
  // The masks in turn admit all layers, all but layer 8, only layer 8, and none.
  const Case cases[] = {
      {kAllLayers, true, true},
      {~Layers::Bit(8), true, false},
      {Layers::Bit(8), false, true},
      {0u, false, false},
  };
  for (const Case& c : cases) {
    cam->SetCullingMask(c.mask);
    // Visibility is a result of rendering, so a frame has to run after the mask change before
    // isVisible is read.
    const RenderStats& st = Render();
    EXPECT_EQ(onDefault->GetComponent<MeshRenderer>()->isVisible(), c.defaultSeen) << c.mask;
    EXPECT_EQ(onEight->GetComponent<MeshRenderer>()->isVisible(), c.eightSeen) << c.mask;
    EXPECT_FALSE(behind->GetComponent<MeshRenderer>()->isVisible());
    // The cube behind the camera is never counted, so even the mask with all layers gives 2 and
    // not 3.
    EXPECT_EQ(st.visibleRenderers, int(c.defaultSeen) + int(c.eightSeen));
  }
}

}  // namespace
