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
};

HandsIK::HandsIK()
    : leftHandWeight(1.f),
      rightHandWeight(1.f),
      leftHandSmooth(10.f),
      rightHandSmooth(10.f),
      startOnTarget(false),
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
  engine::Animator* a = GetAnimator();
  if (!a) return;
  Hand hands[] = {{leftHandTarget.get(), leftHandWeight, leftHandSmooth, AvatarIKGoal::LeftHand,
                   updateLeftIKPosAndRot, leftHandIKPosition, leftHandIKRotation},
                  {rightHandTarget.get(), rightHandWeight, rightHandSmooth, AvatarIKGoal::RightHand,
                   updateRightIKPosAndRot, rightHandIKPosition, rightHandIKRotation}};
  for (Hand& h : hands) Calculate(h);
  figurePosition_ = a->transform()->position();
  figureRotation_ = a->transform()->rotation();
  figureKnown_ = true;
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
  const Vec3 figurePos = figure->position();
  const Quat figureRot = figure->rotation();
  // A last pose that is no pose (never made, or written broken) cannot be followed on
  // from: the hand starts afresh then.
  const float len = math::IsFinite(h.rotation) ? glm::length(h.rotation) : 0.f;
  if (h.update || !(len > 0.5f) || !math::IsFinite(h.position)) {
    h.position = startOnTarget ? h.target->position() : a->GetAnimatedIKPosition(h.goal);
    h.rotation = startOnTarget ? h.target->rotation() : a->GetAnimatedIKRotation(h.goal);
    h.update = false;
  } else if (figureKnown_) {
    // Carry the last pose along with the figure since it was made.
    const Quat moved = figureRot * math::Inverse(figureRotation_);
    h.position = figurePos + moved * (h.position - figurePosition_);
    h.rotation = moved * h.rotation;
  }
  const float t = IK::FrameShare(h.smooth, engine::Time::deltaTime());
  const Vec3 position = h.position + (h.target->position() - h.position) * t;
  const Quat rotation = math::Slerp(math::Normalize(h.rotation), h.target->rotation(), t);
  a->SetIKPosition(h.goal, position);
  a->SetIKRotation(h.goal, rotation);
  h.position = a->GetIKPosition(h.goal);
  h.rotation = a->GetIKRotation(h.goal);
}

void HandsIK::SetLeftHandWeight(float w) { leftHandWeight = IK::SafeWeight(w); }
void HandsIK::SetRightHandWeight(float w) { rightHandWeight = IK::SafeWeight(w); }

}  // namespace VarnelFPSRuntime::SystemModules
