// The camera following its live rig: cut or blend, on game time, and back to the rig
// before when the live one goes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "game/shop/camera_rig.h"
#include "game/shop/camera_rig_brain.h"

namespace {

using outpost::CameraRig;
using outpost::CameraRigBrain;
// Checks how the camera moves between two rigs, reading its progress from x alone: rig A stands at
// 0 and rig B at 10, turned 90 degrees. Activating B starts a blend or a cut, and deactivating it
// hands the camera back to A. The step is an exact binary fraction, so eight ticks add up to
// exactly half a second.
constexpr float kDt = 1.f / 16.f;

struct Rigs : ::testing::Test {
  engine::World w;
  engine::GameObject *a = nullptr, *b = nullptr;
  CameraRigBrain* brain = nullptr;
  void SetUp() override {
    w.MakeCurrent();
    a = w.CreateGameObject("A");
    a->transform()->SetPosition({0, 0, 0});
    a->AddComponent<CameraRig>();
    b = w.CreateGameObject("B");
    b->transform()->SetPosition({10, 0, 0});
    b->transform()->SetEulerAngles({0, 90, 0});
    // Switched off before it gets its rig, so A is the live one when the first tick runs.
    b->SetActive(false);
    b->AddComponent<CameraRig>();
    brain = w.CreateGameObject("camera")->AddComponent<CameraRigBrain>();
    w.Tick(kDt);
  }
  float X() const { return brain->transform()->position().x; }
};

TEST_F(Rigs, ANewRigIsBlendedToOverItsTimeOrCutToWithoutOne) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float blendTime, timeScale;
    float xAfterHalfASecond;  // < 0: somewhere strictly between the two
  } cases[] = {{1.f, 1.f, -1}, {0.5f, 1.f, 10}, {0.f, 1.f, 10}, {-1.f, 1.f, 10}, {nan, 1.f, 10}, {1.f, 0.f, 0}};
  // After half a second a 1 s blend is still under way and a 0.5 s one has just arrived. Zero,
  // negative and NaN times cut, and a time scale of 0 holds the camera at A.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.blendTime);
    b->SetActive(false);
    brain->Cut();
    ASSERT_FLOAT_EQ(X(), 0.f) << "back on the rig before";
    brain->blendTime = c.blendTime;
    w.SetTimeScale(c.timeScale);
    b->SetActive(true);
    for (int i = 0; i < 8; ++i) w.Tick(kDt);
    EXPECT_TRUE(std::isfinite(X()));
    if (c.xAfterHalfASecond < 0) {
      EXPECT_GT(X(), 0.f);
      EXPECT_LT(X(), 10.f);
      EXPECT_TRUE(brain->IsBlending());
    } else {
      EXPECT_FLOAT_EQ(X(), c.xAfterHalfASecond);
    }
  }
  w.SetTimeScale(1);
  // The last case left a 1 s blend frozen at its start; 40 ticks are 2.5 s, enough to finish it.
  for (int i = 0; i < 40; ++i) w.Tick(kDt);
  EXPECT_FLOAT_EQ(X(), 10.f);
  // A quaternion and its negative are the same rotation, hence the absolute value.
  EXPECT_NEAR(std::abs(glm::dot(brain->transform()->rotation(), b->transform()->rotation())), 1.f, 1e-5f);
}

TEST_F(Rigs, ACutEndsABlendAndNoLiveRigLeavesTheCameraWhereItIs) {
  brain->blendTime = 2.f;
  b->SetActive(true);
  w.Tick(kDt);
  ASSERT_TRUE(brain->IsBlending());
  // Only 1/16 s of the 2 s blend has run, and the camera must arrive without another tick.
  brain->Cut();
  EXPECT_FLOAT_EQ(X(), 10.f);
  EXPECT_FALSE(brain->IsBlending());
  a->SetActive(false);
  b->SetActive(false);
  EXPECT_EQ(CameraRig::Live(), nullptr);
  for (int i = 0; i < 4; ++i) w.Tick(kDt);
  EXPECT_FLOAT_EQ(X(), 10.f);
}

}  // namespace
