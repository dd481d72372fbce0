/*
 * Bends a humanoid's feet, gaze and hands toward their goals while its animator runs an IK pass,
 * and sizes its capsule between passes. The pass reaches OnIKPass through pass_, which Update
 * binds again whenever the subclass reports another animator. The foot step leaves goal heights
 * and planted flags behind, and the next Update turns them into a capsule height. The standing
 * height must be stored before that first happens, since all shortening is measured from it.
 */
#include "ik/character_ik_system.h"

#include <algorithm>
#include <cmath>

#include "engine/base/mathx.h"
#include "engine/physics/physics.h"
#include "engine/scene/layers.h"
#include "engine/scene/world.h"
#include "ik/ik_rules.h"

namespace VarnelFPSRuntime::SystemModules {

using engine::AvatarIKGoal;
using engine::Quat;
using engine::Vec3;
namespace math = engine::math;

namespace {
// A setting that must be a number; a non-number leaves the old value.
void SetNumber(float& field, float value, float min = -math::kInfinity) {
  // With a minimum of 0, -2 is stored as 0, while NaN or infinity changes nothing. The default
  // minimum lets every finite value through, negative ones included.
  if (std::isfinite(value)) field = std::max(min, value);
}
}  // namespace

CharacterIKSystem::CharacterIKSystem()
    : ikIsActive(true),
      groundLayer(engine::Layers::Bit(0)),
      footOffset(0.125f),
      deltaAmplifier(1.75f),
      colliderSmooth(17.5f),
      processFootRotation(false),
      weight(1.f),
      bodyWeight(1.f),
      headWeight(1.f),
      eyesWeight(1.f),
      clampWeight(1.f),
      handIKSmooth(7.f),
      leftFootY(0.f),
      rightFootY(0.f),
      storedColliderHeight(0.f),
      handWeight(0.f) {}

CharacterIKSystem::~CharacterIKSystem() = default;

void CharacterIKSystem::Start() {
  StoreColliderHeight();
  BindPass();
}

// Stores the height once only. A later reading could find a capsule that HandleColliderOffset has
// already shortened, and taking that as the standing height would shrink it further each time.
void CharacterIKSystem::StoreColliderHeight() {
  if (heightStored_) return;
  if (engine::CapsuleCollider* c = GetCapsuleCollider()) {
    storedColliderHeight = c->height();
    heightStored_ = true;
  }
}

void CharacterIKSystem::BindPass() {
  // The callback captures this, so OnDisable and OnDestroy both unbind before the object can go
  // away.
  pass_.Bind(GetAnimator(), [this](int layer) { OnIKPass(layer); });
}

void CharacterIKSystem::OnEnable() { BindPass(); }
void CharacterIKSystem::OnDisable() { pass_.Unbind(); }
void CharacterIKSystem::OnDestroy() { pass_.Unbind(); }

void CharacterIKSystem::Update() {
  // The animator may have been handed over since the last frame.
  if (pass_.animator() != GetAnimator()) BindPass();
  if (!ikIsActive || !GetAnimator() || !GetCapsuleCollider()) return;
  // A capsule that came after the first frame: its height then is the standing one
  // (shortening from an unknown height would squash it to nothing).
  StoreColliderHeight();
  HandleColliderOffset();
}

void CharacterIKSystem::HandleColliderOffset() {
  engine::CapsuleCollider* capsule = GetCapsuleCollider();
  if (!capsule) return;
  // Vertical speed does not count, so a character falling straight down passes as standing.
  // FeetOnGround is therefore asked as well, and without ground under both feet the capsule gets
  // its full height.
  const bool standing = GetHorizontalVelocity() < 0.1f;
  // Worked out from the stored height each frame, never from the current one, so the shortening
  // does not add up. Feet at 0.3 and 0.1 with an amplifier of 1.75 take 0.35 off: 1.8 becomes
  // 1.45.
  capsule->SetHeight(standing && FeetOnGround()
                         ? IK::ShortenedCapsuleHeight(storedColliderHeight, GetFootDelta(), deltaAmplifier)
                         : std::max(0.f, storedColliderHeight));
}

void CharacterIKSystem::OnIKPass(int /*layerIndex*/) {
  if (!ikIsActive || !GetAnimator()) return;
  FootIKProcessing();
  UpperBodyIKProcessing();
  HandsIKProcessing();
}

void CharacterIKSystem::FootIKProcessing() {
  engine::Animator* a = GetAnimator();
  if (!a) return;
  const float legDistance = GetLegDistance();
  struct Foot {
    engine::Transform* bone;
    AvatarIKGoal goal;
    // References to the members, so writing y and planted in the loop updates the state that
    // Update reads later.
    float& y;
    bool& planted;
  };
  Foot feet[] = {{leftFoot.get(), AvatarIKGoal::LeftFoot, leftFootY, leftFootPlanted_},
                 {rightFoot.get(), AvatarIKGoal::RightFoot, rightFootY, rightFootPlanted_}};
  for (Foot& f : feet) {
    // Cleared before either early exit, so a foot with no bone or no ground under it counts as not
    // planted, and the capsule stays at full height.
    f.planted = false;
    if (!f.bone) continue;
    const Vec3 at = f.bone->position();
    engine::RaycastHit hit;
    // Triggers are ignored, otherwise an invisible trigger volume would hold the foot up like a
    // floor.
    if (!engine::Physics::Linecast(GetFootOrigin(at, legDistance), GetFootTarget(at, legDistance), &hit, groundLayer,
                                   engine::QueryTriggerInteraction::Ignore))
      continue;
    const Vec3 goal = GetFootPosition(hit.point);
    a->SetIKPositionWeight(f.goal, 1.f);
    a->SetIKPosition(f.goal, goal);
    // This height includes footOffset. Both feet carry the same offset, so it cancels in
    // GetFootDelta: hits at 0.3 and 0.1 are kept as 0.425 and 0.225, still 0.2 apart.
    f.y = goal.y;
    f.planted = true;
    if (processFootRotation) {
      a->SetIKRotationWeight(f.goal, 1.f);
      a->SetIKRotation(f.goal, GetFootRotation(f.bone, hit.normal));
    }
  }
}

void CharacterIKSystem::UpperBodyIKProcessing() {
  engine::Animator* a = GetAnimator();
  engine::Transform* target = lookTarget.get();
  if (!a || !target) return;
  a->SetLookAtPosition(target->position());
  // The weights are public fields that can be written past their setters, so they are limited
  // again here.
  a->SetLookAtWeight(IK::SafeWeight(weight), IK::SafeWeight(bodyWeight), IK::SafeWeight(headWeight),
                     IK::SafeWeight(eyesWeight), IK::SafeWeight(clampWeight));
}

void CharacterIKSystem::HandsIKProcessing() {
  engine::Animator* a = GetAnimator();
  if (!a) return;
  engine::Transform* left = leftHandTarget.get();
  engine::Transform* right = rightHandTarget.get();
  // One step of the fade per frame, however many layers run a pass.
  const int frame = engine::Time::frameCount();
  if (frame != lastHandFadeFrame_) {
    lastHandFadeFrame_ = frame;
    // One missing target fades both hands out. The hand that still has a target goes on following
    // it while the shared weight falls.
    const float target = (left && right) ? 1.f : 0.f;
    handWeight = IK::SafeWeight(
        math::SmoothStep(IK::SafeWeight(handWeight), target, IK::FrameShare(handIKSmooth, engine::Time::deltaTime())));
  }
  const std::pair<engine::Transform*, AvatarIKGoal> hands[] = {{left, AvatarIKGoal::LeftHand},
                                                               {right, AvatarIKGoal::RightHand}};
  for (auto [t, goal] : hands) {
    if (!t) continue;
    a->SetIKPositionWeight(goal, handWeight);
    a->SetIKRotationWeight(goal, handWeight);
    a->SetIKPosition(goal, t->position());
    a->SetIKRotation(goal, t->rotation());
  }
}

float CharacterIKSystem::GetLegDistance() const { return IK::LegDistanceForSpeed(GetHorizontalVelocity()); }

// Speed over the ground: a velocity of (3, -9, 4) gives 5. A speed that is not a finite number
// counts as 0, which HandleColliderOffset treats as standing.
float CharacterIKSystem::GetHorizontalVelocity() const {
  Vec3 v = GetVelocity();
  v.y = 0.f;
  const float speed = math::Magnitude(v);
  return std::isfinite(speed) ? speed : 0.f;
}

Quat CharacterIKSystem::GetFootRotation(const engine::Transform* foot, Vec3 normal) const {
  const Quat current = foot ? foot->rotation() : engine::QuatIdentity();
  const Quat look = IK::SurfaceLookRotation(transform()->forward(), normal, current);
  const Vec3 e = math::EulerAngles(look);
  // Pitch and roll come from the surface, yaw from the foot bone, so the foot tilts with the slope
  // but keeps pointing where the animation has it. Surface angles of (20, 90, 5) and a foot yaw of
  // 75 give (20, 75, 5).
  return math::Euler(e.x, math::EulerAngles(current).y, e.z);
}

Vec3 CharacterIKSystem::GetFootPosition(Vec3 point) const { return point + Vec3(0.f, footOffset, 0.f); }

Vec3 CharacterIKSystem::GetFootOrigin(Vec3 footPosition, float legDistance) const {
  return IK::ProbeAround(footPosition, legDistance).origin;
}

Vec3 CharacterIKSystem::GetFootTarget(Vec3 footPosition, float legDistance) const {
  return IK::ProbeAround(footPosition, legDistance).end;
}

// Says nothing about whether the heights are fresh; FeetOnGround has to be asked first, as
// HandleColliderOffset does.
float CharacterIKSystem::GetFootDelta() const { return std::fabs(leftFootY - rightFootY); }

void CharacterIKSystem::SetFootOffset(float v) { SetNumber(footOffset, v); }
void CharacterIKSystem::SetDeltaAmplifier(float v) { SetNumber(deltaAmplifier, v, 0.f); }
void CharacterIKSystem::SetColliderSmooth(float v) { SetNumber(colliderSmooth, v, 0.f); }
void CharacterIKSystem::SetWeight(float v) { weight = IK::SafeWeight(v); }
void CharacterIKSystem::SetBodyWeight(float v) { bodyWeight = IK::SafeWeight(v); }
void CharacterIKSystem::SetHeadWeight(float v) { headWeight = IK::SafeWeight(v); }
void CharacterIKSystem::SetEyesWeight(float v) { eyesWeight = IK::SafeWeight(v); }
void CharacterIKSystem::SetClampWeight(float v) { clampWeight = IK::SafeWeight(v); }
void CharacterIKSystem::SetHandIKSmooth(float v) { SetNumber(handIKSmooth, v, 0.f); }

}  // namespace VarnelFPSRuntime::SystemModules
