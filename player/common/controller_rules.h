#pragma once
// Rules both player controller families apply in the same way. Each family keeps its
// own fields, enumerations and public names and hands the values in; what a speed,
// a state, a jump or a push comes out as is decided here once.
#include <cmath>
#include <cstdint>

#include "engine/anim/animation_curve.h"
#include "engine/base/mathx.h"
#include "engine/base/types.h"
#include "engine/physics/physics_types.h"
#include "engine/scene/world.h"
#include "player/common/speed_class.h"

namespace VarnelFPSRuntime::SystemModules::ControllerRules {

// ---------------------------------------------------------------- frame helpers

// The scaled frame time; 0 while paused and whenever the clock reports nonsense, so a
// step never multiplies by NaN or runs backwards.
inline float FrameTime() {
  const float dt = engine::Time::deltaTime();
  return std::isfinite(dt) && dt > 0.f ? dt : 0.f;
}

// A movement input counts as none below this squared length.
// Crouch and stand blends run at 1/duration; a duration of zero, negative or NaN
// finishes the blend within a few frames instead of dividing by it.
inline float CrouchRate(float duration) { return (std::isfinite(duration) && duration > 0.f) ? 1.f / duration : 100.f; }

inline constexpr float kZeroInputSqr = 1e-10f;
inline bool IsZeroInput(engine::Vec2 v) { return engine::math::SqrMagnitude(v) < kZeroInputSqr; }

// A curve value that cannot poison a capsule, a speed or a camera pivot: a broken
// curve reads as its ends.
inline float SafeEvaluate(const engine::AnimationCurve& c, float t) {
  const float a = c.Evaluate(t);
  return std::isfinite(a) ? a : (t >= 1.f ? 1.f : 0.f);
}

// ---------------------------------------------------------------- speeds

// A family's pace settings.
struct SpeedSettings {
  // Walk mode: walk by default and run on the sprint input. Otherwise run by default,
  // light walk and sprint on demand.
  bool walkByDefault = false;
  float walk = 0, run = 0, sprint = 0, crouch = 0, zoom = 0, crouchZoom = 0;
  float backwardPercent = 1, sidePercent = 1;
  // Minimum squared body speed for the sprint input, in Walk and in Run mode.
  float runVelocityThreshold = 0, sprintVelocityThreshold = 0;
  // Bit flags Forward 1, Side 2, Backword 4 (-1: all) of both families' enumerations.
  int32_t accelerationDirection = 1;

  SpeedTable Table() const { return {walk, run, sprint, crouch, zoom, backwardPercent, sidePercent}; }
  // The speed the sprint input speeds up to.
  float AccelerationTarget() const { return walkByDefault ? run : sprint; }
};

// What the player is asking for this frame.
struct Pace {
  engine::Vec2 input{0, 0};  // x strafe, y forward
  bool lightWalk = false, crouched = false, zooming = false;
};

// Whether the input points where speeding up is allowed (x, y exactly as read).
bool AccelerationDirectionPasses(int32_t direction, engine::Vec2 input);
// Whether the sprint input may take effect: fast enough, standing, not zooming, and
// heading a permitted way.
bool CanAccelerate(const SpeedSettings& s, const Pace& p, float bodySpeedSqr);
// The target speed; `accelerating` is the sprint input together with CanAccelerate.
float ChooseSpeed(const SpeedSettings& s, const Pace& p, bool accelerating);
// While sprinting, the speed the movement uses: the smoothed speed's progress from
// `speed` to `target` shaped by the acceleration curve.
float AcceleratedSpeed(float speed, float target, float smoothed, const engine::AnimationCurve& curve);

// ---------------------------------------------------------------- state flags

// The bits both families' ControllerState enumerations share.
namespace StateBits {
inline constexpr int32_t Idle = 1, Walking = 2, Running = 4, Sprinting = 8, Jumped = 16, InAir = 32, Crouched = 64,
                         Zooming = 256;
}

struct StateInputs {
  float speed = 0;
  bool grounded = false, canAccelerate = false, crouched = false, jumped = false, zooming = false;
};

// The state flags after this frame, from last frame's (exact speed comparisons).
int32_t NextStateBits(int32_t previous, const SpeedSettings& s, const StateInputs& in);

template <class State>
State NextState(State previous, const SpeedSettings& s, const StateInputs& in) {
  static_assert(static_cast<int32_t>(State::Idle) == StateBits::Idle &&
                    static_cast<int32_t>(State::Walking) == StateBits::Walking &&
                    static_cast<int32_t>(State::Running) == StateBits::Running &&
                    static_cast<int32_t>(State::Sprinting) == StateBits::Sprinting &&
                    static_cast<int32_t>(State::Jumped) == StateBits::Jumped &&
                    static_cast<int32_t>(State::InAir) == StateBits::InAir &&
                    static_cast<int32_t>(State::Crouched) == StateBits::Crouched &&
                    static_cast<int32_t>(State::Zooming) == StateBits::Zooming,
                "a controller family's state flags must keep the shared values");
  return static_cast<State>(NextStateBits(static_cast<int32_t>(previous), s, in));
}

// ---------------------------------------------------------------- jumps

struct JumpSettings {
  bool jumpInAir = false;
  int32_t jumpCount = 2;
  float indulgenceTime = 0.5f;  // grace period after leaving the ground without a jump
};

struct JumpStatus {
  bool crouched = false;
  bool grounded = false;
  int32_t jumpsMade = 0;          // since the last landing
  int32_t becomeInAirState = 0;   // 0 on the ground, 1 left by a jump, 2 left without one
  float leftGroundAt = 0;         // game time
};

// Whether a jump press is honoured now (`now` in game time).
bool JumpAllowed(const JumpSettings& s, const JumpStatus& st, float now);

// Turns `movement` into the start of a jump: the horizontal part kept or dropped, the
// vertical part replaced by the jump.
void ApplyJump(engine::Vec3& movement, float force, engine::Vec3 direction, bool saveVelocity);

// ---------------------------------------------------------------- airborne after a jump
//
// A jump leaves the ground by its own account. From the moment it is applied the
// controller counts as airborne, though the ground probe still reaches the floor during
// the first part of the rise, and it counts as grounded again only after the probe has
// lost the ground once. Otherwise a second press in those first frames finds "ground"
// and jumps again. `groundedJumped` carries this between frames.

// A jump was applied: airborne from now on.
inline void JumpLeftTheGround(bool& groundedJumped, bool& grounded) {
  groundedJumped = true;
  grounded = false;
}

// The grounded state to report for this probe result.
inline bool GroundedAfterJump(bool probeHit, bool& groundedJumped) {
  if (!groundedJumped) return probeHit;
  if (!probeHit) groundedJumped = false;
  return false;
}

// At the end of a frame: once the probe has lost the ground, or once a jump that never
// took it off the ground (under a low ceiling) is spent and the body rests on the
// ground again without moving up, the next probe counts again.
inline void SettleJumpAfterFrame(bool& groundedJumped, bool jumpPending, bool probeHit, float verticalMove,
                                 bool bodyRests) {
  if (!groundedJumped) return;
  if (!probeHit || (!jumpPending && verticalMove <= 0.f && bodyRests)) groundedJumped = false;
}

// ---------------------------------------------------------------- pushing

// A character body that touched `hit` while moving at `bodyVelocity` gives a loose rigid
// body a nudge, unless its last move only met the ground below it.
void PushTouchedBody(const engine::ControllerColliderHit& hit, engine::Vec3 bodyVelocity,
                     engine::CollisionFlags lastMove);

}  // namespace VarnelFPSRuntime::SystemModules::ControllerRules
