#pragma once
// Small components around the on-screen controls of a level.
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace outpost {

// A container of on-screen control panels that lives across scene changes.
class PlayerControls : public engine::Component {
 public:
  static PlayerControls* ins() { return ins_.get(); }
  void Awake() override;
  void OnDestroy() override;
  void Pause(bool status);
  void PuseBtn();

 private:
  static inline engine::Ref<PlayerControls> ins_;
};

// Keeps the touch controls hidden while the player may not act.
class MyCharacterController : public engine::Component {
 public:
  static MyCharacterController* ins() { return ins_.get(); }
  void Awake() override;
  void OnDestroy() override;
  void Update() override;

 private:
  static inline engine::Ref<MyCharacterController> ins_;
};

}  // namespace outpost
