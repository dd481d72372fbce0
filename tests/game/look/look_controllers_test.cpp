// The small look controllers, each driven frame by frame in a bare world: the damped look
// converges on its target without swinging past it or going NaN on a paused frame and
// keeps to its range; the orbit coasts after release and stops on the next touch; the
// third-person camera comes in front of a wall and eases back out; the slider and the
// smoothed mouse look.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "camera/player_camera/player_camera.h"
#include "engine/base/mathx.h"
#include "engine/input/named_input.h"
#include "engine/physics/collider.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/ui/slider.h"
#include "game/look/cam_rot_mouse.h"
#include "game/look/change_senstivity.h"
#include "game/look/mouse_rotator.h"
#include "game/look/smooth_camera_rotation.h"
#include "game/look/tp_camera_collision.h"

using namespace outpost;
namespace math = engine::math;

namespace {

class LookWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    w = std::make_unique<engine::World>();
    w->MakeCurrent();
  }
  void TearDown() override {
    w.reset();
    engine::Cursor::SetLockState(engine::CursorLockMode::None);
    engine::Cursor::SetVisible(true);
  }
  std::unique_ptr<engine::World> w;
};

bool Finite(const engine::Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// ------------------------------------------------------------------ MouseRotator

struct RotatorCase {
  const char* name;
  engine::Vec2 drag;   // held every frame
  float dt;
  engine::Vec2 want;   // (pitch, yaw) the target settles on
};

class MouseRotatorTable : public LookWorld, public ::testing::WithParamInterface<RotatorCase> {};

TEST_P(MouseRotatorTable, FollowsToTheClampedTargetWithoutOvershootOrNaN) {
  const RotatorCase& c = GetParam();
  auto* r = engine::CreateGameObject("Pose")->AddComponent<MouseRotator>();
  w->Tick(0.f);  // Start: the base rotation
  float lastYaw = 0, lastPitch = 0;
  for (int i = 0; i < 20; ++i) r->Turn(c.drag, c.dt);
  for (int i = 0; i < 400; ++i) {
    r->Turn({0, 0}, c.dt);
    ASSERT_TRUE(Finite(r->followAngles)) << c.name;
    // Monotone towards the target: never past it, never back.
    const float yaw = r->followAngles.y, pitch = r->followAngles.x;
    EXPECT_LE(std::fabs(yaw), std::fabs(c.want.y) + 1e-3f) << c.name;
    EXPECT_LE(std::fabs(pitch), std::fabs(c.want.x) + 1e-3f) << c.name;
    EXPECT_GE(std::fabs(yaw) + 1e-4f, std::fabs(lastYaw)) << c.name;
    EXPECT_GE(std::fabs(pitch) + 1e-4f, std::fabs(lastPitch)) << c.name;
    lastYaw = yaw;
    lastPitch = pitch;
  }
  EXPECT_NEAR(r->targetAngles.y, c.want.y, 1e-3f) << c.name;
  EXPECT_NEAR(r->targetAngles.x, c.want.x, 1e-3f) << c.name;
  if (c.dt > 0) {
    EXPECT_NEAR(r->followAngles.y, c.want.y, 0.05f) << c.name;
    EXPECT_NEAR(r->followAngles.x, c.want.x, 0.05f) << c.name;
  } else {
    // A paused world: the pose holds where it was.
    EXPECT_EQ(r->followAngles, engine::Vec3(0.f)) << c.name;
  }
  EXPECT_TRUE(math::IsFinite(r->transform()->localRotation())) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MouseRotatorTable,
    ::testing::Values(RotatorCase{"small right", {0.1f, 0}, 1.f / 60, {0, 20}},
                      RotatorCase{"yaw clamped at half the range", {5, 0}, 1.f / 60, {0, 35}},
                      RotatorCase{"yaw clamped to the left", {-5, 0}, 1.f / 60, {0, -35}},
                      RotatorCase{"pitch a tenth as fast", {0, 1}, 1.f / 60, {20, 0}},
                      RotatorCase{"pitch clamped", {0, 50}, 1.f / 60, {35, 0}},
                      RotatorCase{"diagonal, both clamped", {5, -50}, 1.f / 30, {-35, 35}},
                      RotatorCase{"paused frames", {5, 50}, 0.f, {35, 35}},
                      RotatorCase{"NaN drag ignored", {NAN, NAN}, 1.f / 60, {0, 0}}),
    [](const auto& info) {
      std::string n = info.param.name;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST_F(LookWorld, MouseRotatorWrapsTargetAndFollowTogether) {
  auto* r = engine::CreateGameObject("Pose")->AddComponent<MouseRotator>();
  r->rotationRange = {400, 400};
  w->Tick(0.f);
  r->targetAngles.y = 190;
  r->followAngles.y = 185;
  r->Turn({0, 0}, 1.f / 60);
  EXPECT_NEAR(r->targetAngles.y, -170, 1e-3f);
  // Followed the short way: from -175 towards -170, not back across zero.
  EXPECT_GT(r->followAngles.y, -175.f - 1e-3f);
  EXPECT_LE(r->followAngles.y, -170.f + 1e-3f);
}

TEST_F(LookWorld, MouseRotatorTurnsAboutItsBaseRotation) {
  auto* go = engine::CreateGameObject("Pose");
  go->transform()->SetLocalRotation(math::Euler(0, 90, 0));
  auto* r = go->AddComponent<MouseRotator>();
  w->Tick(0.f);
  for (int i = 0; i < 300; ++i) r->Turn({i == 0 ? 1.f : 0.f, 0}, 1.f / 60);
  // 90 degrees of base and 10 of look: forward is turned 100 degrees from +Z.
  const engine::Vec3 f = go->transform()->forward();
  EXPECT_NEAR(math::SignedAngle({0, 0, 1}, f, engine::axis::Up), 100.f, 0.1f);
}

struct PointerCase {
  engine::Vec2 pointer, screen;
  engine::Vec2 want;  // (pitch, yaw)
};

TEST_F(LookWorld, MouseRotatorAbsoluteModeMapsThePointerOverTheRange) {
  const PointerCase cases[] = {
      {{0, 0}, {800, 600}, {-35, -35}},
      {{800, 600}, {800, 600}, {35, 35}},
      {{400, 300}, {800, 600}, {0, 0}},
      {{200, 450}, {800, 600}, {17.5f, -17.5f}},
      {{5000, -10}, {800, 600}, {-35, 35}},  // off the screen: held at the edges
      {{100, 100}, {0, 0}, {0, 0}},          // a screen of no size: centred, not NaN
  };
  for (const PointerCase& c : cases) {
    auto* r = engine::CreateGameObject("Pose")->AddComponent<MouseRotator>();
    r->relative = false;
    r->TurnToPointer(c.pointer, c.screen, 1.f / 60);
    EXPECT_NEAR(r->targetAngles.x, c.want.x, 1e-3f) << c.pointer.x << "," << c.pointer.y;
    EXPECT_NEAR(r->targetAngles.y, c.want.y, 1e-3f) << c.pointer.x << "," << c.pointer.y;
  }
}

// ------------------------------------------------------------------ CamRotMouse

struct Orbit {
  engine::GameObject* target;
  CamRotMouse* cam;
};

Orbit MakeOrbit(engine::World& w) {
  Orbit o;
  o.target = engine::CreateGameObject("Showcase");
  o.target->transform()->SetPosition({0, 0, 0});
  o.cam = engine::CreateGameObject("OrbitCam")->AddComponent<CamRotMouse>();
  o.cam->target = o.target->transform();
  o.cam->targetDistance = 4;
  o.cam->heightOffset = 1;
  o.cam->speedToRotate = 90;
  o.cam->SmoothTime = 0.5f;
  w.Tick(0.f);
  return o;
}

float Bearing(const CamRotMouse* c) {
  const engine::Vec3 p = c->transform()->position();
  return std::atan2(p.x, p.z) * 57.2957795f;
}

TEST_F(LookWorld, CamRotMouseStartsBehindTheTarget) {
  Orbit o = MakeOrbit(*w);
  const engine::Vec3 p = o.cam->transform()->position();
  EXPECT_NEAR(p.y, 1, 1e-4f);
  EXPECT_NEAR(p.z, -4, 1e-4f);
}

TEST_F(LookWorld, CamRotMouseCoastsAfterReleaseSlowingAndStopsOnTheNextTouch) {
  Orbit o = MakeOrbit(*w);
  const float dt = 0.02f;
  for (int i = 0; i < 10; ++i) o.cam->Step(true, {1, 0}, dt);
  float last = Bearing(o.cam);
  float lastTurn = 1e9f;
  int coastingSteps = 0;
  for (int i = 0; i < 100; ++i) {
    o.cam->Step(false, {0, 0}, dt);
    const float b = Bearing(o.cam);
    const float turn = std::fabs(math::DeltaAngle(last, b));
    if (turn > 1e-5f) {
      ++coastingSteps;
      EXPECT_LE(turn, lastTurn + 1e-4f) << "step " << i;  // slows down
      lastTurn = turn;
    }
    last = b;
  }
  // It coasted, and for no longer than its smooth time.
  EXPECT_GT(coastingSteps, 2);
  EXPECT_LE(coastingSteps * dt, o.cam->SmoothTime + 2 * dt);
  // Drag again and let go; the next touch without a drag stops it at once.
  for (int i = 0; i < 10; ++i) o.cam->Step(true, {1, 0}, dt);
  o.cam->Step(false, {0, 0}, dt);
  o.cam->Step(true, {0, 0}, dt);
  const float held = Bearing(o.cam);
  o.cam->Step(true, {0, 0}, dt);
  EXPECT_NEAR(Bearing(o.cam), held, 1e-4f);
  // Neither a paused step nor a broken drag moves it or breaks it.
  o.cam->Step(true, {NAN, INFINITY}, dt);
  o.cam->Step(false, {0, 0}, 0.f);
  EXPECT_TRUE(Finite(o.cam->transform()->position()));
  EXPECT_NEAR(Bearing(o.cam), held, 1e-4f);
  EXPECT_NEAR(o.cam->transform()->eulerAngles().z, 0, 1e-3f);
}

// ------------------------------------------------------------------ TP_CameraCollision

struct ThirdPerson {
  engine::GameObject* pivot;
  TP_CameraCollision* cam;
};

ThirdPerson MakeThirdPerson(engine::World& w) {
  ThirdPerson t;
  t.pivot = engine::CreateGameObject("Pivot");
  t.pivot->transform()->SetPosition({0, 1.5f, 0});
  engine::GameObject* camGo = engine::CreateGameObject("TPCam");
  camGo->transform()->SetParent(t.pivot->transform(), false);
  camGo->transform()->SetLocalPosition({0, 0, -4});
  t.cam = camGo->AddComponent<TP_CameraCollision>();
  t.cam->lockPointer = false;
  w.Tick(0.f);
  return t;
}

TEST_F(LookWorld, ThirdPersonCameraComesInFrontOfAWallAndEasesBackOut) {
  ThirdPerson t = MakeThirdPerson(*w);
  EXPECT_NEAR(t.cam->defaultDistance, 4, 1e-4f);
  // A wall 2 m behind the pivot.
  engine::GameObject* wall = engine::CreateGameObject("Wall");
  wall->transform()->SetPosition({0, 1.5f, -2.5f});
  wall->AddComponent<engine::BoxCollider>(engine::Vec3(6, 6, 1));
  w->Tick(1.f / 60);
  t.cam->Step(1.f / 60);
  // Snapped in at once: the swept sphere stops its radius short of the wall face at -2,
  // and the camera sits the offset nearer still.
  EXPECT_NEAR(t.cam->transform()->localPosition().z, -(2.f - 2 * t.cam->collisionOffset), 0.05f);
  EXPECT_GT(t.cam->transform()->position().z, -2.f);
  // The wall goes: the camera eases back, never past its resting place.
  engine::Destroy(wall);
  w->Tick(1.f / 60);
  float last = t.cam->transform()->localPosition().z;
  for (int i = 0; i < 120; ++i) {
    t.cam->Step(1.f / 60);
    const float z = t.cam->transform()->localPosition().z;
    EXPECT_LE(z, last + 1e-5f);
    EXPECT_GE(z, -4.f - 1e-4f);
    last = z;
  }
  EXPECT_NEAR(last, -4, 0.01f);
}

TEST_F(LookWorld, ThirdPersonCameraNeverGoesBehindItsPivotOrNaNs) {
  ThirdPerson t = MakeThirdPerson(*w);
  // A wall right at the pivot's back, nearer than the offset.
  engine::GameObject* wall = engine::CreateGameObject("Wall");
  wall->transform()->SetPosition({0, 1.5f, -0.6f});
  wall->AddComponent<engine::BoxCollider>(engine::Vec3(6, 6, 0.2f));
  w->Tick(1.f / 60);
  t.cam->collisionOffset = 0.4f;
  t.cam->Step(1.f / 60);
  EXPECT_LE(t.cam->transform()->localPosition().z, 1e-5f);
  EXPECT_TRUE(Finite(t.cam->transform()->localPosition()));
  // Paused and broken frames hold it where it is.
  engine::Destroy(wall);
  w->Tick(1.f / 60);
  const engine::Vec3 held = t.cam->transform()->localPosition();
  t.cam->Step(0.f);
  t.cam->Step(NAN);
  EXPECT_EQ(t.cam->transform()->localPosition(), held);
}

// ------------------------------------------------------------------ ChangeSenstivity

TEST_F(LookWorld, SensitivitySliderSetsTheLookSpeedOnStartAndOnChange) {
  using VarnelFPSRuntime::SystemModules::CameraSystems::FirstPersonCamera;
  auto* cam = engine::CreateGameObject("Cam")->AddComponent<FirstPersonCamera>();
  auto* slider = engine::CreateGameObject("Slider")->AddComponent<engine::ui::Slider>();
  slider->SetRange(10, 300);
  slider->SetValueWithoutNotify(120);
  auto* c = engine::CreateGameObject("Bind")->AddComponent<ChangeSenstivity>();
  c->slider = slider;
  c->playerCam = cam;
  c->OnEnable();
  w->Tick(0.f);
  EXPECT_FLOAT_EQ(cam->Senstivity_Speed, 120);
  slider->SetValue(200);
  EXPECT_FLOAT_EQ(cam->Senstivity_Speed, 200);
  c->OnValueChnage(NAN);
  EXPECT_FLOAT_EQ(cam->Senstivity_Speed, 200);
  // Disabled, the slider no longer reaches the camera.
  c->gameObject()->SetActive(false);
  slider->SetValue(50);
  EXPECT_FLOAT_EQ(cam->Senstivity_Speed, 200);
}

// ------------------------------------------------------------------ SmoothCameraRotation

TEST_F(LookWorld, SmoothMouseLookFollowsThePointerEasedAndClampsPitch) {
  struct Case {
    float smoothing;
    engine::Vec2 delta;
    float dt;
    engine::Vec2 want;  // accumulated (yaw, pitch) after 200 frames of the delta then 100 still
  } cases[] = {
      {1, {1, 0}, 1.f / 60, {2 * 200 - 360, 0}},  // 400 degrees of yaw, wrapped
      {5, {0.1f, 0}, 1.f / 60, {0.2f * 200, 0}},  // eased, the same total
      {3, {0, 1}, 1.f / 60, {0, 90}},             // pitch held at straight up
      {0, {0, -1}, 1.f / 60, {0, -90}},           // no smoothing is no easing, not a division by 0
      {2, {1, 1}, 0.f, {0, 0}},                   // paused: holds
  };
  for (const Case& c : cases) {
    auto* look = engine::CreateGameObject("Look")->AddComponent<SmoothCameraRotation>();
    look->lockPointer = false;
    look->smoothing = c.smoothing;
    w->Tick(0.f);
    for (int i = 0; i < 200; ++i) look->Look(c.delta, c.dt);
    for (int i = 0; i < 100; ++i) look->Look({0, 0}, c.dt);
    EXPECT_NEAR(look->accumulatedDelta.x, c.want.x, 0.05f) << c.smoothing;
    EXPECT_NEAR(look->accumulatedDelta.y, c.want.y, 0.05f) << c.smoothing;
    EXPECT_TRUE(math::IsFinite(look->transform()->localRotation()));
  }
}

TEST_F(LookWorld, SmoothMouseLookUpLooksUp) {
  auto* look = engine::CreateGameObject("Look")->AddComponent<SmoothCameraRotation>();
  look->lockPointer = false;
  w->Tick(0.f);
  look->Look({0, 10}, 1.f / 60);
  EXPECT_GT(look->transform()->forward().y, 0.1f);
}

}  // namespace
