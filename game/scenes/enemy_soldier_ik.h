#pragma once
// The enemy soldier's feet and stance: standing still on uneven ground (a step, a
// kerb, a slope) its feet are put on the ground under each of them, its blocking
// capsule is shortened by the feet's height difference, and the figure sinks with the
// capsule's bottom so the lower foot reaches down. On the move the walk cycle keeps the
// feet; in falls and get-ups the clips do.
#include "engine/anim/animator.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/collider.h"
#include "engine/scene/transform.h"
#include "ik/character_ik_system.h"

namespace outpost {

class EnemySoldierIK final : public VarnelFPSRuntime::SystemModules::CharacterIKSystem {
 public:
  engine::Ref<engine::Animator> animator;
  engine::Ref<engine::NavMeshAgent> agent;
  engine::Ref<engine::CapsuleCollider> capsule;
  // The figure that sinks with the capsule (its local height is this component's).
  engine::Ref<engine::Transform> figure;
  // Speed (m/s) from which the walk cycle has the feet to itself (and the ground is not
  // probed at all); below it the feet are planted more the slower the soldier goes.
  float plantSpeed = 0.5f;

  engine::Vec3 GetVelocity() const override;
  engine::Animator* GetAnimator() const override { return animator.get(); }
  engine::CapsuleCollider* GetCapsuleCollider() const override { return capsule.get(); }
  void FootIKProcessing() override;
  void HandleColliderOffset() override;

  // How far the figure is let down now (metres).
  float bodySink() const { return sink_; }

 private:
  float sink_ = 0.f;
};

}  // namespace outpost
