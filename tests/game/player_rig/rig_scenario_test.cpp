// The player rig in a level scene, driven by scripted keys and by the touch kit:
// walk a corridor, jump onto a box, crouch under a beam.
#include <cmath>
#include <set>
#include <string>

#include "camera/player_camera/player_camera.h"
#include "game/level/game_manager.h"
#include "game/level/level.h"
#include "engine/anim/animator.h"
#include "engine/render/renderer.h"
#include "game/figures/soldier.h"
#include "game/player_rig/player_body.h"
#include "game/player_rig/player_rig.h"
#include "player/controller_systems/controller_enums.h"
#include "player/controller_systems/player_character_controller.h"
#include "tests/support/player/camera_support.h"
#include "tests/support/player/player_fixture.h"

namespace player_test {
namespace {

using VarnelFPSRuntime::SystemModules::ControllerSystems::ControllerState;
using Key = in::Key;
using outpost::GameManager;
using outpost::Level;

class RigScenario : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    prefs = std::make_unique<PrefsInTemp>();
    // The little level: a corridor along +Z, 3 m wide.
    Floor();
    Box({-1.6f, 1.5f, 15}, {0.2f, 3, 40}, "left wall");
    Box({1.6f, 1.5f, 15}, {0.2f, 3, 40}, "right wall");
    Box({0, 0.25f, 13.75f}, {3, 0.5f, 4.5f}, "box");     // 0.5 m high, z 11.5 .. 16
    Box({0, 1.9f, 20.5f}, {3, 1, 1}, "beam");            // underside at 1.4 m, z 20 .. 21

    // The level flow: a game manager with one level whose start point is the corridor's end.
    GameObject* gmGo = world->CreateGameObject("GameManager");
    gm = gmGo->AddComponent<GameManager>();
    GameObject* levelGo = world->CreateGameObject("Level 1");
    levelGo->SetActive(false);
    level = levelGo->AddComponent<Level>();
    start = world->CreateGameObject("start")->transform();
    start->SetPosition({0, 0.02f, 0});
    level->playerPosition = Ref<Transform>(start);
    gm->levels = {Ref<Level>(level)};

    outpost::PlayerRigOptions options;
    options.position = {20, 0.05f, 20};  // anywhere: the level moves it to its start
    rig = outpost::BuildPlayerRig(options);
    parts = outpost::FindPlayerRigParts(rig);
  }
  void TearDown() override {
    rig = nullptr;
    WorldTest::TearDown();
    prefs.reset();
  }
  Vec3 Pos() const { return rig->transform()->position(); }
  float Top() const { return Pos().y + parts.body->center().y + parts.body->height() / 2; }
  // Steps until `done` or the time runs out; returns the seconds it took (or -1).
  template <class F>
  float RunUntil(F done, float limit) {
    for (float t = 0; t < limit; t += kDt) {
      if (done()) return t;
      Frame();
    }
    return done() ? limit : -1.f;
  }
  void Tap(Key k) {
    in::Script::KeyDown(k);
    Frame();
    in::Script::KeyUp(k);
    Frame();
  }
  // Past the level's start: the rig stands where the level put it, and play begins.
  void StartPlaying() {
    Frames(4);
    ASSERT_NEAR(Pos().x, 0, 1e-3f);
    ASSERT_NEAR(Pos().z, 0, 1e-3f);
    gm->EndBriefing();  // what the quest's start button does to time
    Seconds(0.5f);
  }

  std::unique_ptr<PrefsInTemp> prefs;
  GameManager* gm = nullptr;
  Level* level = nullptr;
  Transform* start = nullptr;
  GameObject* rig = nullptr;
  outpost::PlayerRigParts parts;
};

TEST_F(RigScenario, WalksTheCorridorJumpsOntoTheBoxAndCrouchesUnderTheBeam) {
  ASSERT_NE(parts.controller, nullptr);
  ASSERT_NE(parts.camera, nullptr);
  ASSERT_NE(parts.mainCamera, nullptr);
  EXPECT_TRUE(rig->CompareTag("Player"));
  EXPECT_EQ(gm->CurrentPlayer.get(), rig);
  StartPlaying();
  ASSERT_EQ(world->time().timeScale, 1.f);
  ASSERT_TRUE(parts.controller->IsGrounded());

  // 10 m at the walk speed (5.5 m/s, the light walk): no sooner than 10 / 5.5 s, and
  // only the speeding up later.
  in::Script::KeyDown(Key::LeftAlt);
  in::Script::KeyDown(Key::W);
  const float t10 = RunUntil([&] { return Pos().z >= 10.f; }, 4.f);
  ASSERT_GT(t10, 0.f);
  EXPECT_GE(t10, 10.f / 5.5f);
  EXPECT_LE(t10, 10.f / 5.5f + 0.3f);
  EXPECT_FLOAT_EQ(parts.controller->GetSpeed(), 5.5f);
  EXPECT_TRUE(parts.controller->HasState(ControllerState::Walking));
  EXPECT_NEAR(Pos().x, 0, 0.05f);

  // Onto the 0.5 m box: one jump on the way, landing on its top.
  ASSERT_GE(RunUntil([&] { return Pos().z >= 10.2f; }, 1.f), 0.f);
  Tap(Key::Space);
  float peak = 0;
  RunUntil(
      [&] {
        peak = std::max(peak, Pos().y);
        return parts.controller->IsGrounded() && Pos().z > 11.5f;
      },
      2.f);
  Seconds(0.1f);  // the generous ground probe reports the top a little before touching it
  EXPECT_TRUE(parts.controller->IsGrounded());
  EXPECT_GT(peak, 1.f);
  EXPECT_NEAR(Pos().y, 0.5f, 0.08f);
  EXPECT_GT(Pos().z, 11.5f);
  EXPECT_LT(Pos().z, 16.f);

  // Off its far end, then crouch (the button toggles) and walk under the beam.
  ASSERT_GE(RunUntil([&] { return Pos().z >= 17.f && Pos().y < 0.1f; }, 3.f), 0.f);
  const float standingEye = parts.hinge->localPosition().y;
  Tap(Key::C);
  bool stayedDown = true;
  float highest = 0;
  const float through = RunUntil(
      [&] {
        if (Pos().z > 19.6f && Pos().z < 21.4f) {
          highest = std::max(highest, Top());
          stayedDown = stayedDown && parts.controller->IsCrouched();
        }
        return Pos().z >= 22.f;
      },
      4.f);
  EXPECT_GE(through, 0.f);
  EXPECT_TRUE(stayedDown);
  EXPECT_LT(highest, 1.4f);
  EXPECT_TRUE(parts.controller->HasState(ControllerState::Crouched));
  EXPECT_LT(parts.hinge->localPosition().y, standingEye - 0.5f);  // the view went down too
  in::Script::KeyUp(Key::W);
  in::Script::KeyUp(Key::LeftAlt);
}

TEST_F(RigScenario, StandingUpIsBlockedByTheBeamForAStandingBody) {
  // Without crouching the same walk stops at the beam: the course really needs it.
  StartPlaying();
  rig->transform()->SetPosition({0, 0.02f, 17});
  Frames(2);
  in::Script::KeyDown(Key::W);
  Seconds(2.f);
  EXPECT_LT(Pos().z, 20.f);
  in::Script::KeyUp(Key::W);
}

TEST_F(RigScenario, TouchJoystickLookAndButtonsDriveTheRig) {
  StartPlaying();
  using TC = in::touch::TouchControls;
  TC::DeclareAxis("Vertical");
  TC::SetAxis("Vertical", 0.5f);  // half-way counts as fully deflected
  Seconds(1.f);
  EXPECT_FLOAT_EQ(parts.controller->GetSpeed(), 7.5f);
  EXPECT_GT(Pos().z, 5.f);

  TC::PressButton("Sprint", 0);
  Frame();
  TC::ReleaseButton("Sprint", 0);
  Seconds(0.3f);
  EXPECT_TRUE(parts.controller->IsSprint());
  EXPECT_FLOAT_EQ(parts.controller->GetSpeed(), 8.5f);

  TC::PressButton("Jump", 1);
  Frame();
  TC::ReleaseButton("Jump", 1);
  Seconds(0.2f);
  EXPECT_FALSE(parts.controller->IsGrounded());
  TC::SetAxis("Vertical", 0);
  Seconds(1.5f);

  // Look drag: "Mouse X" through the input facade turns the body.
  const float yaw = rig->transform()->eulerAngles().y;
  TC::DeclareAxis("Mouse X");
  for (int i = 0; i < 16; ++i) {
    TC::AddAxisDelta("Mouse X", 1.f);
    Frame();
  }
  Seconds(0.5f);
  EXPECT_GT(math::DeltaAngle(yaw, rig->transform()->eulerAngles().y), 5.f);

  TC::PressButton("Zoom", 2);
  Frame();
  TC::ReleaseButton("Zoom", 2);
  Seconds(0.5f);
  EXPECT_TRUE(parts.camera->IsZooming());
  EXPECT_NEAR(FieldOfView(parts.mainCamera), 50.f, 1e-4f);
}

// The player's own body: its legs show and the rest only throws a shadow (a whole
// soldier with the rifle in its hands, never a floating gun); it keeps pace with the rig.
TEST_F(RigScenario, TheBodyShowsItsLegsCastsAWholeShadowAndKeepsPace) {
  GameObject* body = nullptr;
  for (Transform* c : rig->transform()->children())
    if (c->gameObject()->name() == outpost::kPlayerBodyName) body = c->gameObject();
  ASSERT_NE(body, nullptr);
  // Every joint throws a shadow; only the legs and boots are drawn.
  std::set<std::string> casting;
  int legs = 0;
  for (auto* r : body->GetComponentsInChildren<MeshRenderer>(true)) {
    if (!r->enabled()) continue;
    const std::string joint = r->transform()->parent()->gameObject()->name();
    const bool leg = joint.find("Leg") != std::string::npos || joint.find("Foot") != std::string::npos;
    if (r->castShadows()) casting.insert(joint);
    if (!r->shadowsOnly()) {
      EXPECT_TRUE(leg) << joint << " is drawn into the first-person view";
      ++legs;
    }
  }
  EXPECT_GE(legs, 6);
  for (const char* joint : {"Hips", "Chest", "Head", "LeftUpperArm", "RightHand", "LeftLowerLeg", "RightFoot", "Rifle"})
    EXPECT_TRUE(casting.count(joint)) << joint << " throws no shadow";
  // The rifle's shadow comes from the body's hands.
  const Transform* rifle = body->transform()->Find(outpost::figures::soldier_paths::kRifle);
  ASSERT_NE(rifle, nullptr);
  int rifleCasters = 0;
  for (auto* r : rifle->gameObject()->GetComponentsInChildren<MeshRenderer>(true)) {
    if (!r->enabled()) continue;
    EXPECT_TRUE(r->shadowsOnly()) << "the body's rifle is never drawn: the view model is";
    rifleCasters += r->castShadows();
  }
  EXPECT_GT(rifleCasters, 0);

  auto* anim = body->GetComponent<Animator>();
  ASSERT_NE(anim, nullptr);
  StartPlaying();
  EXPECT_NEAR(anim->GetFloat("Speed"), 0.f, 1e-3f);
  in::Script::KeyDown(Key::W);
  Seconds(1.f);
  EXPECT_GT(anim->GetFloat("Speed"), 1.5f) << "the rig runs, so do the legs";
  const Vec3 bodyAt = body->transform()->position();
  EXPECT_NEAR(math::Distance(Vec3(bodyAt.x, 0, bodyAt.z), Vec3(Pos().x, 0, Pos().z)), 0.22f, 0.01f)
      << "the body stays with the rig (no root motion of its own)";
  in::Script::KeyUp(Key::W);
  Seconds(1.f);
  EXPECT_NEAR(anim->GetFloat("Speed"), 0.f, 1e-3f);
}

}  // namespace
}  // namespace player_test
