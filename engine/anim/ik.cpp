/*
 * Solves limb reaching and looking at a target as geometry on world-space joints, with no scene
 * access. The limb solver builds a triangle from the two bone lengths and the reach, then derives
 * the turns that take the old bones onto it. The look-at solver walks the chain from body to head
 * and hands each bone a share of the turn, updating the bones below before the next one is
 * handled. The eye solver makes one such turn for a single bone and returns only the rotation.
 */
#include "engine/anim/ik.h"

#include <algorithm>
#include <cmath>

#include "engine/base/mathx.h"

namespace engine::ik {

namespace {

constexpr float kEps = 1e-5f;

// Unit vector perpendicular to the unit vector `dir`, as close to `preferred` as
// possible; a fixed axis when preferred is (nearly) parallel to dir.
Vec3 Perpendicular(Vec3 dir, Vec3 preferred) {
  // Subtracting the part along dir leaves the perpendicular part, which shrinks to nothing as
  // preferred nears dir.
  Vec3 p = preferred - dir * math::Dot(preferred, dir);
  if (math::SqrMagnitude(p) > kEps * kEps) return math::SafeNormalize(p);
  for (Vec3 axis : {axis::Forward, axis::Right, axis::Up}) {
    p = axis - dir * math::Dot(axis, dir);
    if (math::SqrMagnitude(p) > 1e-4f) return math::SafeNormalize(p);
  }
  return axis::Forward;
}

}  // namespace

TwoBoneResult SolveTwoBone(const TwoBoneChain& c, Vec3 target, Vec3 hint, float hintWeight, Vec3 fallbackPole) {
  // Starts as the input pose, so each early return that follows hands the limb back unchanged.
  TwoBoneResult r{c.upperRot, c.lowerRot, c.lowerPos, c.endPos};
  if (!math::IsFinite(target)) return r;
  const Vec3 a = c.upperPos, b = c.lowerPos, e = c.endPos;
  const float lab = math::Distance(a, b);
  const float lbe = math::Distance(b, e);

  // Degenerate limbs: whatever bone has a length simply aims at the target.
  if (lab < kEps && lbe < kEps) return r;
  if (lab < kEps || lbe < kEps) {
    // The bone with a length turns about its own start: the middle joint if the upper bone is the
    // short one, else the root.
    const Vec3 pivot = lab < kEps ? b : a;
    const Vec3 from = e - pivot, to = target - pivot;
    if (math::SqrMagnitude(to) < kEps * kEps) return r;
    const Quat q = math::FromToRotation(from, to);
    if (lab < kEps) {
      r.lowerRot = math::Normalize(q * c.lowerRot);
    } else {
      r.upperRot = math::Normalize(q * c.upperRot);
      // The lower joint hangs on the turning upper bone, so it takes the same rotation.
      r.lowerRot = math::Normalize(q * c.lowerRot);
      r.lowerPos = a + q * (b - a);
    }
    r.endPos = pivot + q * from;
    return r;
  }

  const Vec3 toTarget = target - a;
  const float dist = math::Magnitude(toTarget);
  // With the target on the root joint there is no direction to reach in: keep the
  // limb's own.
  Vec3 dir = dist > kEps ? toTarget / dist : math::SafeNormalize(e - a, math::SafeNormalize(b - a, axis::Down));
  const float reach = lab + lbe;
  const float fold = std::fabs(lab - lbe);
  // The two bones can only span distances from fold to reach. With lengths 3 and 2 that is 1 to 5,
  // so a target 9 away gives d = 5 and a straight limb.
  const float d = math::Clamp(dist, fold, reach);

  // Stays 0 when d is almost nothing, as with equal bones folded fully back: the middle joint then
  // goes straight out along the pole.
  float cosA = 0.f;
  // Law of cosines for the angle at the root joint. Lengths 3 and 2 with d = 4 give (9 + 16 - 4) /
  // 24 = 0.875. The clamp below absorbs rounding that would make the square root invalid.
  if (d > kEps) cosA = (lab * lab + d * d - lbe * lbe) / (2.f * lab * d);
  cosA = math::Clamp(cosA, -1.f, 1.f);
  const float sinA = std::sqrt(std::max(0.f, 1.f - cosA * cosA));

  // Bend plane: the current bend, pulled towards the hint.
  Vec3 pole = (b - a) - dir * math::Dot(b - a, dir);
  // A straight limb has no bend plane of its own to keep.
  if (math::SqrMagnitude(pole) < 1e-8f) pole = fallbackPole;
  pole = math::SafeNormalize(pole - dir * math::Dot(pole, dir), Vec3(0.f));
  const float hw = math::Clamp01(hintWeight);
  if (hw > 0.f) {
    Vec3 hp = (hint - a) - dir * math::Dot(hint - a, dir);
    hp = math::SafeNormalize(hp, pole);
    pole = math::LerpUnclamped(pole, hp, hw);
  }
  // Blending two opposite poles at half weight can cancel to zero, hence the second use of
  // fallbackPole. The call also restores unit length, which the blend loses.
  pole = Perpendicular(dir, math::SqrMagnitude(pole) > 1e-8f ? pole : fallbackPole);

  const Vec3 bNew = a + lab * (cosA * dir + sinA * pole);
  const Vec3 reached = a + dir * d;
  // Measured from the new middle joint with the bone's own length, so rounding in the triangle
  // cannot stretch the lower bone.
  const Vec3 eNew = bNew + lbe * math::SafeNormalize(reached - bNew, dir);

  const Quat qUpper = math::FromToRotation(b - a, bNew - a);
  // The upper turn already carries the lower bone along, so qLower covers just what remains. That
  // is why the product below applies qUpper first.
  const Vec3 lowerDirAfter = qUpper * (e - b);
  const Quat qLower = math::FromToRotation(lowerDirAfter, eNew - bNew);
  r.upperRot = math::Normalize(qUpper * c.upperRot);
  r.lowerRot = math::Normalize(qLower * qUpper * c.lowerRot);
  r.lowerPos = bNew;
  r.endPos = eNew;
  return r;
}

namespace {

// The direction `from` turned towards `to` by at most maxDegrees.
Vec3 TurnTowards(Vec3 from, Vec3 to, float maxDegrees) {
  const float angle = math::Angle(from, to);
  if (angle <= maxDegrees || angle < 1e-4f) return to;
  // With 120 degrees between the vectors and a limit of 90, the fraction is 0.75. The early return
  // above also keeps a tiny angle out of this division.
  const Quat q = math::Slerp(QuatIdentity(), math::FromToRotation(from, to), maxDegrees / angle);
  return q * from;
}

}  // namespace

void SolveLookAt(std::span<ChainBone> chain, int bodyCount, Vec3 headLocalForward, Vec3 target,
                 const LookAtWeights& w) {
  const int n = static_cast<int>(chain.size());
  const float weight = math::Clamp01(w.weight);
  if (n == 0 || weight <= 0.f || !math::IsFinite(target)) return;
  bodyCount = math::Clamp(bodyCount, 0, n);
  const int headCount = n - bodyCount;
  const float body = math::Clamp01(w.body);
  const float head = math::Clamp01(w.head);
  const float maxAngle = 180.f * (1.f - math::Clamp01(w.clamp));
  if (maxAngle <= 0.f) return;

  ChainBone& last = chain[static_cast<size_t>(n - 1)];
  const Vec3 localFwd = math::SafeNormalize(headLocalForward, axis::Forward);
  // Taken before any bone moves, so the angle limit is measured from the incoming pose. Measured
  // from the turned head, it would widen with each bone.
  const Vec3 startFwd = last.rotation * localFwd;

  float donePrev = 0.f;  // fraction of the whole turn done before this bone
  for (int i = 0; i < n; ++i) {
    // Fraction of the whole turn that should be done once bone i has turned.
    float done;
    if (i < bodyCount) {
      // With two body and two head bones, body 0.4, head 0.5 and weight 1, done runs 0.2, 0.4,
      // 0.55, 0.7.
      done = body * static_cast<float>(i + 1) / static_cast<float>(bodyCount);
    } else {
      const float k = static_cast<float>(i - bodyCount + 1) / static_cast<float>(headCount);
      done = body + (1.f - body) * head * k;
    }
    done *= weight;
    if (done <= donePrev) continue;
    // Each turn starts from where the previous bones left the head, so the step is rescaled to the
    // remaining turn. Done values of 0.2, 0.4, 0.55 and 0.7 give shares of 0.2, 0.25, 0.25 and
    // 0.33.
    const float share = donePrev < 1.f ? (done - donePrev) / (1.f - donePrev) : 0.f;
    donePrev = done;

    // Read afresh for each bone, because earlier turns have moved the head; last refers into the
    // chain and sees those updates.
    const Vec3 toTarget = target - last.position;
    if (math::SqrMagnitude(toTarget) < 1e-8f) return;  // target inside the head
    const Vec3 goal = TurnTowards(startFwd, math::SafeNormalize(toTarget), maxAngle);
    const Vec3 fwd = last.rotation * localFwd;
    const Quat turn = math::Slerp(QuatIdentity(), math::FromToRotation(fwd, goal), share);

    const Vec3 pivot = chain[static_cast<size_t>(i)].position;
    // Starting at i turns the bone itself, whose position is the pivot and so stays put, and
    // carries everything below it rigidly.
    for (int j = i; j < n; ++j) {
      ChainBone& b = chain[static_cast<size_t>(j)];
      b.position = pivot + turn * (b.position - pivot);
      b.rotation = math::Normalize(turn * b.rotation);
    }
  }
}

Quat EyeLookRotation(const ChainBone& eye, Vec3 eyeLocalForward, Vec3 target, float weight, float clamp) {
  weight = math::Clamp01(weight);
  const float maxAngle = 180.f * (1.f - math::Clamp01(clamp));
  const Vec3 toTarget = target - eye.position;
  if (weight <= 0.f || maxAngle <= 0.f || !math::IsFinite(target) || math::SqrMagnitude(toTarget) < 1e-8f)
    return eye.rotation;
  const Vec3 fwd = eye.rotation * math::SafeNormalize(eyeLocalForward, axis::Forward);
  // The limit counts from the eye's current forward, so pass in the eye as the head's turn has
  // left it.
  const Vec3 goal = TurnTowards(fwd, math::SafeNormalize(toTarget), maxAngle);
  const Quat turn = math::Slerp(QuatIdentity(), math::FromToRotation(fwd, goal), weight);
  return math::Normalize(turn * eye.rotation);
}

}  // namespace engine::ik
