#pragma once
// An IK component with one calculation step, run in each inverse-kinematics pass of
// the animator on its own object while the component is enabled.
#include "engine/anim/animator.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "ik/i_inverse_kinematic.h"
#include "ik/ik_pass_link.h"

namespace VarnelFPSRuntime::SystemModules {

class InverseKinematic : public engine::Component, public IInverseKinematic {
 public:
  engine::Ref<engine::Animator> animator;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  virtual void OnIKPass(int layerIndex);
  virtual void OnCalculateIK(int layerIndex) = 0;
  // Enabled, and an animator to work on.
  bool IsActive() const override;

  engine::Animator* GetAnimator() const { return animator.get(); }
  // Moves the component to another animator's pass (at once when it is enabled).
  void SetAnimator(engine::Animator* a);

 private:
  IK::IKPassLink pass_;
};

}  // namespace VarnelFPSRuntime::SystemModules
