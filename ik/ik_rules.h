#pragma once
// The small rules both IK families share, kept in one place so the two agree: where a
// foot probe starts and ends, how a foot turns onto the ground, how far a capsule may
// be shortened, and how a weight is made safe to hand to the animator.
#include "engine/base/types.h"

namespace VarnelFPSRuntime::SystemModules::IK {

// How far above and below the foot a ground probe reaches, for a leg distance (the
// faster the character goes, the shorter the probe).
struct FootProbe {
  engine::Vec3 origin{0.f};
  engine::Vec3 end{0.f};
};
// Standing still the probe reaches 1.25 m; any horizontal speed that is not a usable
// number counts as standing still.
float LegDistanceForSpeed(float horizontalSpeed);
FootProbe ProbeAround(engine::Vec3 foot, float legDistance);

// The rotation that looks along `forward` laid onto the plane of `normal`, with
// `normal` as up. A forward that lies along the normal (or a normal that is no
// direction) has no such rotation; `fallback` is kept then.
engine::Quat SurfaceLookRotation(engine::Vec3 forward, engine::Vec3 normal, engine::Quat fallback);

// The capsule's height while both feet stand at heights `footDelta` apart: shortened by
// footDelta * amplifier, never below zero nor above the standing height, and the
// standing height for anything that is not a number.
float ShortenedCapsuleHeight(float standingHeight, float footDelta, float amplifier);

// A weight the animator can take: inside [0, 1], and 0 for NaN.
float SafeWeight(float weight);
// The share of a gap a rate closes in one frame: clamp01(rate * dt); 0 when either is
// not a usable number (a stopped clock closes nothing).
float FrameShare(float rate, float deltaTime);

}  // namespace VarnelFPSRuntime::SystemModules::IK
