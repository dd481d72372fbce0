#pragma once
// Switches an enemy's whole mind and legs off and on: what its health asks of it when
// it dies (and comes back), and what the level asks of every enemy when it ends. Off,
// the soldier stands where it is: the controller sleeps, the navigation agent lets go
// of its path at once (no braking slide, no turning), the eyes stop looking and the
// walk animation comes to rest.
#include "ai/controller/ai_controller.h"
#include "ai/vision/field_of_view.h"
#include "engine/anim/animator.h"
#include "engine/base/callback.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "health/character/ai_character_health.h"

namespace outpost {

class EnemyAISwitch : public engine::Component, public VarnelFPSRuntime::AIModules::ICharacterAI {
 public:
  // Found on this object when it wakes, unless set; the animator may sit below it.
  engine::Ref<VarnelFPSRuntime::AIModules::AIController> controller;
  engine::Ref<engine::NavMeshAgent> agent;
  engine::Ref<VarnelFPSRuntime::AIModules::Vision::FieldOfView> vision;
  engine::Ref<engine::Animator> animator;
  engine::Ref<engine::Component> locomotion;  // the walk-animation feed

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

  // ICharacterAI: death and revival.
  void Sleep() override;
  void WakeUp() override;

  // The level is over: the enemy holds its fire for good (it is not woken again).
  void StandDown();
  bool IsSleeping() const { return sleeping_; }
  bool IsStoodDown() const { return stoodDown_; }

 private:
  void SetAwake(bool awake);
  engine::CallbackToken levelEnded_ = 0;
  bool sleeping_ = false, stoodDown_ = false;
};

}  // namespace outpost
