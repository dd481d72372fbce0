#include "ik/hands_ik.h"

#include "engine/anim/humanoid.h"
#include "engine/base/mathx.h"
#include "engine/scene/world.h"
#include "ik/ik_rules.h"

namespace VarnelFPSRuntime::SystemModules {

using engine::AvatarIKGoal;
using engine::Quat;
using engine::Vec3;
namespace math = engine::math;

struct HandsIK::Hand {
  engine::Transform* target;
  float weight;
  float smooth;
  AvatarIKGoal goal;
  bool& update;
  Vec3& position;
  Quat& rotation;
  Vec3& local;
  Quat& localRotation;
};

HandsIK::HandsIK()
    : leftHandWeight(1.f),
      rightHandWeight(1.f),
      leftHandSmooth(10.f),
      rightHandSmooth(10.f),
      leftHandIKPosition(0.f),
      rightHandIKPosition(0.f),
      leftHandIKRotation(0.f, 0.f, 0.f, 0.f),
      rightHandIKRotation(0.f, 0.f, 0.f, 0.f),
      // No pose has been used yet, so the first pull starts from the animated hand;
      // a start from the empty pose would sweep the hand out of the origin, turning
      // from a rotation that is none.
      updateLeftIKPosAndRot(true),
      updateRightIKPosAndRot(true) {}

void HandsIK::OnCalculateIK(int /*layerIndex*/) {
  Hand hands[] = {{leftHandTarget.get(), leftHandWeight, leftHandSmooth, AvatarIKGoal::LeftHand,
                   updateLeftIKPosAndRot, leftHandIKPosition, leftHandIKRotation, leftLocal_, leftLocalRot_},
                  {rightHandTarget.get(), rightHandWeight, rightHandSmooth, AvatarIKGoal::RightHand,
                   updateRightIKPosAndRot, rightHandIKPosition, rightHandIKRotation, rightLocal_, rightLocalRot_}};
  for (Hand& h : hands) Calculate(h);
}

void HandsIK::Calculate(Hand& h) {
  engine::Animator* a = GetAnimator();
  if (!a) return;
  if (!h.target) {
    h.update = true;
    return;
  }
  const float w = IK::SafeWeight(h.weight);
  a->SetIKPositionWeight(h.goal, w);
  a->SetIKRotationWeight(h.goal, w);
  if (!(w > 0.f)) {
    // Let go: when the hand is pulled again it starts from the animation, not from
    // where it was let go.
    h.update = true;
    return;
  }
  const engine::Transform* figure = a->transform();
  const Quat figureRot = figure->rotation();
  const Quat toLocal = math::Inverse(figureRot);
  if (h.update) {
    h.local = figure->InverseTransformPoint(a->GetAnimatedIKPosition(h.goal));
    h.localRotation = math::Normalize(toLocal * a->GetAnimatedIKRotation(h.goal));
    h.update = false;
  }
  const float t = IK::FrameShare(h.smooth, engine::Time::deltaTime());
  const Vec3 targetLocal = figure->InverseTransformPoint(h.target->position());
  const Quat targetLocalRot = math::Normalize(toLocal * h.target->rotation());
  h.local = h.local + (targetLocal - h.local) * t;
  h.localRotation = math::Slerp(h.localRotation, targetLocalRot, t);
  a->SetIKPosition(h.goal, figure->TransformPoint(h.local));
  a->SetIKRotation(h.goal, figureRot * h.localRotation);
  h.position = a->GetIKPosition(h.goal);
  h.rotation = a->GetIKRotation(h.goal);
}

void HandsIK::SetLeftHandWeight(float w) { leftHandWeight = IK::SafeWeight(w); }
void HandsIK::SetRightHandWeight(float w) { rightHandWeight = IK::SafeWeight(w); }

}  // namespace VarnelFPSRuntime::SystemModules
