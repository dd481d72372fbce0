// Rules both player controller families follow alike (speeds, state flags, where
// sprinting is allowed, jump permission, crouching before the first frame, pushing),
// each held to them on the real capsule body and physics.
#include <cmath>
#include <string>
#include <vector>

#include "tests/player/controller_families.h"

namespace player_test {
namespace {

// The fixture adds nothing to FamilyWorld. Because its base depends on F, the test bodies must
// reach inherited members through this->.
template <class F>
class ControllerFamilyTest : public FamilyWorld<F> {};

using Families = ::testing::Types<FirstPersonFamily, LayeredFamily>;
// Each test below is instantiated once for every type in Families, with FamilyName supplying the
// type's part of the test name.
TYPED_TEST_SUITE(ControllerFamilyTest, Families, FamilyName);

TYPED_TEST(ControllerFamilyTest, SpeedAndStateFlags) {
  using F = TypeParam;
  using S = typename F::State;
  // The one expected speed taken from the family; the other rows hold literals that both families
  // must meet.
  const float walk = F::kWalkSpeed;
  // In input, x is sideways and y is forward. Expected speeds are a base times a direction factor:
  // sideways running gives 7.5 * 0.75 = 5.625, while {1, -1} takes the backward factor, not the
  // sideways one, and gives 3.75.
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
    // Two frames pass before any press, so the inputs reach a controller already past its first
    // frame; crouching asked earlier has its own test.
    this->Frames(2);
    if (k.sprint) c->SprintAction(Performed());
    if (k.lightWalk) c->LightWalkAction(Performed());
    if (k.crouch) c->Crouch(true);  // after the sprint press: sprinting stands up
    if (k.zoom) F::Zoom(c, true);
    c->scripted = k.input;
    this->Seconds(0.75f);
    EXPECT_FLOAT_EQ(c->GetSpeed(), k.speed);
    // The whole flag set is compared, so an extra flag fails as well as a missing one: crouching
    // with zoom must not report Walking.
    EXPECT_EQ(static_cast<int>(c->GetState()), static_cast<int>(k.state));
    EXPECT_TRUE(c->IsGrounded());
    // The body really moves at the speed asked for once the smoothing has settled.
    if (k.speed > 0) {
      this->Seconds(F::kVelocitySettleExtra);
      // Multiplying by (1, 0, 1) drops the vertical part, so only horizontal speed is measured.
      // GetSpeed above is the speed asked for; this is the speed reached.
      EXPECT_NEAR(math::Magnitude(c->GetVelocity() * Vec3(1, 0, 1)), k.speed, 0.05f);
    }
  }
}

TYPED_TEST(ControllerFamilyTest, AccelerationDirectionDecidesWhereSprintingIsAllowed) {
  auto* c = this->c;
  // Inputs: forward, sideways, backward, forward diagonal, backward diagonal.
  const Vec2 inputs[] = {{0, 1}, {1, 0}, {0, -1}, {1, 1}, {1, -1}};
  const float factor[] = {1.f, 0.75f, 0.5f, 1.f, 0.5f};
  // The value is not a plain bit test. A diagonal needs both its parts: value 3 lets {1, 1} sprint
  // but not {1, 0}, and value 1 refuses {1, 1}. Value 7 allows nothing, while -1 allows all five
  // inputs.
  struct Case {
    int value;
    const char* passes;  // one digit per input above
  } cases[] = {{0, "00000"}, {1, "10000"}, {2, "01000"}, {3, "10010"}, {4, "00100"},
               {5, "10100"}, {6, "00101"}, {7, "00000"}, {-1, "11111"}};
  this->Frames(2);
  // One press is held for all 45 checks, so the controller has to decide again whenever the
  // direction setting or the input changes.
  c->SprintAction(Performed());
  for (const Case& k : cases) {
    c->accelerationDirection = static_cast<decltype(c->accelerationDirection)>(k.value);
    for (int i = 0; i < 5; ++i) {
      SCOPED_TRACE("accelerationDirection " + std::to_string(k.value) + ", input " + std::to_string(i));
      c->scripted = inputs[i];
      this->Frame();
      // The direction factor applies to sprinting too: value 2 with sideways input gives 8.5 *
      // 0.75 = 6.375, and 5.625 where sprinting is refused.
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
    // The frame count runs on across presses because their times are measured from the start:
    // after a press at 0.5 s, one at 0.6 s waits only the remaining 0.1 s. List the times in
    // ascending order, or a press comes without its wait.
    int frame = 0;
    for (float at : k.presses) {
      // Rounded, not truncated, so a quotient that lands just under a whole number does not lose a
      // frame.
      const int until = static_cast<int>(std::lround(at / kDt));
      for (; frame < until; ++frame) this->Frame();
      c->JumpAction(Performed());
    }
    // Leaves room for the last press to take effect before the jumps are counted.
    this->Frames(4);
    EXPECT_EQ(this->jumps, k.jumps);
  }
}

TYPED_TEST(ControllerFamilyTest, CrouchAskedBeforeTheFirstFrameHappensOnceSetUp) {
  this->Build(false, /*crouchBeforeFirstFrame=*/true);
  this->Seconds(1.f);
  EXPECT_TRUE(this->c->IsCrouched());
  // The default height must still be the standing one, 1.8, while the body has shrunk to 1.08;
  // recording it after the crouch would lose the height to stand up to.
  EXPECT_FLOAT_EQ(this->c->GetDefaultControllerHeight(), 1.8f);
  EXPECT_FLOAT_EQ(this->body->height(), 1.8f * 0.6f);
}

TYPED_TEST(ControllerFamilyTest, PushesALooseBodyButNotAKinematicOne) {
  GameObject* crate = this->Box({0, 0.4f, 1.5f}, {0.8f, 0.8f, 0.8f}, "crate");
  crate->AddComponent<Rigidbody>()->SetMass(1);
  // Frictionless, so a push shows as motion rather than being eaten by the floor.
  crate->GetComponent<BoxCollider>()->SetMaterial(
      {0, 0, 0, PhysicMaterialCombine::Minimum, PhysicMaterialCombine::Minimum});
  // Same size and distance as the crate but 3 m to the side, so the only difference the push meets
  // is the kinematic flag.
  GameObject* post = this->Box({3, 0.4f, 1.5f}, {0.8f, 0.8f, 0.8f}, "post");
  post->AddComponent<Rigidbody>()->SetIsKinematic(true);
  this->Frames(5);
  this->c->scripted = {0, 1};
  this->Seconds(1.f);
  // The crate's centre started at z = 1.5, so it must have been pushed more than 0.2 m.
  EXPECT_GT(crate->transform()->position().z, 1.7f);
  // The forward input is still held, so the player walks at the post as soon as it is moved in
  // front of it.
  this->player->transform()->SetPosition({3, 0.05f, 0});
  this->Seconds(1.f);
  EXPECT_NEAR(post->transform()->position().z, 1.5f, 1e-4f);
}

}  // namespace
}  // namespace player_test
