// FPRigidbodyController on a real rigid body and capsule: it walks and jumps like its
// character-body twin, wears the grip its material table gives for standing, walking
// and being in the air, and that grip is what holds it on a slope.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "player/controller_modules/fp_rigidbody_controller.h"
#include "tests/support/player/camera_support.h"
#include "tests/support/player/player_fixture.h"

namespace player_test {
namespace {

namespace cm = VarnelFPSRuntime::SystemModules::ControllerModules;
using Grip = VarnelFPSRuntime::SystemModules::ControllerRules::Grip;

class ScriptedRigid : public cm::FPRigidbodyController {
 public:
  Vec2 scripted{0, 0};

 protected:
  void ReadInput() override { inputVector = scripted; }
};

class FPRigidTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Floor();
  }
  // The player: a 1.8 m capsule of radius 0.35 on a rigid body, feet at `feet`.
  void Spawn(Vec3 feet, const std::function<void(ScriptedRigid*)>& configure = {}) {
    player = world->CreateGameObject("player");
    player->SetActive(false);
    player->SetLayer(playerLayer);
    player->transform()->SetPosition(feet);
    rb = player->AddComponent<Rigidbody>();
    rb->SetMass(80);
    capsule = player->AddComponent<CapsuleCollider>(0.35f, 1.8f);
    capsule->SetCenter({0, 0.9f, 0});
    c = player->AddComponent<ScriptedRigid>();
    Transform* hinge = world->CreateGameObject("hinge", player->transform())->transform();
    hinge->SetLocalPosition({0, 1.6f, 0});
    c->cameraControl->SetHinge(hinge);
    c->cameraControl->SetCamera(AddCamera(world->CreateGameObject("camera", hinge), 60.f));
    c->OnJumpCallback.Add([this] { ++jumps; });
    if (configure) configure(c);
    player->SetActive(true);
  }
  Vec3 Pos() const { return player->transform()->position(); }
  static bool Same(const PhysicMaterial& a, const PhysicMaterial& b) {
    return a.staticFriction == b.staticFriction && a.dynamicFriction == b.dynamicFriction &&
           a.bounciness == b.bounciness && a.frictionCombine == b.frictionCombine && a.bounceCombine == b.bounceCombine;
  }

  GameObject* player = nullptr;
  Rigidbody* rb = nullptr;
  CapsuleCollider* capsule = nullptr;
  ScriptedRigid* c = nullptr;
  int jumps = 0;
};

TEST_F(FPRigidTest, MaterialTable) {
  using C = PhysicMaterialCombine;
  struct Row {
    const PhysicMaterial& m;
    float friction;
    C combine;
  };
  ScriptedRigid defaults;
  const Row table[] = {
      {defaults.frictionPhysics, 0.25f, C::Multiply},
      {defaults.maxFrictionPhysics, 1.f, C::Maximum},
      {defaults.slippyPhysics, 0.f, C::Minimum},
  };
  for (const Row& r : table) {
    EXPECT_EQ(r.m.staticFriction, r.friction);
    EXPECT_EQ(r.m.dynamicFriction, r.friction);
    EXPECT_EQ(r.m.bounciness, 0.f);
    EXPECT_EQ(r.m.frictionCombine, r.combine);
    EXPECT_EQ(r.m.bounceCombine, C::Minimum);
  }
  EXPECT_STREQ(cm::FPRigidbodyController::kFrictionPhysicsName, "FrictionPhysics");
  EXPECT_STREQ(cm::FPRigidbodyController::kMaxFrictionPhysicsName, "MaxFrictionPhysics");
  EXPECT_STREQ(cm::FPRigidbodyController::kSlippyPhysicsName, "SlippyPhysics");
}

TEST_F(FPRigidTest, WearsTheGripOfWhatItIsDoing) {
  struct Case {
    const char* name;
    Vec3 feet;
    Vec2 input;
    bool jump;
    Grip grip;
  } cases[] = {
      {"standing still on the ground", {0, 0.02f, 0}, {0, 0}, false, Grip::Hold},
      {"walking", {0, 0.02f, 0}, {0, 1}, false, Grip::Move},
      {"falling", {0, 10.f, 0}, {0, 0}, false, Grip::Slip},
      {"right after a jump", {0, 0.02f, 0}, {0, 0}, true, Grip::Slip},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    world = std::make_unique<World>();
    Floor();
    Spawn(k.feet);
    Seconds(0.5f);
    c->scripted = k.input;
    if (k.jump) c->JumpAction(Performed());
    Frames(3);
    EXPECT_EQ(c->CurrentGrip(), k.grip);
    const PhysicMaterial& worn = capsule->material();
    const PhysicMaterial& want =
        k.grip == Grip::Hold ? c->maxFrictionPhysics : k.grip == Grip::Move ? c->frictionPhysics : c->slippyPhysics;
    EXPECT_TRUE(Same(worn, want));
  }
}

TEST_F(FPRigidTest, StandsOnFlatGroundWalksAndJumps) {
  Spawn({0, 0.02f, 0});
  Seconds(0.5f);
  // The ground probe reaches the floor the capsule stands on.
  EXPECT_TRUE(c->IsActualGrounded());
  EXPECT_TRUE(c->IsGrounded());
  EXPECT_NEAR(Pos().y, 0.f, 0.05f);

  c->scripted = {0, 1};
  Seconds(1.f);
  EXPECT_GT(Pos().z, 5.f);
  EXPECT_NEAR(c->GetVelocity().z, c->runSpeed, 0.5f);
  EXPECT_NEAR(Pos().y, 0.f, 0.05f);
  EXPECT_TRUE(c->IsGrounded());
  c->scripted = {0, 0};
  Seconds(0.5f);
  EXPECT_NEAR(c->GetVelocity().z, 0.f, 0.2f);

  float top = 0;
  c->JumpAction(Performed());
  for (int i = 0; i < 64; ++i) {
    Frame();
    top = std::max(top, Pos().y);
  }
  EXPECT_GT(top, 1.f);
  EXPECT_GE(jumps, 1);
  Seconds(1.f);
  EXPECT_TRUE(c->IsGrounded());
  EXPECT_NEAR(Pos().y, 0.f, 0.05f);
}

// A 20° ramp: the standing grip holds the body where it stands; with the slippery
// material worn for standing too, the same body slides down.
TEST_F(FPRigidTest, TheStandingGripHoldsItOnASlope) {
  struct Case {
    const char* name;
    bool slipperyWhenStanding;
    bool slides;
  } cases[] = {
      {"its material table", false, false},
      {"the slippery material for standing", true, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    world = std::make_unique<World>();
    Floor();
    GameObject* ramp = Box({0, 1.5f, 0}, {6, 1, 12}, "ramp");
    ramp->transform()->SetEulerAngles({-20, 0, 0});  // rising toward +Z
    // On the ramp's top surface over its middle.
    const Vec3 up = ramp->transform()->up();
    // The top face's point above the ramp's centre, a little higher.
    const Vec3 feet = Vec3(0, 1.5f, 0) + up * 0.5f + Vec3(0, 0.05f, 0);
    Spawn(feet, [&](ScriptedRigid* r) {
      if (k.slipperyWhenStanding) r->maxFrictionPhysics = r->slippyPhysics;
    });
    Seconds(0.5f);
    ASSERT_TRUE(c->IsGrounded());
    const Vec3 start = Pos();
    Seconds(2.f);
    const float moved = math::Distance(Pos(), start);
    if (k.slides) EXPECT_GT(moved, 0.3f);
    else EXPECT_LT(moved, 0.05f);
    EXPECT_EQ(c->CurrentGrip(), Grip::Hold);
  }
}

TEST_F(FPRigidTest, AJumpUnderALowRoofCountsAsLandedAfterASecond) {
  // A probe reaching a whole capsule radius below the feet, under a roof 4 cm over the
  // capsule's top: the jump's bump into the roof never takes the probe off the ground.
  Spawn({0, 0.02f, 0}, [](ScriptedRigid* r) { r->groundCheckRatio = 0.f; });
  Box({0, 1.84f + 0.5f, 0}, {4, 1, 4}, "low roof");
  Seconds(0.5f);
  ASSERT_TRUE(c->IsGrounded());
  c->JumpAction(Performed());
  Seconds(0.3f);
  EXPECT_TRUE(c->IsActualGrounded()) << "the probe never left the ground";
  EXPECT_FALSE(c->IsGrounded());
  EXPECT_TRUE(c->IsGroundedJumped());
  Seconds(1.f);
  EXPECT_FALSE(c->IsGroundedJumped());
  EXPECT_TRUE(c->IsGrounded());
}

TEST_F(FPRigidTest, CustomLocomotionLeavesTheBodyAtRest) {
  Spawn({0, 0.02f, 0});
  Seconds(0.5f);
  c->scripted = {0, 1};
  Seconds(0.5f);
  c->SetLocomotionType(cm::Controller::LocomotionType::Custom);
  const Vec3 at = Pos();
  Seconds(0.5f);
  EXPECT_LT(math::Distance(Pos(), at), 0.05f) << "neither drifting on nor falling";
  c->SetLocomotionType(cm::Controller::LocomotionType::Movement);
  Seconds(0.5f);
  EXPECT_GT(Pos().z, at.z + 1.f);
}

TEST_F(FPRigidTest, CrouchesItsCapsuleAndStandsBackUp) {
  Spawn({0, 0.02f, 0});
  Seconds(0.5f);
  c->Crouch(true);
  Seconds(c->crouchDuration + 0.1f);
  EXPECT_TRUE(c->IsCrouched());
  EXPECT_NEAR(capsule->height(), 1.8f * c->crouchHeightPercent, 1e-3f);
  EXPECT_NEAR(capsule->center().y, 1.8f * c->crouchHeightPercent / 2, 1e-3f) << "the feet stay on the floor";
  EXPECT_NEAR(Pos().y, 0.f, 0.05f);
  c->Crouch(false);
  Seconds(c->crouchDuration + 0.1f);
  EXPECT_NEAR(capsule->height(), 1.8f, 1e-3f);
  EXPECT_NEAR(capsule->center().y, 0.9f, 1e-3f);
}

// Frames shorter than a physics step: a jump is applied to the move once, and told once,
// however many frames pass before the step that carries it out.
TEST_F(FPRigidTest, OneJumpPerPressAtAHighFrameRate) {
  Spawn({0, 0.02f, 0});
  Seconds(0.5f);
  const float dt = 1.f / 240.f;  // about five frames to a physics step
  Frame(dt);
  jumps = 0;
  const Vec3 dir = math::SafeNormalize(Vec3(0, 1, 1));
  c->MakeJump(6.f, dir);  // keeping the run-up speed (none here)
  Frames(3, dt);
  EXPECT_EQ(jumps, 1);
  EXPECT_NEAR(c->GetMoveVector().z, 6.f * dir.z, 0.05f) << "the jump's push forward is not added again each frame";
  Seconds(0.1f);
  EXPECT_EQ(jumps, 1);
  EXPECT_NEAR(c->GetVelocity().z, 6.f * dir.z, 0.1f);
}

}  // namespace
}  // namespace player_test
