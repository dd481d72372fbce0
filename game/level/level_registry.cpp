/*
 * Binds the level components to the names scene data uses for them, together with the methods that
 * scene events may call. Each Register call creates a type entry and the chained Method calls add
 * to it.
 */
#include "game/level/level_registry.h"

#include "engine/scene/registry.h"
#include "game/level/control_helpers.h"
#include "game/level/death_counter.h"
#include "game/level/gameplay_ui_manager.h"
#include "game/level/scene_helpers.h"

namespace outpost {

void RegisterLevelFlowTypes() {
  using engine::TypeRegistry;
  // The strings are the lookup keys, so renaming a C++ method is harmless while changing its
  // string breaks scenes that use it. ToggleAutoShoot and Pause take a bool, which the caller must
  // supply.
  TypeRegistry::Register<GamePlay_UI_Manager>("GamePlay_UI_Manager")
      .Method("StartQuest", &GamePlay_UI_Manager::StartQuest)
      .Method("ToggleAutoShoot", &GamePlay_UI_Manager::ToggleAutoShoot)
      .Method("Pause", &GamePlay_UI_Manager::Pause)
      .Method("NextQuest", &GamePlay_UI_Manager::NextQuest)
      .Method("ReloadScene", &GamePlay_UI_Manager::ReloadScene)
      .Method("Home_btn", &GamePlay_UI_Manager::Home_btn)
      .Method("FirstPersonControls", &GamePlay_UI_Manager::FirstPersonControls)
      .Method("ThirdPersonControls", &GamePlay_UI_Manager::ThirdPersonControls);
  TypeRegistry::Register<DeathCounter>("DeathCounter").Method("CountDeath", &DeathCounter::CountDeath);
  TypeRegistry::Register<PlayerControls>("PlayerControls").Method("PuseBtn", &PlayerControls::PuseBtn);
  TypeRegistry::Register<SomeEvent>("SomeEvent").Method("CallEvent", &SomeEvent::CallEvent);
  // startLoading only sets a flag, so a call during the delay begun in OnEnable starts the bar
  // early, and the delayed call then changes nothing while it is filling.
  TypeRegistry::Register<Loading>("Loading").Method("startLoading", &Loading::startLoading);
}

}  // namespace outpost
