// Rules both player controller families follow alike (speeds, state flags, where
// sprinting is allowed, jump permission and the grace period, airborne from the start
// of a jump, crouching before the first frame, pushing), each held to them on the real
// capsule body and physics.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/player/controller_families.h"

namespace player_test {
namespace {

template <class F>
class ControllerFamilyTest : public FamilyWorld<F> {};

using Families = ::testing::Types<FirstPersonFamily, LayeredFamily>;
TYPED_TEST_SUITE(ControllerFamilyTest, Families, FamilyName);

TYPED_TEST(ControllerFamilyTest, SpeedAndStateFlags) {
  using F = TypeParam;
  using S = typename F::State;
  const float walk = F::kWalkSpeed;
  struct Case {
    const char* name;
    bool walkMode;
    Vec2 input;
    bool sprint, lightWalk, crouch, zoom;
    float speed;
    S state;
  } cases[] = {
      {"run forward", false, {0, 1}, false, false, false, false, 7.5f, S::Running},
      {"sprint forward", false, {0, 1}, true, false, false, false, 8.5f, S::Sprinting},
      {"sprint diagonally: not a sprint direction", false, {1, 1}, true, false, false, false, 7.5f, S::Running},
      {"run sideways right", false, {1, 0}, false, false, false, false, 7.5f * 0.75f, S::Running},
      {"run sideways left", false, {-1, 0}, false, false, false, false, 7.5f * 0.75f, S::Running},
      {"run backward diagonally", false, {1, -1}, false, false, false, false, 7.5f * 0.5f, S::Running},
      // The layered family's base walk speed is 8: there the light walk is faster than the run.
      {"light walk", false, {0, 1}, false, true, false, false, walk, S::Walking},
      {"crouched", false, {0, 1}, false, false, true, false, 3.25f, S::Walking | S::Crouched},
      {"crouch beats sprint", false, {0, 1}, true, false, true, false, 3.25f, S::Walking | S::Crouched},
      {"zoom", false, {0, 1}, false, false, false, true, 4.f, S::Walking | S::Zooming},
      {"crouch and zoom", false, {0, 1}, false, false, true, true, 2.5f, S::Crouched | S::Zooming},
      {"no input", false, {0, 0}, false, false, false, false, 0.f, S::Idle},
      {"no input, crouched", false, {0, 0}, false, false, true, false, 0.f, S::Idle | S::Crouched},
      {"walk mode", true, {0, 1}, false, false, false, false, walk, S::Walking},
      {"walk mode sprint runs", true, {0, 1}, true, false, false, false, 7.5f, S::Running},
      {"walk mode ignores light walk", true, {0, 1}, false, true, false, false, walk, S::Walking},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    this->Build();
    auto* c = this->c;
    F::WalkByDefault(c, k.walkMode);
    this->Frames(2);
    if (k.sprint) c->SprintAction(Performed());
    if (k.lightWalk) c->LightWalkAction(Performed());
    if (k.crouch) c->Crouch(true);  // after the sprint press: sprinting stands up
    if (k.zoom) F::Zoom(c, true);
    c->scripted = k.input;
    this->Seconds(0.75f);
    EXPECT_FLOAT_EQ(c->GetSpeed(), k.speed);
    EXPECT_EQ(static_cast<int>(c->GetState()), static_cast<int>(k.state));
    EXPECT_TRUE(c->IsGrounded());
    // The body really moves at the speed asked for once the smoothing has settled.
    if (k.speed > 0) {
      this->Seconds(F::kVelocitySettleExtra);
      EXPECT_NEAR(math::Magnitude(c->GetVelocity() * Vec3(1, 0, 1)), k.speed, 0.05f);
    }
  }
}

TYPED_TEST(ControllerFamilyTest, AccelerationDirectionDecidesWhereSprintingIsAllowed) {
  auto* c = this->c;
  // Inputs: forward, sideways, backward, forward diagonal, backward diagonal.
  const Vec2 inputs[] = {{0, 1}, {1, 0}, {0, -1}, {1, 1}, {1, -1}};
  const float factor[] = {1.f, 0.75f, 0.5f, 1.f, 0.5f};
  struct Case {
    int value;
    const char* passes;  // one digit per input above
  } cases[] = {{0, "00000"}, {1, "10000"}, {2, "01000"}, {3, "10010"}, {4, "00100"},
               {5, "10100"}, {6, "00101"}, {7, "00000"}, {-1, "11111"}};
  this->Frames(2);
  c->SprintAction(Performed());
  for (const Case& k : cases) {
    c->accelerationDirection = static_cast<decltype(c->accelerationDirection)>(k.value);
    for (int i = 0; i < 5; ++i) {
      SCOPED_TRACE("accelerationDirection " + std::to_string(k.value) + ", input " + std::to_string(i));
      c->scripted = inputs[i];
      this->Frame();
      const float base = k.passes[i] == '1' ? 8.5f : 7.5f;
      EXPECT_FLOAT_EQ(c->GetSpeed(), base * factor[i]);
    }
  }
}

TYPED_TEST(ControllerFamilyTest, JumpPermission) {
  struct Case {
    const char* name;
    bool startInAir;
    bool jumpInAir;
    bool crouched;
    std::vector<float> presses;  // seconds after the start
    int jumps;
  } cases[] = {
      {"on the ground", false, false, false, {0.5f}, 1},
      {"crouched", false, false, true, {0.7f}, 0},
      {"a second press while rising", false, false, false, {0.5f, 0.6f}, 1},
      {"off an edge within the grace time", true, false, false, {0.3f}, 1},
      {"off an edge, pressed twice within the grace time", true, false, false, {0.2f, 0.35f}, 1},
      {"off an edge after the grace time", true, false, false, {0.7f}, 0},
      {"air jumps: two before landing, the ground one counted", false, true, false, {0.5f, 0.7f, 0.9f}, 2},
      {"air jumps off an edge", true, true, false, {0.1f, 0.2f, 0.3f}, 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    this->Build(k.startInAir);
    auto* c = this->c;
    c->jumpInAir = k.jumpInAir;
    if (k.crouched) c->Crouch(true);
    int frame = 0;
    for (float at : k.presses) {
      const int until = static_cast<int>(std::lround(at / kDt));
      for (; frame < until; ++frame) this->Frame();
      c->JumpAction(Performed());
    }
    this->Frames(4);
    EXPECT_EQ(this->jumps, k.jumps);
  }
}

// The height a jump from standing reaches: v² / 2g with the family's gravity multiplier.
template <class F>
float JumpHeight() {
  return 8.5f * 8.5f / (2.f * 9.81f * F::kGravityMultiplier);
}

TYPED_TEST(ControllerFamilyTest, AfterAJumpNotGroundedUntilTheProbeHasLostTheGroundOnce) {
  auto* c = this->c;
  int air = 0, grounded = 0;
  c->OnBecomeAirCallback.Add([&] { ++air; });
  c->OnGroundedCallback.Add([&] { ++grounded; });
  this->Seconds(0.5f);
  ASSERT_TRUE(c->IsGrounded());
  c->JumpAction(Performed());
  this->Frame();
  EXPECT_FALSE(c->IsGrounded());  // at once, though the probe still reaches the floor
  EXPECT_GT(this->Feet(), 0.05f);
  float peak = 0;
  for (int i = 0; i < 128; ++i) {
    this->Frame();
    peak = std::max(peak, this->Feet());
  }
  EXPECT_NEAR(peak, JumpHeight<TypeParam>(), 0.1f);
  EXPECT_TRUE(c->IsGrounded());
  EXPECT_EQ(air, 1);
  EXPECT_EQ(grounded, 1);
  EXPECT_EQ(c->GetStoredJumpCount(), 0);
}

TYPED_TEST(ControllerFamilyTest, AJumpUnderALowCeilingDoesNotStayInTheAir) {
  using S = typename TypeParam::State;
  auto* c = this->c;
  this->Seconds(0.5f);
  const float top = this->Feet() + this->body->center().y + this->body->height() / 2;
  this->Box({0, top + 0.03f + 0.1f, 0}, {4, 0.2f, 4}, "ceiling");
  this->Frame();
  c->JumpAction(Performed());
  this->Seconds(1.f);
  EXPECT_EQ(this->jumps, 1);
  EXPECT_FALSE(c->IsGroundedJumped());
  EXPECT_TRUE(c->IsGrounded());
  EXPECT_FALSE(c->HasState(S::InAir));
  EXPECT_EQ(c->GetBecomeInAirState(), 0);
  EXPECT_EQ(c->GetStoredJumpCount(), 0);
  // Leaving the ground later still gets the grace period, and jumping works again.
  c->JumpAction(Performed());
  this->Frame();
  EXPECT_EQ(this->jumps, 2);
}

// A quick double tap: the second press comes while the feet are still within reach of
// the ground probe, which must not count as standing on the ground again.
TYPED_TEST(ControllerFamilyTest, APressReleasePressEarlyInTheRiseJumpsOnce) {
  struct Case {
    const char* name;
    float frameTime;
    int framesBetween;  // frames the first jump has risen for at the second press
  } cases[] = {
      {"the next frame", kDt, 1},
      {"two frames later, at a high frame rate", kDt / 2, 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    this->Build();
    auto* c = this->c;
    this->Seconds(0.5f);
    ASSERT_TRUE(c->IsGrounded());
    const float ground = this->Feet();
    c->JumpAction(Performed());
    this->Frame(k.frameTime);
    c->JumpAction(Canceled());
    this->Frames(k.framesBetween - 1, k.frameTime);
    ASSERT_GT(this->Feet(), ground);
    ASSERT_LT(this->Feet() - ground, 0.2f);
    c->JumpAction(Performed());
    c->JumpAction(Canceled());
    float peak = ground;
    for (int i = 0; i < 256; ++i) {
      this->Frame(k.frameTime);
      peak = std::max(peak, this->Feet());
    }
    EXPECT_EQ(this->jumps, 1);
    EXPECT_NEAR(peak - ground, JumpHeight<TypeParam>(), 0.1f);
    EXPECT_TRUE(c->IsGrounded());
    EXPECT_EQ(c->GetStoredJumpCount(), 0);
  }
}

// Running off a real ledge: a press just after the feet left it still jumps (the grace
// period), once; a second press in the air does nothing.
TYPED_TEST(ControllerFamilyTest, RunningOffALedgeStillGetsTheGracePeriod) {
  auto* c = this->c;
  this->Box({0, 0.5f, 0}, {4, 1, 4}, "ledge");  // top at 1 m, edge at z = 2
  this->player->transform()->SetPosition({0, 1.05f, 0});
  this->Frames(4);
  ASSERT_TRUE(c->IsGrounded());
  c->scripted = {0, 1};
  int frames = 0;
  while (c->IsGrounded() && frames < 128) {
    this->Frame();
    ++frames;
  }
  ASSERT_FALSE(c->IsGrounded());
  this->Seconds(0.1f);
  const float before = this->Feet();
  c->JumpAction(Performed());
  this->Frames(8);
  EXPECT_EQ(this->jumps, 1);
  EXPECT_GT(this->Feet(), before);
  c->JumpAction(Performed());
  this->Frames(4);
  EXPECT_EQ(this->jumps, 1);
}

TYPED_TEST(ControllerFamilyTest, CrouchAskedBeforeTheFirstFrameHappensOnceSetUp) {
  this->Build(false, /*crouchBeforeFirstFrame=*/true);
  this->Seconds(1.f);
  EXPECT_TRUE(this->c->IsCrouched());
  EXPECT_FLOAT_EQ(this->c->GetDefaultControllerHeight(), 1.8f);
  EXPECT_FLOAT_EQ(this->body->height(), 1.8f * 0.6f);
}

TYPED_TEST(ControllerFamilyTest, PushesALooseBodyButNotAKinematicOne) {
  GameObject* crate = this->Box({0, 0.4f, 1.5f}, {0.8f, 0.8f, 0.8f}, "crate");
  crate->AddComponent<Rigidbody>()->SetMass(1);
  // Frictionless, so a push shows as motion rather than being eaten by the floor.
  crate->GetComponent<BoxCollider>()->SetMaterial(
      {0, 0, 0, PhysicMaterialCombine::Minimum, PhysicMaterialCombine::Minimum});
  GameObject* post = this->Box({3, 0.4f, 1.5f}, {0.8f, 0.8f, 0.8f}, "post");
  post->AddComponent<Rigidbody>()->SetIsKinematic(true);
  this->Frames(5);
  this->c->scripted = {0, 1};
  this->Seconds(1.f);
  EXPECT_GT(crate->transform()->position().z, 1.7f);
  this->player->transform()->SetPosition({3, 0.05f, 0});
  this->Seconds(1.f);
  EXPECT_NEAR(post->transform()->position().z, 1.5f, 1e-4f);
}

}  // namespace
}  // namespace player_test
