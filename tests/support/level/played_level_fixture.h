#pragma once
// A level scene played through the input layer, as the scenario tests of the loot, the
// HUD, the gear and the gate do: input first, then the world, a frame at a time; a
// mission started with a stored gun and its soldiers stood down, so that what a test
// does to them is all that happens.
#include <vector>

#include "core/input/input_receiver.h"
#include "engine/input/devices.h"
#include "engine/prefs/pref_store.h"
#include "engine/scene/game_object.h"
#include "game/level/enemy_ai_switch.h"
#include "game/level/gameplay_ui_manager.h"
#include "game/progress/db.h"
#include "game/scenes/scenes.h"
#include "tests/support/level/level_scene_fixture.h"

namespace level_test {

class PlayedLevelTest : public LevelSceneTest {
 protected:
  using LevelSceneTest::LevelSceneTest;
  static constexpr float kFrame = 1.f / 60.f;

  void TearDown() override {
    VarnelFPSRuntime::CoreModules::InputSystem::InputReceiver::Shutdown();
    engine::input::ResetDevices();
    LevelSceneTest::TearDown();
  }
  void Frame() {
    engine::input::Update();
    w->Tick(kFrame);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Mode 1, level 1 with gun `storedGun` equipped, the quest started, every soldier
  // stood down. Returns the player's rig (null if the scene did not load).
  engine::GameObject* StartMission(int storedGun) {
    VarnelFPSRuntime::CoreModules::InputSystem::InputReceiver::Initialize();
    engine::PlayerPrefs::SetInt(outpost::DB::kSelectedPlayer, storedGun);
    outpost::DB::Mode_ID(0);
    outpost::DB::SetModeLocalLevel(0, 0);
    if (!w->LoadScene(outpost::LevelSceneForMode(0))) return nullptr;
    Frames(3);
    outpost::GamePlay_UI_Manager::ins()->StartQuest();
    for (auto* g : w->FindGameObjectsWithTag("Enemy"))
      if (auto* ai = g->GetComponent<outpost::EnemyAISwitch>()) ai->StandDown();
    return w->FindWithTag("Player");
  }
};

}  // namespace level_test
