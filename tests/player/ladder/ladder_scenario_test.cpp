// The real level scene, headless: the player walks up to a watchtower's ladder with
// the touch joystick, climbs it, steps off onto the platform and stands there; then
// turns round, climbs back down and walks away.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "camera/player_camera/player_camera.h"
#include "engine/base/mathx.h"
#include "engine/input/devices.h"
#include "engine/input/touch_controls.h"
#include "engine/physics/physics.h"
#include "game/level/game_manager.h"
#include "game/level/gameplay_ui_manager.h"
#include "game/player_rig/player_rig.h"
#include "game/progress/db.h"
#include "game/scenes/scenes.h"
#include "health/character/ai_character_health.h"
#include "player/controller_systems/player_character_controller.h"
#include "player/ladder/interactive_ladder.h"
#include "player/ladder/ladder_climb_system.h"
#include "tests/support/level/level_scene_fixture.h"

namespace {

using namespace outpost;
using engine::Vec3;
using TC = engine::input::touch::TouchControls;
using VarnelFPSRuntime::SystemModules::ControllerModules::InteractiveLadder;
namespace math = engine::math;

constexpr float kDt = 1.f / 60.f;
constexpr float kPlatformFloor = 6.3f;  // a watchtower's platform, from the ground

struct WatchtowerLadder : level_test::LevelSceneTest {
  WatchtowerLadder() : LevelSceneTest("ladder") {}

  engine::GameObject* rig = nullptr;
  PlayerRigParts parts;

  void SetUp() override {
    LevelSceneTest::SetUp();
    DB::Mode_ID(0);
    DB::SetModeLocalLevel(0, 0);
    ASSERT_TRUE(w->LoadScene(LevelSceneForMode(0)));
    Frames(3);
    ASSERT_NE(GamePlay_UI_Manager::ins(), nullptr);
    GamePlay_UI_Manager::ins()->StartQuest();
    Frames(2);
    rig = w->FindWithTag("Player");
    ASSERT_NE(rig, nullptr);
    parts = FindPlayerRigParts(rig);
    ASSERT_NE(parts.ladders, nullptr);
    TC::DeclareAxis("Vertical");
  }
  void TearDown() override {
    TC::Reset();
    LevelSceneTest::TearDown();
  }
  // One frame as the game's loop runs it. The soldiers are kept asleep: this is about
  // the climb, not the fight.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      for (engine::GameObject* e : w->FindGameObjectsWithTag("Enemy"))
        if (auto* ai = e->GetComponent<VarnelFPSRuntime::AIModules::ICharacterAI>()) ai->Sleep();
      engine::input::Update();
      w->Tick(kDt);
    }
  }
  template <class Done>
  bool RunUntil(Done done, float seconds) {
    for (float t = 0; t < seconds; t += kDt) {
      if (done()) return true;
      Frames(1);
    }
    return done();
  }
  Vec3 Feet() const { return rig->transform()->position(); }
  float Yaw() const { return rig->transform()->eulerAngles().y; }
  // Turns the view by the camera's own rotation input until the body faces `yaw`.
  void TurnTo(float yaw) {
    parts.camera->AddRotation({math::DeltaAngle(Yaw(), yaw), 0});
    RunUntil([&] { return std::abs(math::DeltaAngle(Yaw(), yaw)) < 1.f; }, 2.f);
  }
};

TEST_F(WatchtowerLadder, WalkUpClimbStandOnThePlatformAndComeBackDown) {
  std::vector<InteractiveLadder*> ladders = w->FindObjectsOfType<InteractiveLadder>();
  ASSERT_EQ(ladders.size(), 2u) << "one ladder on each watchtower";
  for (InteractiveLadder* ladder : ladders) {
    SCOPED_TRACE(ladder->transform()->parent()->position().x);
    const Vec3 tower = ladder->transform()->parent()->position();
    const Vec3 face = ladder->Facing();
    // Four metres out from the ladder, looking at it.
    rig->transform()->SetPosition(ladder->transform()->position() + face * 4.f + Vec3(0, 0.05f, 0));
    Frames(2);
    TurnTo(math::Rad2Deg(std::atan2(-face.x, -face.z)));

    TC::SetAxis("Vertical", 1.f);  // stick forward
    ASSERT_TRUE(RunUntil([&] { return parts.ladders->IsClimbing(); }, 3.f)) << "walked up to the ladder and onto it";
    EXPECT_EQ(parts.ladders->GetLadder(), ladder);
    ASSERT_TRUE(RunUntil([&] { return !parts.ladders->IsClimbing(); }, 8.f)) << "climbed up and stepped off";
    TC::SetAxis("Vertical", 0.f);
    Frames(60);

    EXPECT_NEAR(Feet().y, tower.y + kPlatformFloor, 0.1f) << "on the platform's floor";
    EXPECT_TRUE(parts.controller->IsGrounded());
    EXPECT_LT(std::abs(Feet().x - tower.x), 1.9f);
    EXPECT_LT(std::abs(Feet().z - tower.z), 1.9f);
    // Standing, not sliding off: still there a second later.
    const Vec3 standing = Feet();
    Frames(60);
    EXPECT_LT(math::Distance(Feet(), standing), 0.05f);

    // Turn round and walk back to the gap in the rail: onto the ladder's top and down.
    TurnTo(math::Rad2Deg(std::atan2(face.x, face.z)));
    TC::SetAxis("Vertical", 1.f);
    ASSERT_TRUE(RunUntil([&] { return parts.ladders->IsClimbing(); }, 3.f)) << "onto the ladder from the top";
    ASSERT_TRUE(RunUntil([&] { return !parts.ladders->IsClimbing(); }, 8.f)) << "down and off at the foot";
    EXPECT_LT(Feet().y, tower.y + 0.3f);
    Frames(30);
    EXPECT_TRUE(parts.controller->IsGrounded());
    EXPECT_GT(math::Dot(Feet() - ladder->transform()->position(), face), 1.f) << "walked on, away from the tower";
    TC::SetAxis("Vertical", 0.f);
    Frames(10);
  }
}

// The desktop way: W walks into the ladder and climbs, Space lets go half-way up and
// the player drops back to the ground, free to walk.
TEST_F(WatchtowerLadder, KeysClimbAndSpaceLetsGo) {
  using Key = engine::input::Key;
  namespace script = engine::input::Script;
  InteractiveLadder* ladder = w->FindObjectOfType<InteractiveLadder>();
  ASSERT_NE(ladder, nullptr);
  const Vec3 face = ladder->Facing();
  rig->transform()->SetPosition(ladder->transform()->position() + face * 3.f + Vec3(0, 0.05f, 0));
  Frames(2);
  TurnTo(math::Rad2Deg(std::atan2(-face.x, -face.z)));
  script::KeyDown(Key::W);
  ASSERT_TRUE(RunUntil([&] { return Feet().y > 3.f; }, 5.f)) << "climbing";
  ASSERT_TRUE(parts.ladders->IsClimbing());
  script::KeyUp(Key::W);
  script::KeyDown(Key::Space);
  Frames(1);
  script::KeyUp(Key::Space);
  Frames(1);
  EXPECT_FALSE(parts.ladders->IsClimbing());
  ASSERT_TRUE(RunUntil([&] { return parts.controller->IsGrounded() && Feet().y < 0.3f; }, 3.f)) << "dropped to the ground";
  const Vec3 at = Feet();
  script::KeyDown(Key::S);
  Frames(30);
  script::KeyUp(Key::S);
  EXPECT_GT(math::Distance(Feet(), at), 1.f) << "walking again";
}

}  // namespace
