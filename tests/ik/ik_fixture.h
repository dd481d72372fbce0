#pragma once
// A stick-figure humanoid standing on a floor with real physics, for the IK tests: the
// floor's top is at y = 0, the figure's ankles 5 cm above it, and slabs can be laid
// under either foot (the left foot stands at x = -0.1, the right at x = 0.1).
#include <gtest/gtest.h>

#include <memory>

#include "engine/anim/animator.h"
#include "engine/base/mathx.h"
#include "engine/physics/physics.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "ik/character_ik_system.h"
#include "tests/support/anim/anim_fixture.h"
#include "tests/support/stepping.h"

namespace ik_test {

using namespace engine;
using VarnelFPSRuntime::SystemModules::CharacterIKSystem;

// What a character tells its IK: a velocity the test sets, the figure's animator and a
// capsule on the figure.
class TestBodyIK : public CharacterIKSystem {
 public:
  Vec3 velocity{0.f};
  Ref<Animator> animator;
  Ref<CapsuleCollider> capsule;
  Vec3 GetVelocity() const override { return velocity; }
  Animator* GetAnimator() const override { return animator.get(); }
  CapsuleCollider* GetCapsuleCollider() const override { return capsule.get(); }
};

inline constexpr float kAnkleHeight = 0.05f;
inline constexpr float kLeftFootX = -0.1f;

class StickWorld : public ::testing::Test {
 protected:
  World w;
  anim_test::StickFigure fig{w};
  Animator* anim = nullptr;

  void SetUp() override {
    w.time().maximumDeltaTime = 10.f;
    Box({0, -0.5f, 0}, {20, 1, 20}, "floor");
    anim = fig.root->AddComponent<Animator>();
    anim->SetAvatar(fig.avatar);
    anim->SetController(anim_test::IdleWithIK());
  }
  GameObject* Box(Vec3 center, Vec3 size, const char* name = "box") {
    GameObject* g = w.CreateGameObject(name);
    g->transform()->SetPosition(center);
    g->AddComponent<BoxCollider>(size);
    return g;
  }
  // A slab whose top is `height` above the floor and whose edge runs along x = 0,
  // under the left foot only. A metre thick, sunk into the floor: a thin box answers
  // rays a few millimetres off its face.
  GameObject* StepUnderLeftFoot(float height) {
    return Box({-1.f, height - 0.5f, 0}, {2.f, 1.f, 2.f}, "step");
  }
  Transform* Bone(HumanBodyBones b) const { return anim->GetBoneTransform(b); }
  // The body IK with the figure's feet and a 1.8 m capsule on the figure.
  TestBodyIK* AddBodyIK() {
    auto* ik = fig.root->AddComponent<TestBodyIK>();
    ik->animator = anim;
    auto* c = fig.root->AddComponent<CapsuleCollider>(0.3f, 1.8f);
    c->SetCenter({0, 0.9f, 0});
    c->SetIsTrigger(true);  // the probes ignore trigger volumes, so not the body itself
    ik->capsule = c;
    ik->leftFoot = Bone(HumanBodyBones::LeftFoot);
    ik->rightFoot = Bone(HumanBodyBones::RightFoot);
    return ik;
  }
};

}  // namespace ik_test
