/*
 * Feeds the enemy's speed to its animator. Once per frame, in LateUpdate, the length of the
 * controller's velocity is written to the speed parameter; direction is lost, so (3, 0, 4) and
 * (-3, 0, -4) both give 5.
 */
#include "ai/locomotion/animator_system_1d.h"

#include <cmath>

#include "engine/base/mathx.h"
#include "engine/scene/game_object.h"

namespace VarnelFPSRuntime::AIModules {

void AnimatorSystem1D::Awake() {
  animator = engine::Ref<engine::Animator>(GetComponent<engine::Animator>());
  controller = engine::Ref<AIController>(GetComponent<AIController>());
}

void AnimatorSystem1D::LateUpdate() {
  const AIController* c = controller.get();
  if (!c) return;
  SetSpeedParameter(engine::math::Magnitude(c->GetVelocity()));
}

void AnimatorSystem1D::SetSpeedParameter(float value) { WriteFloat(speedParameter, value); }

void AnimatorSystem1D::WriteFloat(AnimatorParameter& parameter, float value) {
  engine::Animator* a = animator.get();
  // A NaN or infinite value is dropped, and the parameter keeps what was written before.
  if (!a || !std::isfinite(value)) return;
  a->SetFloat(parameter.GetNameHash(), value);
}

}  // namespace VarnelFPSRuntime::AIModules
