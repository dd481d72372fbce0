/*
 * Works out acceleration, target speed, state flags, jumps and pushes from values handed in,
 * keeping no state between calls. In a frame, CanAccelerate feeds both ChooseSpeed and the speed
 * classification inside NextStateBits, whose result comes back as `previous` next time.
 */
#include "player/common/controller_rules.h"

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace VarnelFPSRuntime::SystemModules::ControllerRules {

namespace math = engine::math;
using engine::Vec2;
using engine::Vec3;

// Combined masks are cases of their own, and zero is compared exactly: input (0.1, 0.9) fails
// Forward alone but passes Forward + Side.
bool AccelerationDirectionPasses(int32_t direction, Vec2 input) {
  const float x = input.x, y = input.y;
  switch (direction) {
    case 1: return y > 0 && x == 0;   // Forward
    case 2: return x != 0 && y == 0;  // Side
    case 3: return y > 0;             // Forward + Side
    case 4: return y < 0 && x == 0;   // Backword
    case 5: return y != 0 && x == 0;  // Forward + Backword
    case 6: return y < 0;             // Side + Backword
    case -1: return true;
    default: return false;
  }
}

// The threshold is compared with a squared speed, so a setting of 4 asks for a body speed of 2.
bool CanAccelerate(const SpeedSettings& s, const Pace& p, float bodySpeedSqr) {
  const float threshold = s.walkByDefault ? s.runVelocityThreshold : s.sprintVelocityThreshold;
  if (bodySpeedSqr < threshold) return false;
  if (p.crouched || p.zooming) return false;
  return AccelerationDirectionPasses(s.accelerationDirection, p.input);
}

float ChooseSpeed(const SpeedSettings& s, const Pace& p, bool accelerating) {
  if (IsZeroInput(p.input)) return 0.f;
  float v;
  if (s.walkByDefault) {
    v = accelerating ? s.run : s.walk;
  } else {
    v = p.lightWalk ? s.walk : s.run;
    if (accelerating) v = s.sprint;
  }
  // Later lines override earlier ones: crouching beats sprinting, and zooming beats both. The
  // percentages come last and scale whichever speed won, so crouch 2 with backwardPercent 0.5
  // gives 1 going backwards. They never stack, since the side one needs y to be zero.
  if (p.crouched) v = s.crouch;
  if (p.zooming) v = p.crouched ? s.crouchZoom : s.zoom;
  if (p.input.y < 0) v *= s.backwardPercent;
  if (p.input.x != 0 && p.input.y == 0) v *= s.sidePercent;
  return v;
}

float AcceleratedSpeed(float speed, float target, float smoothed, const engine::AnimationCurve& curve) {
  // From speed 4 to target 8, a smoothed 6 is progress 0.5; a curve value of 0.8 there gives 7.2.
  const float t = math::InverseLerp(speed, target, smoothed);
  return speed + SafeEvaluate(curve, t) * (target - speed);
}

int32_t NextStateBits(int32_t previous, const SpeedSettings& s, const StateInputs& in) {
  namespace B = StateBits;
  int32_t st;
  // Standing still or being airborne rebuilds the flags from scratch; only moving on the ground
  // carries bits over from `previous`.
  if (in.speed == 0.f) {
    st = in.grounded ? B::Idle : B::InAir;
  } else if (in.grounded) {
    // Bits other than the pace ones (Climbing, say) stay as they were.
    st = previous & ~(B::Idle | B::Walking | B::InAir);
    const SpeedClass c = ClassifySpeed(in.speed, s.Table(), in.canAccelerate);
    if (c.walking) st |= B::Walking;
    st = c.running ? (st | B::Running) : (st & ~B::Running);
    st = c.sprinting ? (st | B::Sprinting) : (st & ~B::Sprinting);
  } else {
    st = B::InAir;
  }
  // These three are cleared as well as set, because the carried-over bits may still hold last
  // frame's values.
  st = in.crouched ? (st | B::Crouched) : (st & ~B::Crouched);
  st = in.jumped ? (st | B::Jumped) : (st & ~B::Jumped);
  st = in.zooming ? (st | B::Zooming) : (st & ~B::Zooming);
  return st;
}

bool JumpAllowed(const JumpSettings& s, const JumpStatus& st, double now) {
  if (st.crouched) return false;
  // With jumpInAir the ground isn't consulted here: a jumpCount of 2 admits a press after 0 or 1
  // jumps.
  if (s.jumpInAir ? st.jumpsMade < s.jumpCount : st.grounded) return true;
  // Walked or fell off an edge a moment ago: the grace period still counts as ground.
  return st.becomeInAirState == 2 && s.indulgenceTime > 0.f && (now - st.leftGroundAt) <= s.indulgenceTime;
}

void ApplyJump(Vec3& movement, float force, Vec3 direction, bool saveVelocity) {
  if (!saveVelocity) movement = Vec3(0);
  // The vertical part is assigned, so falling speed doesn't weaken the jump. Movement (3, -5, 0)
  // with force 6 straight up becomes (3, 6, 0), or (0, 6, 0) when velocity isn't saved.
  movement.y = force * direction.y;
  movement.x += direction.x * force;
  movement.z += direction.z * force;
}

GripMaterials DefaultGripMaterials() {
  using C = engine::PhysicMaterialCombine;
  GripMaterials g;
  g.hold = {1.f, 1.f, 0.f, C::Maximum, C::Minimum};
  g.move = {0.25f, 0.25f, 0.f, C::Multiply, C::Minimum};
  g.slip = {0.f, 0.f, 0.f, C::Minimum, C::Minimum};
  return g;
}

void PushTouchedBody(const engine::ControllerColliderHit& hit, Vec3 bodyVelocity, engine::CollisionFlags lastMove) {
  // An exact match, not a mask test: a move that met a side as well as the ground still pushes.
  if (lastMove == engine::kCollisionBelow) return;
  engine::Rigidbody* rb = hit.collider ? hit.collider->attachedRigidbody() : nullptr;
  if (!rb || rb->isKinematic()) return;
  // Applied at the contact point, so an off-centre touch also turns the body; a speed of 5 gives
  // an impulse of 0.5.
  rb->AddForceAtPosition(bodyVelocity * 0.1f, hit.point, engine::ForceMode::Impulse);
}

}  // namespace VarnelFPSRuntime::SystemModules::ControllerRules
