#pragma once
// Closed-form solvers on world-space joint positions and rotations. They only return
// rotations; the Animator turns them into local rotations and writes the transforms.
// Every input is guarded: zero-length bones, a target on the root joint and targets
// out of reach give finite answers (out of reach: the limb straightens towards it).
#include <span>

#include "engine/base/types.h"

namespace engine::ik {

struct TwoBoneChain {
  Vec3 upperPos{0.f}, lowerPos{0.f}, endPos{0.f};  // shoulder/hip, elbow/knee, wrist/ankle
  Quat upperRot = QuatIdentity();                    // world rotation of the upper bone
  Quat lowerRot = QuatIdentity();                    // world rotation of the lower bone
};

struct TwoBoneResult {
  Quat upperRot = QuatIdentity();
  Quat lowerRot = QuatIdentity();
  Vec3 lowerPos{0.f};
  Vec3 endPos{0.f};  // where the end joint ends up
};

// Bends the chain so its end joint reaches `target`. The middle joint bends towards
// the current bend plane, pulled towards `hint` by hintWeight (0..1); a straight chain
// with no hint bends towards `fallbackPole` (a world direction).
TwoBoneResult SolveTwoBone(const TwoBoneChain& chain, Vec3 target, Vec3 hint = Vec3(0.f),
                           float hintWeight = 0.f, Vec3 fallbackPole = Vec3(0.f, 0.f, 1.f));

struct ChainBone {
  Vec3 position{0.f};
  Quat rotation = QuatIdentity();
};

struct LookAtWeights {
  float weight = 0;    // overall
  float body = 0;      // how much of the turn the spine and chest take
  float head = 1;      // how much of the rest the neck and head take
  float eyes = 0;
  float clamp = 0.5f;  // 0: free, 0.5: at most 90 degrees, 1: no turn at all
};

// Turns a chain of nested bones (each a descendant of the one before; the first
// `bodyCount` are body bones, the rest neck and head) so the last one's
// `headLocalForward` points at `target`, spreading the turn by the weights. The chain
// is updated in place: positions and rotations of the bones below each turned bone
// follow it.
void SolveLookAt(std::span<ChainBone> chain, int bodyCount, Vec3 headLocalForward, Vec3 target,
                 const LookAtWeights& weights);

// The world rotation that turns an eye (local forward `eyeLocalForward`) towards
// `target` by `weight`, limited like SolveLookAt's clamp.
Quat EyeLookRotation(const ChainBone& eye, Vec3 eyeLocalForward, Vec3 target, float weight, float clamp);

}  // namespace engine::ik
