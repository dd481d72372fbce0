#pragma once
// A keyframed float curve: cubic Hermite between keys, with what happens before the
// first and after the last key chosen by the wrap modes. Used for UI fades, scale pops
// and anything else that wants a shaped 0..1 over time.
//
// Total like the rest of the maths: an empty curve is 0, one key is that key's value,
// a non-finite time evaluates as the first key, and an infinite tangent on either side
// of a segment makes it a step (holds the left key's value).
#include <vector>

namespace engine {

struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;   // slope arriving at this key
  float outTangent = 0;  // slope leaving it
  constexpr Keyframe() = default;
  constexpr Keyframe(float t, float v, float in = 0.f, float out = 0.f)
      : time(t), value(v), inTangent(in), outTangent(out) {}
  bool operator==(const Keyframe&) const = default;
};

enum class CurveWrapMode { Clamp, Loop, PingPong };

class AnimationCurve {
 public:
  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Keyframe> keys);

  // Straight line from (t0, v0) to (t1, v1); a single key when t0 == t1.
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  // Flat tangents at both ends: the usual smooth start and stop.
  static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
  static AnimationCurve Constant(float t0, float t1, float value);

  float Evaluate(float time) const;

  // Keeps the keys sorted by time; a key at an existing time replaces nothing and
  // returns -1 (as the editors do), otherwise returns the new key's index.
  int AddKey(Keyframe key);
  int AddKey(float time, float value) { return AddKey(Keyframe(time, value)); }
  bool RemoveKey(int index);
  void SetKeys(std::vector<Keyframe> keys);  // sorts; drops non-finite time/value keys
  const std::vector<Keyframe>& keys() const { return keys_; }
  int length() const { return static_cast<int>(keys_.size()); }
  // Time span covered by the keys (0 for fewer than two).
  float duration() const;

  CurveWrapMode preWrapMode = CurveWrapMode::Clamp;
  CurveWrapMode postWrapMode = CurveWrapMode::Clamp;

 private:
  std::vector<Keyframe> keys_;
};

}  // namespace engine
