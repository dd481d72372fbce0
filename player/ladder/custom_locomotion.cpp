#include "player/ladder/custom_locomotion.h"

#include <algorithm>
#include <cmath>

#include "engine/base/mathx.h"
#include "engine/physics/collider.h"
#include "engine/scene/transform.h"
#include "player/ladder/climbing_body.h"
#include "player/ladder/interactive_ladder.h"

namespace VarnelFPSRuntime::SystemModules::ControllerModules {

namespace math = engine::math;
using engine::Vec2;
using engine::Vec3;

namespace {
// How fast the body is drawn onto the climbing line or the target (1/s of the gap).
constexpr float kPull = 10.f;
// Room between the capsule and the ladder's face.
constexpr float kFaceGap = 0.06f;
// Close enough to the climbing line to start climbing.
constexpr float kOnLine = 0.05f;
// Getting on and off never crawls, whatever the climbing speed is set to.
constexpr float kMinCarrySpeed = 1.f;

Vec3 Flat(Vec3 v) { return Vec3(v.x, 0, v.z); }
float Finite(float v) { return std::isfinite(v) ? v : 0.f; }
}  // namespace

void LadderClimbLocomotion::SetLadder(InteractiveLadder* ladder, engine::Collider* collider) {
  if (!ladder || !collider) {
    ladder_ = {};
    collider_ = {};
    phase_ = Phase::None;
    return;
  }
  ladder_ = engine::Ref<InteractiveLadder>(ladder);
  collider_ = engine::Ref<engine::Collider>(collider);
}

bool LadderClimbLocomotion::HasLadder() const { return ladder_ && collider_; }

Vec3 LadderClimbLocomotion::Feet() const {
  engine::Transform* root = controller ? controller->Root() : nullptr;
  return root ? root->position() : Vec3(0);
}

LadderClimbLocomotion::Frame LadderClimbLocomotion::Measure() const {
  Frame f;
  const InteractiveLadder* ladder = ladder_.get();
  const engine::Collider* collider = collider_.get();
  if (!ladder || !collider) return f;
  const engine::Bounds b = collider->bounds();
  f.out = ladder->Facing() * sideSign_;
  f.side = math::SafeNormalize(math::Cross(Vec3(0, 1, 0), f.out), Vec3(1, 0, 0));
  f.center = b.center + ladder->transform()->rotation() * ladder->centerOffset;
  const float halfDepth = std::abs(f.out.x) * b.extents.x + std::abs(f.out.z) * b.extents.z;
  f.halfWidth = std::abs(f.side.x) * b.extents.x + std::abs(f.side.z) * b.extents.z;
  const float radius = controller ? controller->Radius() : 0.f;
  f.line = f.center + f.out * (halfDepth + radius + kFaceGap) + f.side * lateral_;
  f.top = b.max().y;
  f.bottom = b.min().y;
  return f;
}

void LadderClimbLocomotion::Begin() {
  lateral_ = 0;
  sideSign_ = 1.f;
  if (!HasLadder() || !controller) {
    phase_ = Phase::None;
    return;
  }
  const Frame f = Measure();  // with sideSign_ 1: the ladder's own facing
  const Vec3 feet = Feet();
  const Vec3 rel = Flat(feet - f.center);
  const bool fromTop = feet.y >= f.top - kTopReach;
  sideSign_ = math::Dot(rel, f.out) >= 0.f ? 1.f : -1.f;
  // Coming from the top the climber stands behind the ladder and goes out over it.
  if (fromTop) sideSign_ = -sideSign_;
  if (climbDirection == ClimbDirection::Free)
    lateral_ = std::clamp(Finite(math::Dot(rel, f.side)) * sideSign_, -f.halfWidth, f.halfWidth);
  phase_ = fromTop ? Phase::Mounting : Phase::Climbing;
}

float LadderClimbLocomotion::CalculateSpeed() const { return std::isfinite(speed) && speed > 0.f ? speed : 0.f; }

float LadderClimbLocomotion::FacingSign(const Frame& f) const {
  engine::Transform* root = controller ? controller->Root() : nullptr;
  if (!root) return 1.f;
  return math::Dot(Flat(root->forward()), -f.out) >= 0.f ? 1.f : -1.f;
}

Vec3 LadderClimbLocomotion::CalculateDirection(Vec2 smoothInput) {
  if (phase_ != Phase::Climbing || !HasLadder()) return Vec3(0);
  const Frame f = Measure();
  const float sign = FacingSign(f);
  const float up = std::clamp(Finite(smoothInput.y), -1.f, 1.f) * sign;
  Vec3 d(0, up, 0);
  if (climbDirection == ClimbDirection::Free) {
    // Facing the ladder, stick right is the climber's right, which is the side axis
    // turned around.
    const float across = std::clamp(Finite(smoothInput.x), -1.f, 1.f) * -sign;
    d += f.side * across;
  }
  return math::ClampMagnitude(d, 1.f);
}

bool LadderClimbLocomotion::HeadingDown(Vec2 input) const {
  if (phase_ != Phase::Climbing || !HasLadder()) return false;
  return std::clamp(Finite(input.y), -1.f, 1.f) * FacingSign(Measure()) < 0.f;
}

Vec3 LadderClimbLocomotion::ClimbVelocity(Vec2 input) {
  if (!HasLadder() || !controller || phase_ == Phase::None) return Vec3(0);
  const Frame f = Measure();
  const Vec3 feet = Feet();
  const float s = CalculateSpeed();
  const float carry = std::max(s, kMinCarrySpeed);
  const float overTop = f.top + kTopClearance;
  switch (phase_) {
    case Phase::Mounting: {
      const Vec3 toLine = Flat(f.line - feet);
      Vec3 v = math::ClampMagnitude(toLine * kPull, carry);
      v.y = (overTop - feet.y) * kPull;
      if (math::Magnitude(toLine) < kOnLine) phase_ = Phase::Climbing;
      return v;
    }
    case Phase::Climbing: {
      Vec3 dir = CalculateDirection(input);
      if (climbDirection == ClimbDirection::Free) {
        // Sideways only within the ladder's width: the line follows the climber.
        const Vec3 rel = Flat(feet - f.center);
        lateral_ = std::clamp(Finite(math::Dot(rel, f.side)), -f.halfWidth, f.halfWidth);
        const float across = math::Dot(dir, f.side);
        if ((across > 0.f && lateral_ >= f.halfWidth) || (across < 0.f && lateral_ <= -f.halfWidth))
          dir -= f.side * across;
      }
      Vec3 v = dir * s;
      const Vec3 toLine = Flat(f.line - feet);
      const Vec3 hold = toLine - f.side * math::Dot(toLine, f.side) * (climbDirection == ClimbDirection::Free ? 1.f : 0.f);
      v += math::ClampMagnitude(hold * kPull, carry);
      if (v.y > 0.f && feet.y >= f.top) phase_ = Phase::Dismounting;
      if (feet.y >= overTop) v.y = std::min(v.y, 0.f);
      return v;
    }
    case Phase::Dismounting: {
      const Vec3 toTarget = Flat(GetTargetPosition() - feet);
      Vec3 v(0);
      // First clear the top's edge, then across.
      if (feet.y >= f.top + kTopClearance * 0.5f) {
        const float gap = math::Magnitude(toTarget);
        v = math::SafeNormalize(toTarget) * std::min(carry, gap * kPull);
      }
      v.y = (overTop - feet.y) * kPull;
      return v;
    }
    case Phase::None: break;
  }
  return Vec3(0);
}

Vec3 LadderClimbLocomotion::GetTargetPosition() const {
  if (!HasLadder()) return Feet();
  const Frame f = Measure();
  const engine::Bounds b = collider_->bounds();
  // Never so close to the top that letting go within reach of it would leave the
  // capsule hanging over the ladder's edge: it would drop straight back down.
  const float halfDepth = std::abs(f.out.x) * b.extents.x + std::abs(f.out.z) * b.extents.z;
  const float radius = controller ? controller->Radius() : 0.f;
  const float back = std::max(Finite(offset), halfDepth + radius + kFaceGap + kLetGoReach);
  return Vec3(b.center.x, f.top, b.center.z) - f.out * back;
}

bool LadderClimbLocomotion::ReachedTarget() const {
  return phase_ == Phase::Dismounting && math::Distance(Feet(), GetTargetPosition()) <= kLetGoReach;
}

bool LadderClimbLocomotion::BelowFoot() const {
  if (phase_ != Phase::Climbing || !HasLadder()) return false;
  return Feet().y < Measure().bottom - kTopReach;
}

}  // namespace VarnelFPSRuntime::SystemModules::ControllerModules
