#pragma once
// The IK of the player's visible first-person body: its animator on the same object,
// its speed from the first-person character controller above it. It has no capsule of
// its own (the controller's body is not shortened), so only feet, look and hands.
#include "engine/anim/animator.h"
#include "ik/character_ik_system.h"
#include "player/controller_modules/fp_character_controller.h"

namespace VarnelFPSRuntime::SystemModules {

class RemoteBodyIK : public CharacterIKSystem {
 public:
  using FPCharacterController = ControllerModules::FPCharacterController;

  engine::Ref<engine::Animator> animator;
  engine::Ref<FPCharacterController> controller;

  void Awake() override;

  engine::Vec3 GetVelocity() const override;
  engine::Animator* GetAnimator() const override { return animator.get(); }
  engine::CapsuleCollider* GetCapsuleCollider() const override { return nullptr; }

  void SetAnimator(engine::Animator* a) { animator = a; }
  FPCharacterController* GetController() const { return controller.get(); }
  void SetController(FPCharacterController* c) { controller = c; }
};

}  // namespace VarnelFPSRuntime::SystemModules
