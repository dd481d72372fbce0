#include "game/scenes/enemy_soldier_ik.h"

#include <algorithm>
#include <utility>

#include "engine/base/mathx.h"
#include "engine/scene/world.h"
#include "ik/ik_rules.h"

namespace outpost {

namespace IK = VarnelFPSRuntime::SystemModules::IK;
using engine::AvatarIKGoal;

engine::Vec3 EnemySoldierIK::GetVelocity() const {
  const engine::NavMeshAgent* a = agent.get();
  return a ? a->velocity() : engine::Vec3(0.f);
}

void EnemySoldierIK::FootIKProcessing() {
  engine::Animator* a = GetAnimator();
  if (!a) return;
  // Falls and get-ups put the feet where the clip has them (the figure is not on them).
  const bool clipOwnsBody = a->GetCurrentAnimatorStateInfo(0).IsTag("NoHands") ||
                            (a->IsInTransition(0) && a->GetNextAnimatorStateInfo(0).IsTag("NoHands"));
  const float planted = plantSpeed > 0.f ? 1.f - engine::math::Clamp01(GetHorizontalVelocity() / plantSpeed) : 0.f;
  // Nothing to plant (and no ground to probe for): the capsule stands tall.
  if (clipOwnsBody || !(planted > 0.f)) {
    ForgetFeet();
    return;
  }
  CharacterIKSystem::FootIKProcessing();
  for (AvatarIKGoal g : {AvatarIKGoal::LeftFoot, AvatarIKGoal::RightFoot}) {
    a->SetIKPositionWeight(g, a->GetIKPositionWeight(g) * planted);
    a->SetIKRotationWeight(g, a->GetIKRotationWeight(g) * planted);
  }
  // Knees bend forward over the feet, as a soldier stands: left alone, a leg bent up
  // onto a step folds its knee in towards the other one.
  const engine::Vec3 forward = a->transform()->forward();
  const std::pair<engine::AvatarIKHint, engine::HumanBodyBones> knees[] = {
      {engine::AvatarIKHint::LeftKnee, engine::HumanBodyBones::LeftLowerLeg},
      {engine::AvatarIKHint::RightKnee, engine::HumanBodyBones::RightLowerLeg}};
  for (auto [hint, bone] : knees) {
    const engine::Transform* knee = a->GetBoneTransform(bone);
    if (!knee) continue;
    a->SetIKHintPosition(hint, knee->position() + forward * 0.5f);
    a->SetIKHintPositionWeight(hint, planted);
  }
}

void EnemySoldierIK::HandleColliderOffset() {
  CharacterIKSystem::HandleColliderOffset();
  engine::CapsuleCollider* c = GetCapsuleCollider();
  engine::Transform* body = figure.get();
  if (!c || !body) return;
  // The capsule keeps its centre, so a shorter one has its bottom half the difference
  // higher; the figure stands on that bottom, eased at colliderSmooth.
  const float target = std::max(0.f, (storedColliderHeight - c->height()) * 0.5f);
  sink_ += (target - sink_) * IK::FrameShare(colliderSmooth, engine::Time::deltaTime());
  engine::Vec3 p = body->localPosition();
  p.y = -sink_;
  body->SetLocalPosition(p);
}

}  // namespace outpost
