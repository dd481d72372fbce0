// The first-person character controller (FPCharacterController) and its camera control
// on the real capsule body and physics.
#include <cmath>
#include <string>
#include <vector>

#include "player/controller_modules/fp_character_controller.h"
#include "tests/support/player/camera_support.h"
#include "tests/support/player/controller_families.h"
#include "tests/support/player/player_fixture.h"

namespace player_test {
namespace {

using cm::ControllerState;
using S = ControllerState;

// Fixture whose SetUp builds a standing character. Tests that need a clean start for each table
// row call Build again, which replaces the world and sets every member below anew.
class FPTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Build();
  }
  // A fresh world: floor, and the character standing (or, `inAir`, 10 m up).
  void Build(bool inAir = false, bool crouchBeforeFirstFrame = false) {
    // Destroys the old world before the next one is constructed; assignment alone would construct
    // the new one first and have both alive for a moment. Pointers taken from the old world must
    // not be used after this.
    world.reset();
    world = std::make_unique<World>();
    Floor();
    player = world->CreateGameObject("player");
    player->SetActive(false);  // woken once set up, as a scene object is
    player->SetLayer(playerLayer);
    player->transform()->SetPosition({0, inAir ? 10.f : 0.05f, 0});
    body = player->AddComponent<CharacterController>();
    body->SetHeight(1.8f);
    body->SetRadius(0.35f);
    body->SetSkinWidth(0.05f);
    // Half the height is 0.9, so the capsule's bottom lies 0.05 above the transform, the same as
    // the skin width.
    body->SetCenter({0, 0.95f, 0});  // standing on the floor from the start
    fp = FirstPersonFamily::Attach(*world, player);
    hinge = fp->cameraControl->GetHinge();
    cam = fp->cameraControl->GetCamera();
    jumps = 0;
    // Hooked up before the player is activated, with the counter already back at zero, so jumps
    // counts from the start of this build.
    fp->OnJumpCallback.Add([this] { ++jumps; });
    player->SetActive(true);
    // Comes after activation but before any frame has run, which is the early request this
    // parameter stands for.
    if (crouchBeforeFirstFrame) fp->Crouch(true);
  }
  GameObject* player = nullptr;
  CharacterController* body = nullptr;
  ScriptedFP* fp = nullptr;
  Transform* hinge = nullptr;
  Camera* cam = nullptr;
  int jumps = 0;
};

TEST_F(FPTest, LandingAndLeavingTheGroundReportOnceAndLandingResetsTheJumps) {
  int grounded = 0, air = 0;
  fp->OnGroundedCallback.Add([&] { ++grounded; });
  fp->OnBecomeAirCallback.Add([&] { ++air; });
  fp->jumpInAir = true;
  Seconds(0.5f);
  fp->JumpAction(Performed());
  Seconds(0.1f);
  fp->JumpAction(Performed());
  // The ground jump counts as the first, so the air jump brings the stored count to 2.
  EXPECT_EQ(fp->GetStoredJumpCount(), 2);
  EXPECT_EQ(fp->GetBecomeInAirState(), 1);
  Seconds(2.f);
  // Two jumps but a single flight: the second press in the air must not report leaving the ground
  // again.
  EXPECT_EQ(air, 1);
  EXPECT_EQ(grounded, 1);
  EXPECT_EQ(fp->GetStoredJumpCount(), 0);
  EXPECT_EQ(fp->GetBecomeInAirState(), 0);
  fp->JumpAction(Performed());
  Frame();
  // Two jumps before landing and one after it, the last possible because landing cleared the
  // count.
  EXPECT_EQ(jumps, 3);
}

TEST_F(FPTest, CrouchTakesItsDurationAndNeverNaN) {
  // Durations that are zero, negative or NaN must end as quickly as one another. For the others,
  // framesRunning is the duration times 64 frames a second: 0.25 s gives 16.
  struct Case {
    const char* name;
    float duration;
    int framesRunning;  // frames after which the routine has just ended
  } cases[] = {
      {"default 0.5 s", 0.5f, 32},
      {"0.25 s", 0.25f, 16},
      {"0 s: the fast rate", 0.f, 2},
      {"NaN: the fast rate", std::nanf(""), 2},
      {"negative: the fast rate", -1.f, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build();
    fp->crouchDuration = c.duration;
    Frames(4);
    const float standing = body->height();
    fp->Crouch(true);  // between frames: its first step uses the last frame time
    // The routine must still run before each of the first framesRunning - 1 frames, and the one
    // frame after the loop must end it. At 0.25 s that is 15 checked frames and then the 16th.
    for (int i = 1; i < c.framesRunning; ++i) {
      ASSERT_TRUE(fp->IsCrouchProcessing()) << "frame " << i;
      Frame();
    }
    Frame();
    EXPECT_FALSE(fp->IsCrouchProcessing());
    EXPECT_FLOAT_EQ(body->height(), standing * 0.6f);
    // The hinge drops by as much as the capsule loses: from 1.8 the body shrinks by 0.72 to 1.08,
    // and the hinge goes from 1.6 to 0.88.
    EXPECT_FLOAT_EQ(hinge->localPosition().y, 1.6f - standing * 0.4f);
    EXPECT_TRUE(std::isfinite(body->center().y));
    EXPECT_TRUE(fp->IsCrouched());
  }
}

TEST_F(FPTest, CrouchAtTimeScaleZeroWaitsAndFinishesLater) {
  Frames(4);
  world->SetTimeScale(0);
  // Zero duration together with zero frame time is the case where working out progress by division
  // would be 0 / 0, and the NaN would spread to the body height and the hinge.
  fp->crouchDuration = 0;
  fp->Crouch(true);
  Frames(10);
  EXPECT_TRUE(std::isfinite(body->height()));
  EXPECT_TRUE(math::IsFinite(hinge->localPosition()));
  world->SetTimeScale(1);
  Frames(3);
  // The request made while time stood still is not lost: three running frames bring the height to
  // 1.08.
  EXPECT_FLOAT_EQ(body->height(), 1.8f * 0.6f);
}

TEST_F(FPTest, HoldAndTriggerCrouchInput) {
  // With no duration to wait out, three frames are enough for each change of stance below.
  fp->crouchDuration = 0;
  Frames(2);
  fp->CrouchAction(Performed());
  Frames(3);
  EXPECT_TRUE(fp->IsCrouched());
  fp->CrouchAction(Canceled());
  Frames(3);
  EXPECT_FALSE(fp->IsCrouched());
  // Until here releasing the input stood the character up; with Trigger the release is ignored and
  // the crouch stays.
  fp->crouchActionType = cm::InputHandleType::Trigger;
  fp->CrouchAction(Performed());
  fp->CrouchAction(Canceled());
  Frames(3);
  EXPECT_TRUE(fp->IsCrouched());
  // The sprint input stands the character up.
  fp->SprintAction(Performed());
  Frames(3);
  EXPECT_FALSE(fp->IsCrouched());
}

TEST_F(FPTest, LayerExclusionSkipsUndefinedNames) {
  Build();
  // Set before any frame of this build, since the player's layer is taken out only on the first
  // one.
  fp->groundCullingLayer = fp->roofCullingLayer = fp->wallCullingLayer = kAllLayers;
  Frame();  // the first frame takes the "Player" layer out
  const uint32_t withoutPlayer = ~Layers::Bit(playerLayer);
  EXPECT_EQ(fp->groundCullingLayer, withoutPlayer);
  // A name that no layer bears must clear no bit in any of the three masks.
  fp->ExcludeCullingLayers({"No Such Layer", ""});
  EXPECT_EQ(fp->groundCullingLayer, withoutPlayer);
  EXPECT_EQ(fp->roofCullingLayer, withoutPlayer);
  EXPECT_EQ(fp->wallCullingLayer, withoutPlayer);
}

TEST_F(FPTest, WallProbeLooksAlongTheMovementOnly) {
  Box({0, 1, 0.9f}, {4, 2, 0.2f}, "wall");  // face at z = 0.8, 0.45 m from the capsule
  Frames(10);
  EXPECT_FALSE(fp->HasWallObstacle());  // standing still: no direction, no ray
  fp->scripted = {0, 1};
  Seconds(0.5f);
  EXPECT_TRUE(fp->HasWallObstacle());
  EXPECT_TRUE(math::IsFinite(player->transform()->position()));
  // The character backs away without turning, so it still faces the wall; a probe along its
  // facing, not its movement, could go on finding it.
  fp->scripted = {0, -1};
  Seconds(0.5f);
  EXPECT_FALSE(fp->HasWallObstacle());
}

TEST_F(FPTest, WithoutACameraControlTheStepsThatNeedItAreSkipped) {
  // Removed before the test runs a frame, so the first frame too has to cope without it.
  fp->cameraControl.reset();
  fp->crouchDuration = 0;
  fp->scripted = {0, 1};
  Seconds(0.5f);
  EXPECT_FLOAT_EQ(fp->GetSpeed(), 7.5f);  // not zooming
  fp->Crouch(true);                       // no pivot to lower
  Frames(3);
  EXPECT_TRUE(fp->IsCrouched());
  EXPECT_EQ(fp->GetCameraControl(), nullptr);
}

// ---------------------------------------------------------------- camera control

TEST_F(FPTest, PitchStopsAtTheLimitsUnlessUnclamped) {
  auto* cc = fp->cameraControl.get();
  Frame();
  // The limit applies to the stored angle, not just to the view: 200 is kept as 90, and 90 - 500
  // as -90.
  cc->AddRotation({0, 200});
  Frame();
  EXPECT_FLOAT_EQ(cc->GetDesiredVector().y, 90.f);
  // The desired angle changes at once, but the hinge follows with smoothing and needs time to
  // arrive.
  Seconds(2.f);
  EXPECT_NEAR(hinge->forward().y, 1.f, 1e-3f);  // positive pitch looks up
  cc->AddRotation({0, -500});
  Frame();
  EXPECT_FLOAT_EQ(cc->GetDesiredVector().y, -90.f);
  // Unclamped, the next -50 starts from the stored -90 and gives -140. Had the excess of the
  // earlier turn been kept, the result would lie far lower.
  cc->clampVerticalRotation = false;
  cc->AddRotation({0, -50});
  Frame();
  EXPECT_FLOAT_EQ(cc->GetDesiredVector().y, -140.f);
}

TEST_F(FPTest, AddRotationIsSpreadOverFramesByTheYawSmoothing) {
  Frame();
  const float before = player->transform()->eulerAngles().y;
  fp->cameraControl->AddRotation({5, 0});
  Frame();
  // Yaw turns the player's transform, not the hinge. DeltaAngle gives the signed shortest turn, so
  // a heading passing from 359 to 4 degrees counts as 5, not -355.
  const float first = math::DeltaAngle(before, player->transform()->eulerAngles().y);
  EXPECT_GT(first, 0.f);
  EXPECT_LT(first, 5.f);
  Seconds(2.f);
  EXPECT_NEAR(math::DeltaAngle(before, player->transform()->eulerAngles().y), 5.f, 0.01f);
}

TEST_F(FPTest, MouseLookTurnsOnlyOnceTheScenesInvertMultipliersAreSet) {
  InputReceiver::Initialize();
  // Returns the signed turn caused by 16 frames of mouse movement, measured from the current
  // heading so that earlier turns do not matter. The extra half second lets the smoothing finish.
  // The turn must stay under 180 degrees, or DeltaAngle would fold it to the other side.
  auto turned = [&] {
    const float before = player->transform()->eulerAngles().y;
    for (int i = 0; i < 16; ++i) {
      in::Script::MouseDelta({20, 0});
      Frame();
    }
    Seconds(0.5f);
    return math::DeltaAngle(before, player->transform()->eulerAngles().y);
  };
  Frame();
  EXPECT_FLOAT_EQ(turned(), 0.f);  // the default multipliers are 0
  // Even asking for no inversion is needed, because this call is what gives the multipliers a
  // value other than 0.
  fp->cameraControl->InvertRotation(false, false);
  const float normal = turned();
  EXPECT_GT(normal, 1.f);
  fp->cameraControl->InvertRotation(true, false);
  EXPECT_TRUE(fp->cameraControl->IsHorizontalRotationInverted());
  EXPECT_NEAR(turned(), -normal, 0.05f);
}

TEST_F(FPTest, ZoomNarrowsTheViewLinearlyAndComesBackExactly) {
  auto* cc = fp->cameraControl.get();
  int started = 0, stopped = 0;
  cc->OnStartZoomCallback.Add([&] { ++started; });
  cc->OnStopZoomCallback.Add([&] { ++stopped; });
  Frame();
  cc->ZoomIn();  // first step now, then one per frame: 16 steps of 1/64 s = 0.25 s
  // The first sample already includes the step ZoomIn took itself: 10 degrees over 16 steps is
  // 0.625 each, so it reads 59.375.
  std::vector<float> seen{FieldOfView(cam)};
  for (int i = 0; i < 16; ++i) {
    Frame();
    seen.push_back(FieldOfView(cam));
  }
  for (size_t i = 0; i < 15; ++i) EXPECT_NEAR(seen[i], 60.f - 0.625f * static_cast<float>(i + 1), 1e-4f) << i;
  // Compared exactly, unlike the steps before it: the last step has to land on the target without
  // rounding left over from the interpolation.
  EXPECT_EQ(seen[15], 50.f);
  EXPECT_FALSE(cc->IsFieldOfViewChanging());
  EXPECT_TRUE(cc->IsZooming());
  cc->ZoomOut();
  Seconds(0.5f);
  EXPECT_EQ(FieldOfView(cam), 60.f);
  EXPECT_EQ(started, 1);
  EXPECT_EQ(stopped, 1);
  // Out while not zoomed: no callback, still eased to the default.
  SetFieldOfView(cam, 40.f);
  cc->ZoomOut();
  Seconds(0.5f);
  EXPECT_EQ(stopped, 1);
  EXPECT_EQ(FieldOfView(cam), 60.f);
}

TEST_F(FPTest, FieldOfViewChangesWithZeroDurationOrZeroTimeScale) {
  auto* cc = fp->cameraControl.get();
  Frame();
  struct Case {
    const char* name;
    float duration;
    float timeScale;
    float expectAfterFrames;  // field of view after a few frames
  } cases[] = {
      {"0 s", 0.f, 1.f, 50.f},
      {"0 s at time scale 0", 0.f, 0.f, 50.f},
      {"NaN s", std::nanf(""), 1.f, 50.f},
      {"0.25 s at time scale 0 waits", 0.25f, 0.f, 60.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Time has to run again before the return to the default view, or a row that stopped it would
    // keep the next from starting at 60.
    world->SetTimeScale(1);
    cc->ChangeFieldOfView(&cc->defaultFOVSettings, true);
    Seconds(0.5f);
    ASSERT_EQ(FieldOfView(cam), 60.f);
    world->SetTimeScale(c.timeScale);
    // One frame under the new time scale, so that the step ZoomIn takes at once already uses the
    // matching frame time.
    Frame();
    cc->zoomSettings.duration = c.duration;  // scene data may hold anything
    cc->ZoomIn();
    Frames(4);
    EXPECT_EQ(FieldOfView(cam), c.expectAfterFrames);
    // A zoom held up by stopped time must now finish at 50, and one already finished must stay
    // there.
    world->SetTimeScale(1);
    Seconds(0.5f);
    EXPECT_EQ(FieldOfView(cam), 50.f);
    cc->ZoomOut();
    Seconds(0.5f);
  }
}

TEST(FieldOfViewSettingsTest, DurationsAndTargets) {
  using VarnelFPSRuntime::SystemModules::FieldOfViewSettings;
  EXPECT_FLOAT_EQ(FieldOfViewSettings(60, 0).duration, 0.01f);
  EXPECT_FLOAT_EQ(FieldOfViewSettings(60, -3).duration, 0.01f);
  FieldOfViewSettings s(60, 1);
  // NaN needs its own check because each ordered comparison with it is false, so std::max(NaN,
  // 0.01f) would return NaN.
  s.SetDuration(std::nanf(""));
  EXPECT_FLOAT_EQ(s.duration, 0.01f);
  // An additive value is added to the current view and the sum is kept within 0.01 to 179: 60 +
  // 200 = 260 becomes 179, and 60 - 100 = -40 becomes 0.01. Without additive, the value 45
  // replaces the current 60.
  struct Case {
    float value, current;
    bool additive;
    float expect;
  } cases[] = {{-10, 60, true, 50}, {200, 60, true, 179}, {-100, 60, true, 0.01f}, {45, 60, false, 45}};
  for (const Case& c : cases) {
    FieldOfViewSettings f(c.value, 0.25f, {}, c.additive);
    EXPECT_FLOAT_EQ(f.CalculateFieldOfView(c.current), c.expect) << c.value;
  }
}

}  // namespace
}  // namespace player_test
