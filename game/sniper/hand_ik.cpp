/*
 * Sets the animator's IK goals for both hands and the look direction on each IK pass. Weights are
 * written on every path that has an animator, so a value from an earlier pass cannot linger after
 * the IK is switched off or a target is lost.
 */
#include "game/sniper/hand_ik.h"

#include "engine/anim/animator.h"
#include "engine/anim/humanoid.h"
#include "engine/base/mathx.h"
#include "engine/scene/transform.h"

namespace outpost {

namespace {

// Both weights are set before the early return: a missing or non-finite target gives weight 0 and
// its pose is never passed to the animator.
void Pin(engine::Animator& a, engine::AvatarIKGoal goal, const engine::Transform* target) {
  const bool usable = target && engine::math::IsFinite(target->position()) && engine::math::IsFinite(target->rotation());
  const float w = usable ? 1.f : 0.f;
  a.SetIKPositionWeight(goal, w);
  a.SetIKRotationWeight(goal, w);
  if (!usable) return;
  a.SetIKPosition(goal, target->position());
  a.SetIKRotation(goal, target->rotation());
}

}  // namespace

void HandIK::OnCalculateIK(int /*layerIndex*/) {
  engine::Animator* a = GetAnimator();
  if (!a) return;
  if (!ikActive) {
    for (auto goal : {engine::AvatarIKGoal::RightHand, engine::AvatarIKGoal::LeftHand}) {
      a->SetIKPositionWeight(goal, 0);
      a->SetIKRotationWeight(goal, 0);
    }
    a->SetLookAtWeight(0);
    return;
  }
  const engine::Transform* look = lookObj.get();
  // The callback is tested before it is called, since calling an empty std::function throws.
  if (look && aiming && aiming()) {
    a->SetLookAtWeight(1, 1, 1);
    a->SetLookAtPosition(look->position());
  } else {
    a->SetLookAtWeight(0);
  }
  // A grip that went away (or was never set) lets that hand follow the animation.
  Pin(*a, engine::AvatarIKGoal::RightHand, rightHandTarget.get());
  Pin(*a, engine::AvatarIKGoal::LeftHand, leftHandTarget.get());
}

}  // namespace outpost
