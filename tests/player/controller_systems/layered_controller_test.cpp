// The layered player controllers (PlayerCharacterController, PlayerRigidbodyController)
// on the real physics.
#include <cmath>
#include <string>
#include <vector>

#include "game/level/gameplay_ui_manager.h"
#include "player/controller_systems/player_character_controller.h"
#include "player/controller_systems/player_rigidbody_controller.h"
#include "tests/support/player/controller_families.h"
#include "tests/support/player/player_fixture.h"

namespace player_test {
namespace {

using csys::ControllerState;
using csys::PlayerController;
using S = ControllerState;
using outpost::GamePlay_UI_Manager;
using Speed = PlayerController::DefaultSpeed;

// Records what the sprint toggle asks of the HUD's mark; the log lives outside the
// component, so a call after the component died would still show.
class MarkRecorder : public Component, public csys::ISprintIndicator {
 public:
  // Left null, the recorder ignores calls, so it can be registered before a test hands it a log.
  std::vector<bool>* log = nullptr;
  void SetSprintIndicator(bool on) override {
    if (log) log->push_back(on);
  }
};

// SetUp builds one player per test, and a test may call Build again for a fresh start. Each call
// replaces the world, so pointers taken before it must not be used afterwards.
class LayeredTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Build();
  }
  void Build(bool inAir = false, bool crouchBeforeFirstFrame = false) {
    // Destroys the old world before the new one is constructed; a plain assignment would build the
    // new one while the old was still alive.
    world.reset();
    world = std::make_unique<World>();
    Floor();
    player = world->CreateGameObject("player");
    // Kept inactive until layer, position, body and controller are all in place, then switched on
    // at the end of the setup.
    player->SetActive(false);
    player->SetLayer(playerLayer);
    player->transform()->SetPosition({0, inAir ? 10.f : 0.05f, 0});
    body = player->AddComponent<CharacterController>();
    body->SetHeight(1.8f);
    body->SetRadius(0.35f);
    body->SetSkinWidth(0.05f);
    // The centre is half the height plus the skin width, 0.9 + 0.05, so the capsule's bottom sits
    // 0.05 m above the transform.
    body->SetCenter({0, 0.95f, 0});
    pc = LayeredFamily::Attach(*world, player);
    jumps = 0;
    pc->OnJumpCallback.Add([this] { ++jumps; });
    player->SetActive(true);
    if (crouchBeforeFirstFrame) pc->Crouch(true);
  }
  float Feet() const { return player->transform()->position().y; }
  GameObject* player = nullptr;
  CharacterController* body = nullptr;
  ScriptedPlayer* pc = nullptr;
  int jumps = 0;
};

TEST_F(LayeredTest, SprintPressToggles) {
  PrefsInTemp prefs;
  GameObject* hud = world->CreateGameObject("hud");
  auto* ui = hud->AddComponent<GamePlay_UI_Manager>();
  GameObject* indicator = world->CreateGameObject("sprint pressed");
  indicator->SetActive(false);
  ui->SprintBtnPressed = Ref<GameObject>(indicator);
  // The game's HUD puts itself forward as the sprint mark when it wakes.
  ASSERT_EQ(PlayerController::GetSprintIndicator(), static_cast<csys::ISprintIndicator*>(ui));
  // With no crouch time the crouch is complete within the three frames below, so the sprint press
  // starts from a finished crouch.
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
  // The destroyed HUD is gone only once a frame has run, so the null check has to follow it.
  Frame();
  ASSERT_EQ(GamePlay_UI_Manager::ins(), nullptr);
  pc->SprintAction(Performed());
  Frame();
  EXPECT_TRUE(pc->IsSprint());
}

TEST_F(LayeredTest, SprintToggleDrivesTheRegisteredIndicatorAndSkipsADestroyedOne) {
  std::vector<bool> log;
  GameObject* hud = world->CreateGameObject("hud");
  auto* mark = hud->AddComponent<MarkRecorder>();
  mark->log = &log;
  PlayerController::SetSprintIndicator(mark);
  Frames(2);
  pc->SprintAction(Performed());
  pc->SprintAction(Canceled());
  pc->SprintAction(Performed());
  // No frame runs between the presses, so the mark is told inside the action itself. Press,
  // release, press gives two entries because the release adds none.
  EXPECT_EQ(log, (std::vector<bool>{true, false}));

  Destroy(hud);
  Frame();
  EXPECT_EQ(PlayerController::GetSprintIndicator(), nullptr);
  pc->SprintAction(Performed());
  // Sprint was off after the last logged press, so these two turn it on and off again, and the log
  // must still hold its two old entries.
  pc->SprintAction(Performed());
  EXPECT_EQ(log.size(), 2u);
  EXPECT_FALSE(pc->IsSprint());  // the toggle itself goes on without a HUD
}

// Crouched, the 1.8 m body is 1.08 m tall and fits under the 1.4 m gap, while a standing one would
// not. The beam spans z from 3 to 5.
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
    // Looks from half a metre before the beam to half a metre past it, more than the 0.35 m
    // radius. The first frames are skipped because the height is compared exactly and must have
    // finished shrinking.
    if (i > 40 && z > 2.5f && z < 5.5f) {
      highest = std::max(highest, Feet() + body->center().y + body->height() / 2);
      alwaysCrouched = alwaysCrouched && pc->IsCrouched() && body->height() == pc->GetCrouchControllerHeight();
    }
  }
  // A player stopped short of the beam would leave both tracked values at their passing defaults,
  // so this check is what proves the passage took place.
  EXPECT_GT(player->transform()->position().z, 6.f);
  EXPECT_TRUE(alwaysCrouched);
  EXPECT_LT(highest, 1.4f);
  EXPECT_TRUE(pc->HasState(S::Crouched));
}

// At 64 frames a second a 0.5 s crouch takes 32 notifications. A zero, negative or NaN duration
// must finish in a single one with the value 1, not divide its way to a non-finite height.
TEST_F(LayeredTest, CrouchTakesItsDurationAndNeverNaN) {
  struct Case {
    const char* name;
    float duration;
    int steps;  // crouching notifications until the curve reaches 1
  } cases[] = {{"0.5 s", 0.5f, 32}, {"0 s", 0.f, 1}, {"NaN", std::nanf(""), 1}, {"negative", -2.f, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new player for each case, so that it starts standing and carries no callback from the case
    // before.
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
    // Half the crouched height, 0.54 m, which puts the capsule's bottom at the transform itself.
    EXPECT_FLOAT_EQ(body->center().y, 1.8f * 0.6f / 2);
  }
}

TEST_F(LayeredTest, KinematicStopsMovementButNotTheProbesAndFlags) {
  pc->scripted = {0, 1};
  Seconds(0.25f);
  pc->IsKinematic(true);
  const Vec3 at = player->transform()->position();
  Seconds(0.5f);
  // Compared exactly: not even a small drift or a settling fall is allowed while kinematic.
  EXPECT_EQ(player->transform()->position(), at);
  EXPECT_TRUE(pc->IsGrounded());
  // The forward input is still held, so the state goes on reporting a run although the body stands
  // still.
  EXPECT_EQ(static_cast<int>(pc->GetState()), static_cast<int>(S::Running));
  pc->IsKinematic(false);
  Seconds(0.5f);
  EXPECT_GT(player->transform()->position().z, at.z + 1.f);
}

// The wall's near face is at z = 1.1, so the player is soon pressed against it and stays there for
// most of the two seconds. Gravity added up over that time would be far below the -1 allowed here.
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

TEST_F(LayeredTest, RigidbodyBodyMovesAndPicksItsMaterial) {
  // Replaces the world SetUp built, so the fixture's own player, body and pc are dead from here on
  // and only the locals below may be used.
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
  // Index 0 is worn standing, 1 moving and 2 in the air; each check pairs the index with a
  // property of the material the capsule really has.
  EXPECT_EQ(p->CurrentMaterialIndex(), 0);
  EXPECT_EQ(capsule->material().staticFriction, 1.f);
  p->scripted = {0, 1};
  Seconds(1.f);
  EXPECT_EQ(p->CurrentMaterialIndex(), 1);
  EXPECT_EQ(capsule->material().frictionCombine, PhysicMaterialCombine::Multiply);
  EXPECT_NEAR(rb->velocity().z, 7.5f, 0.25f);  // less the floor's friction in the step
  p->JumpAction(Performed());
  // Short enough that the body is still in the air when the material is read.
  Seconds(0.1f);
  EXPECT_EQ(p->CurrentMaterialIndex(), 2);
  EXPECT_EQ(capsule->material().dynamicFriction, 0.f);
}

}  // namespace
}  // namespace player_test
