#pragma once
// Feeds an enemy's walk animation: after all per-frame updates it writes the speed of
// the AI controller on the same object into one float parameter of its animator.
#include "ai/controller/ai_controller.h"
#include "core/valuetypes/animator_parameter.h"
#include "engine/anim/animator.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace VarnelFPSRuntime::AIModules {

class AnimatorSystem1D : public engine::Component {
 public:
  using AnimatorParameter = CoreModules::ValueTypes::AnimatorParameter;

  AnimatorParameter speedParameter = "Speed";
  // Both found on the same object when it wakes; either may be missing, which only
  // skips the step that needs it.
  engine::Ref<engine::Animator> animator;
  engine::Ref<AIController> controller;

  void Awake() override;
  void LateUpdate() override;

  // Writes the speed parameter (its hash is worked out once, on first use).
  virtual void SetSpeedParameter(float value);
  const AnimatorParameter& GetSpeedParameter() const { return speedParameter; }
  void SetSpeedParameter(const AnimatorParameter& value) { speedParameter = value; }
  engine::Animator* GetAnimator() const { return animator.get(); }
  AIController* GetController() const { return controller.get(); }

 protected:
  // Writes one float parameter, skipped without an animator or for a value that is
  // not a number (a stray NaN would stick in the blend tree for good).
  void WriteFloat(AnimatorParameter& parameter, float value);
};

}  // namespace VarnelFPSRuntime::AIModules
