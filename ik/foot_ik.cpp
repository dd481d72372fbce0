/*
 * Sets each foot on the ground below it, as strongly as an animator float parameter says. Start
 * fetches the foot bones and looks for both parameters, and IsActive stays false until it has
 * found them. OnCalculateIK then probes, sets the goals and keeps their heights for GetFootDelta.
 */
#include "ik/foot_ik.h"

#include <cmath>

#include "engine/anim/humanoid.h"
#include "engine/physics/physics.h"
#include "engine/scene/layers.h"
#include "ik/ik_rules.h"

namespace VarnelFPSRuntime::SystemModules {

using engine::AvatarIKGoal;
using engine::Vec3;

FootIK::FootIK()
    : leftFootParameter("Left Foot IK Weight"),
      rightFootParameter("Right Foot IK Weight"),
      offset(0.125f),
      range(1.f),
      cullingLayer(engine::Layers::Bit(0)),
      leftFootY(0.f),
      rightFootY(0.f),
      hasParameters(false) {}

void FootIK::Start() {
  engine::Animator* a = GetAnimator();
  if (!a) return;
  leftFoot = a->GetBoneTransform(engine::HumanBodyBones::LeftFoot);
  rightFoot = a->GetBoneTransform(engine::HumanBodyBones::RightFoot);
  bool left = false, right = false;
  for (int i = 0; i < a->parameterCount(); ++i) {
    const engine::AnimatorControllerParameter* p = a->GetParameter(i);
    // A parameter with the right name but another type does not count, because OnCalculateIK reads
    // it as a float.
    if (!p || p->type != engine::AnimatorParameterType::Float) continue;
    left = left || p->nameHash == leftFootParameter.EffectiveHash();
    right = right || p->nameHash == rightFootParameter.EffectiveHash();
  }
  hasParameters = left && right;
}

bool FootIK::IsActive() const { return InverseKinematic::IsActive() && hasParameters; }

void FootIK::OnCalculateIK(int /*layerIndex*/) {
  engine::Animator* a = GetAnimator();
  if (!a) return;
  const float reach = GetLegDistance();
  struct Foot {
    engine::Transform* bone;
    const AnimatorParameter& parameter;
    AvatarIKGoal goal;
    float& y;
  };
  Foot feet[] = {{leftFoot.get(), leftFootParameter, AvatarIKGoal::LeftFoot, leftFootY},
                 {rightFoot.get(), rightFootParameter, AvatarIKGoal::RightFoot, rightFootY}};
  for (Foot& f : feet) {
    // A curve may overshoot its keys; the animator takes weights inside [0, 1] only.
    const float w = IK::SafeWeight(a->GetFloat(f.parameter.EffectiveHash()));
    if (!f.bone) continue;
    const Vec3 at = f.bone->position();
    engine::RaycastHit hit;
    // With the default reach of 1, a foot at height 0.4 is probed from 1.4 down to -0.6. A miss
    // sets no goal and leaves the foot's stored height as it was.
    if (!engine::Physics::Linecast(at + Vec3(0.f, reach, 0.f), at - Vec3(0.f, reach, 0.f), &hit, cullingLayer,
                                   engine::QueryTriggerInteraction::Ignore))
      continue;
    const Vec3 goal = hit.point + Vec3(0.f, offset, 0.f);
    a->SetIKPositionWeight(f.goal, w);
    a->SetIKPosition(f.goal, goal);
    f.y = goal.y;
    a->SetIKRotationWeight(f.goal, w);
    // Built on the foot's own forward direction, not the character's, so a turned-out foot is
    // aligned along its own line.
    a->SetIKRotation(f.goal, IK::SurfaceLookRotation(f.bone->forward(), hit.normal, f.bone->rotation()));
  }
}

void FootIK::SetOffset(float v) {
  // NaN or infinity keeps the old offset; a negative one is accepted and puts the goal below the
  // hit.
  if (std::isfinite(v)) offset = v;
}
void FootIK::SetRange(float v) {
  if (std::isfinite(v)) range = v;
}

float FootIK::GetFootDelta() const { return std::fabs(leftFootY - rightFootY); }

}  // namespace VarnelFPSRuntime::SystemModules
