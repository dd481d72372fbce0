// The guns' red dot in the real level, headless: it comes up while the player aims down
// the rifle and goes again when the aim is let go; with the sniper equipped there is none.
#include <gtest/gtest.h>

#include "camera/player_camera/player_camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas_group.h"
#include "game/level/game_manager.h"
#include "game/level/gameplay_ui_manager.h"
#include "game/progress/db.h"
#include "game/scenes/scenes.h"
#include "tests/support/level/level_scene_fixture.h"
#include "weapons/scopes/holographic_sight.h"

namespace {

using namespace outpost;
using VarnelFPSRuntime::SystemModules::CameraSystems::FirstPersonCamera;
using VarnelFPSRuntime::WeaponModules::HolographicSight;

struct AimSightScenario : level_test::LevelSceneTest {
  AimSightScenario() : LevelSceneTest("aim-sight") {}
  // The gun, mode and level are stored before LoadScene, so they are already in place when the
  // scene starts up. Gun 0 is the rifle case below.
  void Play(int gunNumber) {
    engine::PlayerPrefs::SetInt(DB::kSelectedPlayer, gunNumber);
    DB::Mode_ID(0);
    DB::SetModeLocalLevel(0, 0);
    ASSERT_TRUE(w->LoadScene(LevelSceneForMode(0)));
    Frames(3);
    ASSERT_NE(GamePlay_UI_Manager::ins(), nullptr);
    GamePlay_UI_Manager::ins()->StartQuest();
    GameManager::ins()->Autoshoot = false;
    Frames(10);
  }
  void Frames(int n) {
    // A fixed step of 1/60 s keeps the timing repeatable: Frames(30) is half a second of game
    // time.
    for (int i = 0; i < n; ++i) w->Tick(1.f / 60.f);
  }
};

TEST_F(AimSightScenario, TheRedDotComesUpWhileAimingAndGoesAfter) {
  Play(0);
  auto* sight = w->FindObjectOfType<HolographicSight>();
  ASSERT_NE(sight, nullptr);
  ASSERT_NE(sight->transition.get(), nullptr);
  // The dot's object is kept by pointer, since the test has to read its active state while it is
  // switched off too.
  engine::GameObject* dot = sight->transition->gameObject();
  auto* cam = w->FindWithTag("Player")->GetComponentInChildren<FirstPersonCamera>();
  ASSERT_NE(cam, nullptr);
  EXPECT_FALSE(dot->activeSelf()) << "not aiming: no dot";
  cam->ZoomIn();
  // Two frames are enough for the object to switch on, but full alpha is only expected 30 frames
  // later, leaving room for a fade.
  Frames(2);
  EXPECT_TRUE(dot->activeSelf());
  Frames(30);
  EXPECT_FLOAT_EQ(sight->transition->alpha(), 1.f);
  cam->ZoomOut();
  Frames(30);
  EXPECT_FLOAT_EQ(sight->transition->alpha(), 0.f);
  EXPECT_FALSE(dot->activeSelf());
}

TEST_F(AimSightScenario, TheSniperHasItsOwnScopeAndNoDot) {
  Play(kSniperGunNumber);
  // Passing true asks for inactive objects as well, so a sight that was merely hidden would fail
  // here.
  EXPECT_EQ(w->FindObjectOfType<HolographicSight>(true), nullptr);
}

}  // namespace
