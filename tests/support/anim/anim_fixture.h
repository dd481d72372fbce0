#pragma once
// Small figures and clips for the animation tests: a few joints in a chain, and clips
// that hold one value so a bone's pose reads back as the weights that made it.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/clip.h"
#include "engine/anim/controller.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "tests/support/log_capture.h"

namespace anim_test {

using namespace engine;

inline GameObject* Joint(World& w, Transform* parent, const char* name, Vec3 local) {
  GameObject* g = w.CreateGameObject(name, parent);
  g->transform()->SetLocalPosition(local);
  return g;
}

// A clip holding `value` on one channel of `path` for its whole length.
inline std::shared_ptr<AnimationClip> Hold(const char* name, const char* path, ClipChannel ch, float value,
                                           float length = 1.f, bool loop = true) {
  auto c = AnimationClip::Create(name);
  c->SetLooping(loop);
  c->SetKeys(path, ch, {{0.f, value}, {length, value}}, KeyInterpolation::Linear);
  return c;
}

// A clip ramping one channel linearly from a to b over its length.
inline std::shared_ptr<AnimationClip> Ramp(const char* name, const char* path, ClipChannel ch, float a, float b,
                                           float length = 1.f, bool loop = true) {
  auto c = AnimationClip::Create(name);
  c->SetLooping(loop);
  c->SetKeys(path, ch, {{0.f, a}, {length, b}}, KeyInterpolation::Linear);
  return c;
}

// A root with one joint "Bone" below it and an Animator on the root.
struct OneBone {
  World world;
  GameObject* root = nullptr;
  Transform* bone = nullptr;
  Animator* anim = nullptr;
  explicit OneBone(std::shared_ptr<AnimatorController> c) {
    // Some tests play frames longer than a clip on purpose; the world would clip them.
    world.time().maximumDeltaTime = 10.f;
    root = world.CreateGameObject("Figure");
    bone = Joint(world, root->transform(), "Bone", Vec3(0.f))->transform();
    anim = root->AddComponent<Animator>();
    anim->SetController(std::move(c));
  }
  float x() const { return bone->localPosition().x; }
};

using LogCapture = testing_support::WarningCapture;

}  // namespace anim_test

namespace anim_test {

// A stick-figure humanoid: hips at 1 m, arms hanging, legs straight, facing +Z.
struct StickFigure {
  GameObject* root = nullptr;
  std::shared_ptr<Avatar> avatar = std::make_shared<Avatar>();

  StickFigure(World& w, const char* name = "Stick") {
    root = w.CreateGameObject(name);
    using B = HumanBodyBones;
    struct J {
      B bone;
      const char* parent;  // path of the parent, "" = root
      const char* name;
      Vec3 local;
    };
    const J joints[] = {
        {B::Hips, "", "Hips", {0, 1.0f, 0}},
        {B::Spine, "Hips", "Spine", {0, 0.1f, 0}},
        {B::Chest, "Hips/Spine", "Chest", {0, 0.2f, 0}},
        {B::Neck, "Hips/Spine/Chest", "Neck", {0, 0.25f, 0}},
        {B::Head, "Hips/Spine/Chest/Neck", "Head", {0, 0.1f, 0}},
        {B::LeftUpperArm, "Hips/Spine/Chest", "LeftUpperArm", {-0.2f, 0.2f, 0}},
        {B::LeftLowerArm, "Hips/Spine/Chest/LeftUpperArm", "LeftLowerArm", {0, -0.3f, 0}},
        {B::LeftHand, "Hips/Spine/Chest/LeftUpperArm/LeftLowerArm", "LeftHand", {0, -0.28f, 0}},
        {B::RightUpperArm, "Hips/Spine/Chest", "RightUpperArm", {0.2f, 0.2f, 0}},
        {B::RightLowerArm, "Hips/Spine/Chest/RightUpperArm", "RightLowerArm", {0, -0.3f, 0}},
        {B::RightHand, "Hips/Spine/Chest/RightUpperArm/RightLowerArm", "RightHand", {0, -0.28f, 0}},
        {B::LeftUpperLeg, "Hips", "LeftUpperLeg", {-0.1f, -0.05f, 0}},
        {B::LeftLowerLeg, "Hips/LeftUpperLeg", "LeftLowerLeg", {0, -0.45f, 0}},
        {B::LeftFoot, "Hips/LeftUpperLeg/LeftLowerLeg", "LeftFoot", {0, -0.45f, 0}},
        {B::RightUpperLeg, "Hips", "RightUpperLeg", {0.1f, -0.05f, 0}},
        {B::RightLowerLeg, "Hips/RightUpperLeg", "RightLowerLeg", {0, -0.45f, 0}},
        {B::RightFoot, "Hips/RightUpperLeg/RightLowerLeg", "RightFoot", {0, -0.45f, 0}},
    };
    for (const J& j : joints) {
      Transform* parent = *j.parent ? root->transform()->Find(j.parent) : root->transform();
      Joint(w, parent, j.name, j.local);
      avatar->SetBonePath(j.bone, std::string(*j.parent ? j.parent : "") + (*j.parent ? "/" : "") + j.name);
    }
  }
  Transform* Bone(const char* path) const { return root->transform()->Find(path); }
};

// A controller for the stick figure: one idle state that bends the elbows a little,
// on a layer with the IK pass.
inline std::shared_ptr<AnimatorController> IdleWithIK() {
  auto idle = AnimationClip::Create("Idle");
  idle->SetLooping(true);
  idle->SetRotationKeys("Hips/Spine/Chest/LeftUpperArm/LeftLowerArm", {{0, {-20, 0, 0}}, {1, {-20, 0, 0}}});
  idle->SetRotationKeys("Hips/Spine/Chest/RightUpperArm/RightLowerArm", {{0, {-20, 0, 0}}, {1, {-20, 0, 0}}});
  idle->SetRotationKeys("Hips/LeftUpperLeg/LeftLowerLeg", {{0, {5, 0, 0}}, {1, {5, 0, 0}}});
  idle->SetRotationKeys("Hips/RightUpperLeg/RightLowerLeg", {{0, {5, 0, 0}}, {1, {5, 0, 0}}});
  auto c = AnimatorController::Create("StickIK");
  c->AddLayer("Base Layer").ikPass = true;
  c->AddState(0, "Idle", idle);
  return c;
}

}  // namespace anim_test
