// The layered player controllers (PlayerCharacterController, PlayerRigidbodyController)
// on the real physics.
#include <cmath>
#include <string>
#include <vector>

#include "game/level/level_flow.h"
#include "player/controller_systems/controller_systems.h"
#include "tests/support/player/player_fixture.h"

namespace player_test {
namespace {

namespace csys = VarnelFPSRuntime::SystemModules::ControllerSystems;
using csys::ControllerState;
using csys::PlayerCharacterController;
using csys::PlayerController;
using S = ControllerState;
using Speed = PlayerController::DefaultSpeed;

class ScriptedPlayer : public PlayerCharacterController {
 public:
  Vec2 scripted{0, 0};

 protected:
  void ReadInput() override { inputVector = scripted; }
};

// Stands in for the player camera's zoom state.
class FakeZoom : public Component, public VarnelFPSRuntime::SystemModules::ControllerModules::ICameraZoom {
 public:
  void ZoomIn() override { zooming = true; }
  void ZoomOut() override { zooming = false; }
  bool IsZooming() const override { return zooming; }
  bool zooming = false;
};

class LayeredTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Build();
  }
  void Build(bool inAir = false, bool crouchBeforeFirstFrame = false) {
    world.reset();
    world = std::make_unique<World>();
    Floor();
    player = world->CreateGameObject("player");
    player->SetActive(false);
    player->SetLayer(playerLayer);
    player->transform()->SetPosition({0, inAir ? 10.f : 0.05f, 0});
    body = player->AddComponent<CharacterController>();
    body->SetHeight(1.8f);
    body->SetRadius(0.35f);
    body->SetSkinWidth(0.05f);
    body->SetCenter({0, 0.95f, 0});
    pc = player->AddComponent<ScriptedPlayer>();
    zoom = player->AddComponent<FakeZoom>();
    pc->SetPlayerCamera(zoom);
    jumps = 0;
    pc->OnJumpCallback.Add([this] { ++jumps; });
    player->SetActive(true);
    if (crouchBeforeFirstFrame) pc->Crouch(true);
  }
  float Feet() const { return player->transform()->position().y; }
  GameObject* player = nullptr;
  CharacterController* body = nullptr;
  ScriptedPlayer* pc = nullptr;
  FakeZoom* zoom = nullptr;
  int jumps = 0;
};

TEST_F(LayeredTest, SpeedAndStateFlags) {
  struct Case {
    const char* name;
    Speed mode;
    Vec2 input;
    bool sprint, lightWalk, crouch, zoom;
    float speed;
    ControllerState state;
  } cases[] = {
      {"run forward", Speed::Run, {0, 1}, false, false, false, false, 7.5f, S::Running},
      {"sprint forward", Speed::Run, {0, 1}, true, false, false, false, 8.5f, S::Sprinting},
      {"sprint diagonally: not a sprint direction", Speed::Run, {1, 1}, true, false, false, false, 7.5f, S::Running},
      {"run sideways", Speed::Run, {-1, 0}, false, false, false, false, 7.5f * 0.75f, S::Running},
      {"run backward diagonally", Speed::Run, {1, -1}, false, false, false, false, 7.5f * 0.5f, S::Running},
      // The family's base walk speed is 8: the light walk is faster than the run.
      {"light walk", Speed::Run, {0, 1}, false, true, false, false, 8.f, S::Walking},
      {"crouched", Speed::Run, {0, 1}, false, false, true, false, 3.25f, S::Walking | S::Crouched},
      {"zoom", Speed::Run, {0, 1}, false, false, false, true, 4.f, S::Walking | S::Zooming},
      {"crouch and zoom", Speed::Run, {0, 1}, false, false, true, true, 2.5f, S::Crouched | S::Zooming},
      {"no input", Speed::Run, {0, 0}, false, false, false, false, 0.f, S::Idle},
      {"walk mode", Speed::Walk, {0, 1}, false, false, false, false, 8.f, S::Walking},
      {"walk mode sprint runs", Speed::Walk, {0, 1}, true, false, false, false, 7.5f, S::Running},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build();
    pc->defaultSpeed = c.mode;
    Frames(2);
    if (c.sprint) pc->SprintAction(Performed());
    if (c.lightWalk) pc->LightWalkAction(Performed());
    if (c.crouch) pc->Crouch(true);
    zoom->zooming = c.zoom;
    pc->scripted = c.input;
    Seconds(0.75f);
    EXPECT_FLOAT_EQ(pc->GetSpeed(), c.speed);
    EXPECT_EQ(static_cast<int>(pc->GetState()), static_cast<int>(c.state));
    // The body really moves at the speed asked for (smoothing has settled by now).
    if (c.speed > 0) {
      EXPECT_NEAR(math::Magnitude(pc->GetVelocity() * Vec3(1, 0, 1)), c.speed, 0.05f);
    }
  }
}

TEST_F(LayeredTest, SprintPressToggles) {
  PrefsInTemp prefs;
  GameObject* hud = world->CreateGameObject("hud");
  auto* ui = hud->AddComponent<GamePlay_UI_Manager>();
  GameObject* indicator = world->CreateGameObject("sprint pressed");
  indicator->SetActive(false);
  ui->SprintBtnPressed = Ref<GameObject>(indicator);
  pc->crouchDuration = 0;
  pc->scripted = {0, 1};
  Frames(2);
  pc->Crouch(true);
  Frames(3);
  ASSERT_TRUE(pc->IsCrouched());

  pc->SprintAction(Performed());  // on: stands up, shows the indicator
  pc->SprintAction(Canceled());   // letting go changes nothing
  Seconds(0.5f);
  EXPECT_TRUE(pc->IsSprint());
  EXPECT_FALSE(pc->IsCrouched());
  EXPECT_TRUE(indicator->activeSelf());
  EXPECT_FLOAT_EQ(pc->GetSpeed(), 8.5f);
  pc->SprintAction(Performed());  // off
  Frame();
  EXPECT_FALSE(pc->IsSprint());
  EXPECT_FALSE(indicator->activeSelf());
  EXPECT_FLOAT_EQ(pc->GetSpeed(), 7.5f);

  // Without a HUD the indicator step is skipped; the toggle still works.
  Destroy(hud);
  Frame();
  ASSERT_EQ(GamePlay_UI_Manager::ins(), nullptr);
  pc->SprintAction(Performed());
  Frame();
  EXPECT_TRUE(pc->IsSprint());
}

TEST_F(LayeredTest, JumpPermission) {
  struct Case {
    const char* name;
    bool startInAir;
    bool jumpInAir;
    bool crouched;
    std::vector<float> presses;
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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build(c.startInAir);
    pc->jumpInAir = c.jumpInAir;
    if (c.crouched) pc->Crouch(true);
    int frame = 0;
    for (float at : c.presses) {
      const int until = static_cast<int>(std::lround(at / kDt));
      for (; frame < until; ++frame) Frame();
      pc->JumpAction(Performed());
    }
    Frames(4);
    EXPECT_EQ(jumps, c.jumps);
  }
}

TEST_F(LayeredTest, AfterAJumpNotGroundedUntilTheProbeHasLostTheGroundOnce) {
  int air = 0, grounded = 0;
  pc->OnBecomeAirCallback.Add([&] { ++air; });
  pc->OnGroundedCallback.Add([&] { ++grounded; });
  Seconds(0.5f);
  ASSERT_TRUE(pc->IsGrounded());
  pc->JumpAction(Performed());
  Frame();
  EXPECT_FALSE(pc->IsGrounded());  // at once, though the probe still reaches the floor
  EXPECT_GT(Feet(), 0.05f);
  float peak = 0;
  for (int i = 0; i < 128; ++i) {
    Frame();
    peak = std::max(peak, Feet());
  }
  // v²/2g with the family's gravity multiplier: 8.5² / (2 × 9.81 × 2.25) = 1.64 m.
  EXPECT_NEAR(peak, 1.64f, 0.1f);
  EXPECT_TRUE(pc->IsGrounded());
  EXPECT_EQ(air, 1);
  EXPECT_EQ(grounded, 1);
  EXPECT_EQ(pc->GetStoredJumpCount(), 0);
}

TEST_F(LayeredTest, AJumpUnderALowCeilingDoesNotStayInTheAir) {
  Seconds(0.5f);
  const float top = Feet() + body->center().y + body->height() / 2;
  Box({0, top + 0.03f + 0.1f, 0}, {4, 0.2f, 4}, "ceiling");
  Frame();
  pc->JumpAction(Performed());
  Seconds(1.f);
  EXPECT_EQ(jumps, 1);
  EXPECT_FALSE(pc->IsGroundedJumped());
  EXPECT_TRUE(pc->IsGrounded());
  EXPECT_FALSE(pc->HasState(S::InAir));
  EXPECT_EQ(pc->GetBecomeInAirState(), 0);
  pc->JumpAction(Performed());
  Frame();
  EXPECT_EQ(jumps, 2);
}

TEST_F(LayeredTest, CrouchedUnderABeamStaysCrouchedAndGetsThrough) {
  // A beam whose underside is 1.4 m up, 2 m deep, across the way 3 m ahead.
  Box({0, 1.4f + 0.5f, 4}, {6, 1, 2}, "beam");
  pc->scripted = {0, 1};
  pc->defaultSpeed = Speed::Walk;
  Frames(2);
  pc->CrouchAction(Performed());  // toggles
  pc->CrouchAction(Canceled());
  float highest = 0;
  bool alwaysCrouched = true;
  for (int i = 0; i < 192; ++i) {
    Frame();
    const float z = player->transform()->position().z;
    if (i > 40 && z > 2.5f && z < 5.5f) {
      highest = std::max(highest, Feet() + body->center().y + body->height() / 2);
      alwaysCrouched = alwaysCrouched && pc->IsCrouched() && body->height() == pc->GetCrouchControllerHeight();
    }
  }
  EXPECT_GT(player->transform()->position().z, 6.f);
  EXPECT_TRUE(alwaysCrouched);
  EXPECT_LT(highest, 1.4f);
  EXPECT_TRUE(pc->HasState(S::Crouched));
}

TEST_F(LayeredTest, CrouchTakesItsDurationAndNeverNaN) {
  struct Case {
    const char* name;
    float duration;
    int steps;  // crouching notifications until the curve reaches 1
  } cases[] = {{"0.5 s", 0.5f, 32}, {"0 s", 0.f, 1}, {"NaN", std::nanf(""), 1}, {"negative", -2.f, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build();
    pc->crouchDuration = c.duration;
    std::vector<float> values;
    pc->OnCrouchingCallback.Add([&](bool crouch, float a) {
      EXPECT_TRUE(crouch);
      values.push_back(a);
    });
    Frames(4);
    pc->Crouch(true);
    Seconds(1.f);
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(static_cast<int>(values.size()), c.steps);
    EXPECT_EQ(values.back(), 1.f);
    for (float v : values) EXPECT_TRUE(std::isfinite(v));
    EXPECT_FLOAT_EQ(body->height(), 1.8f * 0.6f);
    EXPECT_FLOAT_EQ(body->center().y, 1.8f * 0.6f / 2);
  }
}

TEST_F(LayeredTest, CrouchAskedBeforeTheFirstFrameHappensOnceSetUp) {
  Build(false, /*crouchBeforeFirstFrame=*/true);
  Seconds(1.f);
  EXPECT_TRUE(pc->IsCrouched());
  EXPECT_FLOAT_EQ(pc->GetDefaultControllerHeight(), 1.8f);
  EXPECT_FLOAT_EQ(body->height(), 1.8f * 0.6f);
}

TEST_F(LayeredTest, KinematicStopsMovementButNotTheProbesAndFlags) {
  pc->scripted = {0, 1};
  Seconds(0.25f);
  pc->IsKinematic(true);
  const Vec3 at = player->transform()->position();
  Seconds(0.5f);
  EXPECT_EQ(player->transform()->position(), at);
  EXPECT_TRUE(pc->IsGrounded());
  EXPECT_EQ(static_cast<int>(pc->GetState()), static_cast<int>(S::Running));
  pc->IsKinematic(false);
  Seconds(0.5f);
  EXPECT_GT(player->transform()->position().z, at.z + 1.f);
}

TEST_F(LayeredTest, AgainstAWallTheVerticalSpeedDoesNotPileUp) {
  pc->wallCheckRange = 0.5f;  // long enough to reach past the capsule
  Box({0, 1, 1.2f}, {6, 2.2f, 0.2f}, "wall");
  pc->scripted = {0, 1};
  Seconds(2.f);
  EXPECT_TRUE(pc->HasWallObstacle());
  EXPECT_GT(pc->GetMovementVector().y, -1.f);
  // Stepping back off a ledge later would otherwise start with a huge fall speed.
  EXPECT_TRUE(pc->IsGrounded());
}

TEST_F(LayeredTest, PushesALooseBody) {
  GameObject* crate = Box({0, 0.4f, 1.5f}, {0.8f, 0.8f, 0.8f}, "crate");
  crate->AddComponent<Rigidbody>()->SetMass(1);
  crate->GetComponent<BoxCollider>()->SetMaterial(
      {0, 0, 0, PhysicMaterialCombine::Minimum, PhysicMaterialCombine::Minimum});
  Frames(5);
  pc->scripted = {0, 1};
  Seconds(1.f);
  EXPECT_GT(crate->transform()->position().z, 1.7f);
}

TEST_F(LayeredTest, RigidbodyBodyMovesAndPicksItsMaterial) {
  world.reset();
  world = std::make_unique<World>();
  Floor();
  class ScriptedRb : public csys::PlayerRigidbodyController {
   public:
    Vec2 scripted{0, 0};

   protected:
    void ReadInput() override { inputVector = scripted; }
  };
  GameObject* g = world->CreateGameObject("rb player");
  g->SetActive(false);
  g->SetLayer(playerLayer);
  g->transform()->SetPosition({0, 0.02f, 0});
  auto* capsule = g->AddComponent<CapsuleCollider>(0.35f, 1.8f);
  capsule->SetCenter({0, 0.9f, 0});
  auto* rb = g->AddComponent<Rigidbody>();
  rb->SetUseGravity(false);  // the controller applies gravity itself
  rb->SetConstraints(kFreezeRotation);
  auto* p = g->AddComponent<ScriptedRb>();
  g->SetActive(true);
  Seconds(0.5f);
  EXPECT_EQ(p->CurrentMaterialIndex(), 0);
  EXPECT_EQ(capsule->material().staticFriction, 1.f);
  p->scripted = {0, 1};
  Seconds(1.f);
  EXPECT_EQ(p->CurrentMaterialIndex(), 1);
  EXPECT_EQ(capsule->material().frictionCombine, PhysicMaterialCombine::Multiply);
  EXPECT_NEAR(rb->velocity().z, 7.5f, 0.25f);  // less the floor's friction in the step
  p->JumpAction(Performed());
  Seconds(0.1f);
  EXPECT_EQ(p->CurrentMaterialIndex(), 2);
  EXPECT_EQ(capsule->material().dynamicFriction, 0.f);
}

}  // namespace
}  // namespace player_test
