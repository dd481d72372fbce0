#pragma once
// Small scene components: trigger volumes that fire events, scene-configurable
// events, the menu's loading screen and two that turn their object.
#include <string>
#include <vector>

#include "core/events/custom_event.h"
#include "engine/base/types.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/presentation.h"
#include "engine/scene/routine.h"

namespace engine {
class Collider;
class GameObject;
}  // namespace engine

namespace VarnelFPSRuntime::CoreModules::SceneManagement {
class SceneManager;
}

namespace outpost {

// Fires its event once when a collider with the given tag enters its trigger volume.
class ObjectTrigger : public engine::Component {
 public:
  std::string TriggerName = "Player";
  std::vector<VarnelFPSRuntime::CoreModules::ValueTypes::CustomEvent> TriggerEvent;
  void Awake() override;
  void OnTriggerEnter(engine::Collider* other) override;
};

// Enables another trigger volume when anything enters this one.
class EdgeClimbTriggerActivate : public engine::Component {
 public:
  engine::Ref<engine::Collider> triggerToActivate;
  void OnTriggerEnter(engine::Collider* other) override;
};

class SomeEvent : public engine::Component {
 public:
  std::vector<VarnelFPSRuntime::CoreModules::ValueTypes::CustomEvent> Events;
  void Awake() override;
  void CallEvent();
};

// Menu loading screen: fills a bar over `fillDuration`, then loads the next scene, through
// the loading scene when `sceneManager` is set and the scene is in the scene list.
class Loading : public engine::Component {
 public:
  engine::Ref<engine::IFillAmount> LoadingFiller_img;
  engine::Ref<VarnelFPSRuntime::CoreModules::SceneManagement::SceneManager> sceneManager;
  float fillDuration = 3;
  std::string nextSceneToLoad;
  float lerp = 0;
  bool loading = false;

  void OnEnable() override;
  void Update() override;
  void startLoading() { loading = true; }
  void loadNextScene();

 private:
  engine::Routine StartAfter(float seconds);
};

// Turns its object about its own up axis, `speed` degrees per second of game time.
class Rotator : public engine::Component {
 public:
  float speed = 30;
  engine::Quat startRot{1, 0, 0, 0};
  void OnEnable() override;
  void Update() override;
};

// Keeps its object turned the way `cam` faces.
class Raycastrotate : public engine::Component {
 public:
  engine::Ref<engine::GameObject> cam;
  void Update() override;
};

}  // namespace outpost
