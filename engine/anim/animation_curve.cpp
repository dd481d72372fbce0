/*
 * Evaluates a curve through keys joined by cubic segments. SetKeys and AddKey drop keys with a
 * non-finite time or value and keep the rest sorted with distinct times. Evaluate depends on that
 * order: it wraps the time into the key range, finds the two keys around it by binary search and
 * blends their values and tangents.
 */
#include "engine/anim/animation_curve.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

bool FiniteKey(const Keyframe& k) { return std::isfinite(k.time) && std::isfinite(k.value); }

// A NaN slope would poison every value of the segment; infinity is meaningful (a step).
Keyframe Sanitised(Keyframe k) {
  if (std::isnan(k.inTangent)) k.inTangent = 0;
  if (std::isnan(k.outTangent)) k.outTangent = 0;
  return k;
}

// Rounding down also brings negative times into range: -0.5 with length 2 gives 1.5.
float Repeat(float t, float length) { return t - std::floor(t / length) * length; }

// Folds a period of twice the length, so with length 2 a time of 2.5 gives 1.5 and 3 gives 1.
float PingPong(float t, float length) {
  const float r = Repeat(t, length * 2.f);
  return length - std::fabs(r - length);
}

}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) { SetKeys(std::move(keys)); }

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  // Equal times would divide by zero in the slope, so a single key holding v1 stands for the whole
  // curve.
  if (t0 == t1) return AnimationCurve({Keyframe(t0, v1)});
  const float slope = (v1 - v0) / (t1 - t0);
  return AnimationCurve({Keyframe(t0, v0, 0, slope), Keyframe(t1, v1, slope, 0)});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
  if (t0 == t1) return AnimationCurve({Keyframe(t0, v1)});
  // Flat tangents at both ends make an S shape: from 0 to 1, a quarter of the time gives about
  // 0.156 and half gives 0.5.
  return AnimationCurve({Keyframe(t0, v0, 0, 0), Keyframe(t1, v1, 0, 0)});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
  if (t0 == t1) return AnimationCurve({Keyframe(t0, value)});
  return AnimationCurve({Keyframe(t0, value, 0, 0), Keyframe(t1, value, 0, 0)});
}

void AnimationCurve::SetKeys(std::vector<Keyframe> keys) {
  keys_.clear();
  keys_.reserve(keys.size());
  for (const Keyframe& k : keys)
    if (FiniteKey(k)) keys_.push_back(Sanitised(k));
  // The sort must be stable: std::unique keeps the first of each run, which is then the key that
  // came first in the input.
  std::stable_sort(keys_.begin(), keys_.end(),
                   [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
  // Two keys at one time leave a zero-length segment; keep the first.
  keys_.erase(std::unique(keys_.begin(), keys_.end(),
                          [](const Keyframe& a, const Keyframe& b) { return a.time == b.time; }),
              keys_.end());
}

// Returns the new key's index, or -1 if its time or value is not finite or its time is already
// taken. Adding 0.5 between keys at 0 and 1 returns 1, and the later key moves up to index 2.
int AnimationCurve::AddKey(Keyframe key) {
  if (!FiniteKey(key)) return -1;
  auto it = std::lower_bound(keys_.begin(), keys_.end(), key.time,
                             [](const Keyframe& k, float t) { return k.time < t; });
  if (it != keys_.end() && it->time == key.time) return -1;
  it = keys_.insert(it, Sanitised(key));
  return static_cast<int>(it - keys_.begin());
}

bool AnimationCurve::RemoveKey(int index) {
  if (index < 0 || index >= length()) return false;
  keys_.erase(keys_.begin() + index);
  return true;
}

float AnimationCurve::duration() const {
  if (keys_.size() < 2) return 0.f;
  return keys_.back().time - keys_.front().time;
}

float AnimationCurve::Evaluate(float time) const {
  if (keys_.empty()) return 0.f;
  if (keys_.size() == 1) return keys_[0].value;
  const Keyframe& first = keys_.front();
  const Keyframe& last = keys_.back();
  // Wrapping cannot handle NaN or infinity, so even positive infinity gives the first value.
  if (!std::isfinite(time)) return first.value;

  const float len = last.time - first.time;  // > 0: SetKeys/AddKey keep times distinct
  if (time < first.time) {
    switch (preWrapMode) {
      case CurveWrapMode::Clamp: return first.value;
      case CurveWrapMode::Loop: time = first.time + Repeat(time - first.time, len); break;
      case CurveWrapMode::PingPong: time = first.time + PingPong(time - first.time, len); break;
    }
  } else if (time > last.time) {
    switch (postWrapMode) {
      case CurveWrapMode::Clamp: return last.value;
      case CurveWrapMode::Loop: time = first.time + Repeat(time - first.time, len); break;
      case CurveWrapMode::PingPong: time = first.time + PingPong(time - first.time, len); break;
    }
  }
  // Also catches a wrapped time that lands on an end. Past these two lines the time is strictly
  // between the first and last keys, so both hi and hi - 1 below are valid.
  if (time <= first.time) return first.value;
  if (time >= last.time) return last.value;

  // Finds the first key strictly after time, so a time exactly on a key makes that key k0 and
  // returns its value.
  auto hi = std::upper_bound(keys_.begin(), keys_.end(), time,
                             [](float t, const Keyframe& k) { return t < k.time; });
  const Keyframe& k1 = *hi;
  const Keyframe& k0 = *(hi - 1);
  const float dt = k1.time - k0.time;
  if (!(dt > 0.f)) return k1.value;
  // An infinite tangent on either side of the segment holds k0's value until k1 is reached.
  if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent)) return k0.value;

  const float u = (time - k0.time) / dt;
  const float u2 = u * u, u3 = u2 * u;
  const float h00 = 2 * u3 - 3 * u2 + 1;
  const float h10 = u3 - 2 * u2 + u;
  const float h01 = -2 * u3 + 3 * u2;
  const float h11 = u3 - u2;
  // Tangents are slopes per unit of time, while u runs from 0 to 1, hence the factor dt. For keys
  // (0, 0) and (2, 4) with slopes of 2, time 1 gives u = 0.5 and 0.5 + 2 - 0.5 = 2, on the
  // straight line.
  const float v = h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
  // Very large finite values or tangents can still overflow, in which case the segment holds its
  // starting value.
  return std::isfinite(v) ? v : k0.value;
}

}  // namespace engine
