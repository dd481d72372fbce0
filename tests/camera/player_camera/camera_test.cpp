// The first-person player camera and its effects, on a layered controller walking on
// the real physics.
#include <cmath>
#include <vector>

#include "camera/player_camera/camera_effects.h"
#include "camera/player_camera/player_camera.h"
#include "camera/player_camera/zoom_look_scale.h"
#include "player/controller_systems/player_character_controller.h"
#include "tests/support/player/camera_support.h"
#include "tests/support/player/player_fixture.h"

namespace player_test {
namespace {

namespace vs = VarnelFPSRuntime::SystemModules;
using vs::CameraSystems::FirstPersonCamera;
using vs::CameraSystems::Effects::CameraHeadBobEffect;
using vs::CameraSystems::Effects::CameraLandingEffect;
using vs::CameraSystems::Effects::CameraSideSwayEffect;
using vs::CameraSystems::Effects::HeadBobSettings;
using vs::CameraSystems::Effects::SprintFOVEffect;
using vs::ControllerSystems::ControllerState;
using vs::ControllerSystems::PlayerCharacterController;

// Replaces only the reading of input. The rest of the controller runs as usual, so speeds, states
// and landings in these tests come from the real movement code.
class ScriptedPlayer : public PlayerCharacterController {
 public:
  // Stays in force on each frame until a test changes it, like a stick held in place.
  Vec2 scripted{0, 0};

 protected:
  void ReadInput() override { inputVector = scripted; }
};

// Feeds a fixed look input to the real camera. The turn rate is this value times Senstivity_Speed,
// so 0.1 at 100 turns 10 degrees per second.
class ScriptedCamera : public FirstPersonCamera {
 public:
  Vec2 look{0, 0};

 protected:
  Vec2 ReadLookInput() const override { return look; }
};

// A player on a floor with a chain of pivots: hinge, landing, bob, sway, camera. The hinge carries
// pitch and eye height, and the three movement effects each have a pivot of their own, so they add
// up through the hierarchy and none overwrites another. A frame is 1/64 s.
class CameraTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Floor();
    player = world->CreateGameObject("player");
    // Kept inactive until all is wired, so that no component starts with its references still
    // unset.
    player->SetActive(false);
    player->SetLayer(playerLayer);
    player->transform()->SetPosition({0, 0.05f, 0});
    body = player->AddComponent<CharacterController>();
    body->SetHeight(1.8f);
    body->SetRadius(0.35f);
    body->SetSkinWidth(0.05f);
    // The centre puts the capsule's bottom at 0.95 - 1.8 / 2 = 0.05 above the transform, which
    // equals the skin width.
    body->SetCenter({0, 0.95f, 0});
    pc = player->AddComponent<ScriptedPlayer>();
    pc->crouchDuration = 0.25f;
    auto pivot = [&](const char* n, Transform* parent, Vec3 p) {
      Transform* t = world->CreateGameObject(n, parent)->transform();
      t->SetLocalPosition(p);
      return t;
    };
    hinge = pivot("hinge", player->transform(), {0, 1.6f, 0});
    landingPivot = pivot("landing", hinge, {0, 0, 0});
    bobPivot = pivot("bob", landingPivot, {0, 0, 0});
    swayPivot = pivot("sway", bobPivot, {0, 0, 0});
    cam = AddCamera(world->CreateGameObject("camera", swayPivot), 60.f);

    fpc = player->AddComponent<ScriptedCamera>();
    // The link runs both ways: the camera reads the controller here, and SetPlayerCamera below
    // lets the controller read the camera's zoom.
    fpc->controller = Ref<vs::ControllerSystems::PlayerController>(pc);
    fpc->hinge = Ref<Transform>(hinge);
    fpc->target = Ref<Transform>(player->transform());
    fpc->SetCamera(cam);
    fpc->Senstivity_Speed = 100;
    auto land = std::make_unique<CameraLandingEffect>();
    land->hinge = Ref<Transform>(landingPivot);
    // Raw pointers to the landing and sprint effects are taken before the owners move into
    // cameraEffects. They stay valid only while the camera keeps those effects.
    landing = land.get();
    auto bob = std::make_unique<CameraHeadBobEffect>();
    bob->hinge = Ref<Transform>(bobPivot);
    bobSettings = std::make_shared<HeadBobSettings>();
    // Only Running gets a multiplier, so the bob tests must move the player at a run to see
    // movement. Rotation bob is off, leaving position as the one thing to measure.
    bobSettings->multipliers.Add(ControllerState::Running, {1, 1});
    bobSettings->rotationBobEnabled = false;
    bob->settings = bobSettings;
    auto sway = std::make_unique<CameraSideSwayEffect>();
    sway->hinge = Ref<Transform>(swayPivot);
    auto sprint = std::make_unique<SprintFOVEffect>();
    sprintFx = sprint.get();
    fpc->cameraEffects.push_back(std::move(land));
    fpc->cameraEffects.push_back(std::move(bob));
    fpc->cameraEffects.push_back(std::move(sway));
    fpc->cameraEffects.push_back(std::move(sprint));
    pc->SetPlayerCamera(fpc);
    player->SetActive(true);
    Frames(4);
  }
  // Yaw turns the player's body while pitch turns the hinge. Tests compare yaws through DeltaAngle
  // so that passing the 360 degree mark does not look like a full turn.
  float Yaw() const { return player->transform()->eulerAngles().y; }

  GameObject* player = nullptr;
  CharacterController* body = nullptr;
  ScriptedPlayer* pc = nullptr;
  ScriptedCamera* fpc = nullptr;
  Transform *hinge = nullptr, *landingPivot = nullptr, *bobPivot = nullptr, *swayPivot = nullptr;
  Camera* cam = nullptr;
  CameraLandingEffect* landing = nullptr;
  SprintFOVEffect* sprintFx = nullptr;
  // Shared with the bob effect, so a test that edits it changes the running effect.
  std::shared_ptr<HeadBobSettings> bobSettings;
};

// If the raw sum were stored, a second at 1000 degrees per second would leave the pitch near 1000,
// and dragging back at 100 per second would show nothing for about nine seconds. Storing the
// clamped value makes the first frame back count. Positive pitch looks up.
TEST_F(CameraTest, PitchIsStoredClampedSoDraggingBackActsAtOnce) {
  fpc->look = {0, 10};  // 10 × 100 °/s: past the limit in well under a second
  Seconds(1.f);
  EXPECT_FLOAT_EQ(fpc->GetPitch(), 90.f);
  EXPECT_NEAR(hinge->forward().y, 1.f, 1e-3f);
  fpc->look = {0, -1};
  Frame();
  EXPECT_LT(fpc->GetPitch(), 90.f);
  fpc->look = {0, -10};
  Seconds(2.f);
  EXPECT_FLOAT_EQ(fpc->GetPitch(), -90.f);
  EXPECT_NEAR(hinge->forward().y, -1.f, 1e-3f);
}

// The same drag is held throughout, so the turn in the second half comes only from restoring the
// sensitivity. The tolerance of one degree leaves room for the yaw, which eases towards its
// target.
TEST_F(CameraTest, WithoutASensitivityTheDragTurnsNothing) {
  fpc->Senstivity_Speed = 0;
  fpc->look = {0.1f, 0.1f};
  const float yaw = Yaw();
  Seconds(0.5f);
  EXPECT_FLOAT_EQ(Yaw(), yaw);
  EXPECT_FLOAT_EQ(fpc->GetPitch(), 0.f);
  fpc->Senstivity_Speed = 100;
  Seconds(0.5f);
  EXPECT_NEAR(math::DeltaAngle(yaw, Yaw()), 0.1f * 100 * 0.5f, 1.f);
}

// The unscaled turn is 0.1 * 100 * 0.5 = 5 degrees, so a scale of 0.25 should give 1.25. Zero is a
// valid scale and stops the turn; NaN, negative and infinite scales fall back to the full 5
// degrees.
TEST_F(CameraTest, LookScaleSlowsTheTurnAndABrokenOneCountsAsNone) {
  struct Case {
    float scale;
    float share;  // of the unscaled turn
  } cases[] = {{1, 1}, {0.25f, 0.25f}, {0, 0}, {NAN, 1}, {-2, 1}, {INFINITY, 1}};
  for (const Case& c : cases) {
    fpc->lookScale = c.scale;
    fpc->look = {0.1f, 0};
    const float yaw = Yaw();
    Seconds(0.5f);
    EXPECT_NEAR(math::DeltaAngle(yaw, Yaw()), 0.1f * 100 * 0.5f * c.share, 1.f) << c.scale;
    // Half a second without input lets the eased yaw catch up, so the next row does not measure
    // what is left of this one's turn.
    fpc->look = {0, 0};
    Seconds(0.5f);
  }
  // A NaN that once got into the yaw would stay there, so one check after all the rows is enough.
  EXPECT_TRUE(std::isfinite(Yaw()));
}

// The scale is the ratio of the half-angle tangents: for 30 over 60 degrees it is tan 15 / tan 30,
// about 0.464, not 0.5. That keeps a drag moving the picture by a similar share of the narrower
// view.
TEST(ZoomLookScale, FollowsTheViewsHalfWidthsWithinSaneBounds) {
  using vs::CameraSystems::kMinZoomLookScale;
  using vs::CameraSystems::ZoomLookScale;
  // The result is held between kMinZoomLookScale and 1. A base of 0 or 180 is refused because its
  // half-angle tangent is zero or unbounded; these and NaN or non-positive angles give 1, meaning
  // no slowing.
  struct Case {
    float fov, base, want;
  } cases[] = {
      {60, 60, 1},
      {90, 60, 1},  // wider than the base: not faster
      {30, 60, std::tan(15 * 3.14159265f / 180) / std::tan(30 * 3.14159265f / 180)},
      {8, 60, std::tan(4 * 3.14159265f / 180) / std::tan(30 * 3.14159265f / 180)},
      {0.01f, 60, kMinZoomLookScale},
      {0, 60, 1},
      {-10, 60, 1},
      {20, 0, 1},
      {20, 180, 1},
      {NAN, 60, 1},
      {20, NAN, 1},
  };
  for (const Case& c : cases) EXPECT_NEAR(ZoomLookScale(c.fov, c.base), c.want, 1e-4f) << c.fov << " of " << c.base;
  // Narrower is never faster.
  float last = 1;
  // Steps down from 60 to 2 degrees. The small slack allows for float rounding where neighbouring
  // results are equal.
  for (float fov = 60; fov > 1; fov -= 1) {
    const float s = ZoomLookScale(fov, 60);
    EXPECT_LE(s, last + 1e-6f);
    last = s;
  }
}

// Pitch takes its whole degree in the first frame, while yaw covers only part of its 2 degrees and
// eases through the rest. After a second the totals are still 1 and 2, which shows the added
// rotation was used up once.
TEST_F(CameraTest, AddRotationActsOnTheNextFrameOnly) {
  const float yaw = Yaw();
  fpc->AddRotation({2, 1});
  Frame();
  EXPECT_FLOAT_EQ(fpc->GetPitch(), 1.f);
  const float firstStep = math::DeltaAngle(yaw, Yaw());
  EXPECT_GT(firstStep, 0.f);
  EXPECT_LT(firstStep, 2.f);
  Seconds(1.f);
  EXPECT_FLOAT_EQ(fpc->GetPitch(), 1.f);  // not added again
  EXPECT_NEAR(math::DeltaAngle(yaw, Yaw()), 2.f, 0.01f);
}

// Each ZoomIn takes 10 degrees off the current view, 60 to 50 and then 40, whereas ZoomOut goes
// straight back to the base of 60 however many steps were taken.
TEST_F(CameraTest, ZoomEasesTheViewAndRestoresIt) {
  int started = 0;
  fpc->OnStartZoomCallback.Add([&] { ++started; });
  std::vector<float> progress;
  fpc->OnFOVProgressCallback.Add([&](float a) { progress.push_back(a); });
  fpc->ZoomIn();
  Seconds(0.25f);
  EXPECT_EQ(FieldOfView(cam), 50.f);
  // A quarter of a second at 64 frames per second gives 16 progress calls, one per frame, and the
  // last must be exactly 1 so that listeners end in their final state.
  EXPECT_EQ(progress.size(), 16u);
  EXPECT_EQ(progress.back(), 1.f);
  EXPECT_FLOAT_EQ(pc->GetSpeed(), 0.f);
  fpc->ZoomIn();  // again: no callback, but the additive change runs once more
  Seconds(0.5f);
  EXPECT_EQ(started, 1);
  EXPECT_EQ(FieldOfView(cam), 40.f);
  pc->scripted = {0, 1};
  Seconds(0.25f);
  EXPECT_FLOAT_EQ(pc->GetSpeed(), 4.f);  // the controller reads the camera's zoom
  fpc->ZoomOut();
  Seconds(0.5f);
  EXPECT_EQ(FieldOfView(cam), 60.f);
  EXPECT_FALSE(fpc->IsZooming());

  // The zoom input: a second press zooms out only with the hold interaction set.
  fpc->ZoomAction(Performed());
  fpc->ZoomAction(Performed());
  EXPECT_TRUE(fpc->IsZooming());
  fpc->zoomHoldInteraction = true;
  fpc->ZoomAction(Performed());
  EXPECT_FALSE(fpc->IsZooming());
  // The view is zoomed out here, so a press would normally zoom in; the refusing condition is what
  // keeps it out.
  fpc->AddZoomCondition([] { return false; });
  fpc->ZoomAction(Performed());
  EXPECT_FALSE(fpc->IsZooming());
}

// All conditions must agree before a zoom starts. The token returned is the only handle for
// removal, so two owners can register without knowing of each other. A null condition is not
// stored and gives the token 0.
TEST_F(CameraTest, ZoomNeedsEveryConditionAndEachOwnerRemovesOnlyItsOwn) {
  bool aAllows = true, bAllows = false;
  const CallbackToken a = fpc->AddZoomCondition([&] { return aAllows; });
  const CallbackToken b = fpc->AddZoomCondition([&] { return bAllows; });
  EXPECT_EQ(fpc->AddZoomCondition(nullptr), 0u);
  EXPECT_EQ(fpc->ZoomConditionCount(), 2u);
  fpc->ZoomAction(Performed());
  EXPECT_FALSE(fpc->IsZooming()) << "one refusing condition is enough";
  EXPECT_TRUE(fpc->RemoveZoomCondition(b));
  EXPECT_FALSE(fpc->RemoveZoomCondition(b)) << "a token is removed once";
  fpc->ZoomAction(Performed());
  EXPECT_TRUE(fpc->IsZooming()) << "the remaining owner allows it";
  fpc->ZoomOut();
  // The condition captured this flag by reference and is asked afresh, so changing the flag
  // changes the answer without registering again.
  aAllows = false;
  EXPECT_FALSE(fpc->CanZoomIn());
  EXPECT_TRUE(fpc->RemoveZoomCondition(a));
  EXPECT_TRUE(fpc->CanZoomIn());

  // An owner that removes its condition while the conditions are being asked.
  CallbackToken self = 0;
  // `self` is captured by reference because its token exists only once AddZoomCondition returns.
  // The condition removes itself while being asked, and the refusing one added after it must still
  // be reached: if the removal made the loop skip it, CanZoomIn would wrongly say yes.
  self = fpc->AddZoomCondition([&] {
    fpc->RemoveZoomCondition(self);
    return true;
  });
  fpc->AddZoomCondition([] { return false; });
  EXPECT_FALSE(fpc->CanZoomIn());
  EXPECT_EQ(fpc->ZoomConditionCount(), 1u);
}

// The eased change runs on game time, so at time scale zero it does not advance. A duration of
// zero has nothing to ease and must work regardless, which is what lets a paused game still change
// the view.
TEST_F(CameraTest, ZoomAtTimeScaleZeroAndWithZeroDuration) {
  world->SetTimeScale(0);
  Frame();
  fpc->ZoomIn();
  Frames(8);
  EXPECT_EQ(FieldOfView(cam), 60.f);  // game time stands still
  fpc->defaultFOVSettings.duration = 0;
  fpc->ZoomOut();  // instant, even now
  Frame();
  EXPECT_EQ(FieldOfView(cam), 60.f);
  fpc->zoomSettings.duration = 0;
  fpc->ZoomIn();
  Frame();
  EXPECT_EQ(FieldOfView(cam), 50.f);
  world->SetTimeScale(1);
  // Restore takes effect within the call: the view is checked without running another frame.
  fpc->Restore();
  EXPECT_EQ(FieldOfView(cam), 60.f);
  EXPECT_FALSE(fpc->IsZooming());
}

TEST_F(CameraTest, LandingDipDepth) {
  struct Case {
    float verticalSpeed;
    float depth;
  } cases[] = {{-10.f, 0.35f}, {-0.1f, 0.1f}, {-0.5f, 0.25f}, {-0.6f, 0.3f}, {-100.f, 0.35f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(landing->LandAmount(c.verticalSpeed), c.depth) << c.verticalSpeed;
}

TEST_F(CameraTest, LandingDipsDeepestAtAFifthAndReturnsToRest) {
  landing->duration = 0.3125f;  // 20 frames; the deepest point falls on frame 4
  landing->OnLanded(-10.f);
  // The first entry is taken before any frame runs, so ys[3] is the position after three frames.
  // The pitch check further down steps the same three frames to reach the same point.
  std::vector<float> ys{landingPivot->localPosition().y};
  for (int i = 0; i < 24; ++i) {
    Frame();
    ys.push_back(landingPivot->localPosition().y);
  }
  EXPECT_NEAR(ys[3], -0.35f, 1e-4f);
  EXPECT_NEAR(landingPivot->localPosition().y, 0.f, 1e-6f);
  // Guards against the easing overshooting the chosen depth.
  for (float y : ys) EXPECT_GE(y, -0.35f - 1e-4f);
  EXPECT_FALSE(landing->IsPlaying());
  // Deepest pitch is `angle` degrees down (+X pitches down).
  landing->OnLanded(-10.f);
  Frames(3);
  EXPECT_NEAR(math::DeltaAngle(0, landingPivot->localEulerAngles().x), 2.5f, 1e-3f);
  // Rising does not dip; a zero duration ends at once.
  Frames(30);
  // The frames just before this let the previous dip end; otherwise IsPlaying would still report
  // that one.
  landing->OnLanded(+3.f);
  EXPECT_FALSE(landing->IsPlaying());
  landing->duration = 0;
  landing->OnLanded(-5.f);
  Frame();
  // Progress is elapsed time over duration, so a zero duration must not leave a NaN in the pivot's
  // position.
  EXPECT_TRUE(math::IsFinite(landingPivot->localPosition()));
  EXPECT_FALSE(landing->IsPlaying());
}

// Nothing here calls OnLanded, so the dip must come from the controller noticing the landing. Two
// seconds of frames cover the jump, the fall and the dip, and the limit is the smallest depth
// LandAmount gives.
TEST_F(CameraTest, ARealLandingDips) {
  pc->JumpAction(Performed());
  float lowest = 0;
  for (int i = 0; i < 128; ++i) {
    Frame();
    lowest = std::min(lowest, landingPivot->localPosition().y);
  }
  EXPECT_LT(lowest, -0.1f);
}

TEST_F(CameraTest, HeadBobMovesWhileRunningAndHoldsWhenStopped) {
  pc->scripted = {0, 1};
  // Half a second lets the player reach the Running state before a full second of swing is
  // measured.
  Seconds(0.5f);
  float minY = 1, maxY = -1, maxX = 0;
  for (int i = 0; i < 64; ++i) {
    Frame();
    const Vec3 p = bobPivot->localPosition();
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
    maxX = std::max(maxX, std::fabs(p.x));
    ASSERT_LE(std::fabs(p.y), 0.1f + 1e-4f);
    ASSERT_LE(std::fabs(p.x), 0.05f + 1e-4f);
  }
  EXPECT_GT(maxY - minY, 0.08f);  // most of the 0.1 m swing either way
  EXPECT_GT(maxX, 0.02f);
  pc->scripted = {0, 0};
  Seconds(0.5f);
  // The offset stays wherever the bob stopped instead of returning to zero, so it is compared with
  // itself half a second later.
  const Vec3 held = bobPivot->localPosition();
  Seconds(0.5f);
  EXPECT_EQ(bobPivot->localPosition(), held);
  // A state without a multiplier does not bob.
  bobSettings->multipliers.Clear();
  // Cleared by hand because the effect leaves its last offset in place. Any offset seen after this
  // would be new bobbing.
  bobPivot->SetLocalPosition({0, 0, 0});
  pc->scripted = {0, 1};
  Seconds(0.5f);
  EXPECT_EQ(bobPivot->localPosition(), Vec3(0));
}

// Strafing right rolls the view to -2 degrees about z and left to +2. Two seconds is long enough
// for the easing to come within 0.01 degrees of each target.
TEST_F(CameraTest, SideSwayRollsAgainstTheStrafeAndSettles) {
  pc->scripted = {1, 0};
  Seconds(2.f);
  EXPECT_NEAR(math::DeltaAngle(0, swayPivot->localEulerAngles().z), -2.f, 0.01f);
  pc->scripted = {-1, 0};
  Seconds(2.f);
  EXPECT_NEAR(math::DeltaAngle(0, swayPivot->localEulerAngles().z), 2.f, 0.01f);
  pc->scripted = {0, 0};
  Seconds(2.f);
  EXPECT_NEAR(math::Angle(swayPivot->localRotation(), QuatIdentity()), 0.f, 0.01f);
}

// The sprint action is a toggle, so the same call starts and ends it. The player is already moving
// when it is pressed. The view widens by 10 degrees and the easing must land exactly on 70 and 60.
TEST_F(CameraTest, SprintWidensTheViewAndStoppingNarrowsItBack) {
  pc->scripted = {0, 1};
  Frames(2);
  pc->SprintAction(Performed());
  Seconds(1.f);
  EXPECT_TRUE(sprintFx->IsSprintFOV());
  EXPECT_EQ(FieldOfView(cam), 70.f);
  pc->SprintAction(Performed());
  Seconds(1.f);
  EXPECT_FALSE(sprintFx->IsSprintFOV());
  EXPECT_EQ(FieldOfView(cam), 60.f);
}

// Crouching takes 0.4 of the 1.8 m body, 0.72 m, so the hinge drops from 1.6 to 0.88. The
// fixture's crouch lasts 0.25 s, so half a second sees it finished, and a second press stands the
// player up again.
TEST_F(CameraTest, CrouchLowersTheViewByTheBodysLoss) {
  pc->CrouchAction(Performed());
  Seconds(0.5f);
  EXPECT_FLOAT_EQ(hinge->localPosition().y, 1.6f - 1.8f * 0.4f);
  pc->CrouchAction(Performed());
  Seconds(0.5f);
  EXPECT_FLOAT_EQ(hinge->localPosition().y, 1.6f);
}

}  // namespace
}  // namespace player_test
