#pragma once
// Game maths on top of GLM in the world convention of engine/base/types.h: Y up, +Z
// forward, +X right, left-handed, angles in degrees. Euler angles rotate about Z first,
// then X, then Y (q = qY * qX * qZ), so Euler(0, 90, 0) turns forward into right and
// Euler(90, 0, 0) pitches forward down.
//
// Every helper here is total: degenerate input (zero vectors, zero durations, a==b
// ranges) gives a documented finite answer instead of NaN, because these values are
// fed straight into transforms and physics state.
#include <cmath>
#include <limits>

#include "engine/base/types.h"

namespace engine::math {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.f;
inline constexpr float kRad2Deg = 180.f / kPi;
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Below this length a vector has no usable direction.
inline constexpr float kDirectionEpsilon = 1e-5f;

constexpr float Deg2Rad(float degrees) { return degrees * kDeg2Rad; }
constexpr float Rad2Deg(float radians) { return radians * kRad2Deg; }

// ---------------------------------------------------------------------------- finite
inline bool IsFinite(float v) { return std::isfinite(v); }
inline bool IsFinite(const Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }
inline bool IsFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool IsFinite(const Vec4& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}
inline bool IsFinite(const Quat& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// ---------------------------------------------------------------------------- scalar
// Plain comparisons rather than std::clamp: with min > max this returns min for values
// below min and max for values above it (never undefined behaviour). NaN gives min.
inline float Clamp(float value, float min, float max) {
  if (!(value >= min)) return min;
  if (value > max) return max;
  return value;
}
inline int Clamp(int value, int min, int max) {
  if (value < min) return min;
  if (value > max) return max;
  return value;
}
inline float Clamp01(float value) { return Clamp(value, 0.f, 1.f); }

inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
// Where value lies between a and b, clamped to [0, 1]; 0 when a == b.
inline float InverseLerp(float a, float b, float value) {
  if (a == b) return 0.f;
  return Clamp01((value - a) / (b - a));
}

// 1 for zero and positive values, -1 for negative ones.
inline float Sign(float f) { return f >= 0.f ? 1.f : -1.f; }

// Relative comparison for values that should be equal up to float rounding.
bool Approximately(float a, float b);

// t wrapped into [0, length]. A zero, negative or non-finite length gives 0.
float Repeat(float t, float length);
// t bounced back and forth between 0 and length. length <= 0 gives 0.
float PingPong(float t, float length);
// Shortest signed difference from current to target, in (-180, 180].
float DeltaAngle(float current, float target);
// Lerp that takes the short way around 360 degrees.
float LerpAngle(float a, float b, float t);
float MoveTowards(float current, float target, float maxDelta);
float MoveTowardsAngle(float current, float target, float maxDelta);
// Hermite ease between from and to, t clamped to [0, 1].
float SmoothStep(float from, float to, float t);

// Critically damped spring towards target. velocity is carried between calls by the
// caller. smoothTime <= 0 is treated as a tiny positive time; deltaTime <= 0 (a paused
// frame) leaves current and velocity unchanged, so neither ever becomes NaN or inf.
// There is no global clock at this layer, hence the explicit deltaTime.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime);
inline float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime) {
  return SmoothDamp(current, target, velocity, smoothTime, kInfinity, deltaTime);
}

// ---------------------------------------------------------------------------- vector
inline float Dot(const Vec2& a, const Vec2& b) { return a.x * b.x + a.y * b.y; }
inline float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float SqrMagnitude(const Vec2& v) { return Dot(v, v); }
inline float SqrMagnitude(const Vec3& v) { return Dot(v, v); }
inline float Magnitude(const Vec2& v) { return std::sqrt(SqrMagnitude(v)); }
inline float Magnitude(const Vec3& v) { return std::sqrt(SqrMagnitude(v)); }
inline float Distance(const Vec2& a, const Vec2& b) { return Magnitude(a - b); }
inline float Distance(const Vec3& a, const Vec3& b) { return Magnitude(a - b); }

// Unit vector along v, or fallback when v is zero, tiny or not finite.
Vec2 SafeNormalize(const Vec2& v, const Vec2& fallback = Vec2(0.f));
Vec3 SafeNormalize(const Vec3& v, const Vec3& fallback = axis::Zero);

// Unsigned angle in degrees, [0, 180]; 0 when either vector is zero.
float Angle(const Vec2& from, const Vec2& to);
float Angle(const Vec3& from, const Vec3& to);
// Angle(from, to) signed by which way it turns around axis: with axis Up, turning
// forward towards right is positive.
float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis);

// v projected onto the line of onNormal; zero when onNormal is zero.
Vec3 Project(const Vec3& v, const Vec3& onNormal);
// v with its component along planeNormal removed; v unchanged when the normal is zero.
Vec3 ProjectOnPlane(const Vec3& v, const Vec3& planeNormal);
// v shortened to at most maxLength (a negative limit counts as 0).
Vec2 ClampMagnitude(const Vec2& v, float maxLength);
Vec3 ClampMagnitude(const Vec3& v, float maxLength);
// Moves current towards target by at most maxDistanceDelta without overshooting.
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDistanceDelta);
// Vector form of the scalar SmoothDamp, with the same guards.
Vec3 SmoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float maxSpeed,
                float deltaTime);
inline Vec3 SmoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime,
                       float deltaTime) {
  return SmoothDamp(current, target, velocity, smoothTime, kInfinity, deltaTime);
}
// Mirror of direction off a plane with normal inNormal (expected unit length).
inline Vec3 Reflect(const Vec3& direction, const Vec3& inNormal) {
  return direction - 2.f * Dot(inNormal, direction) * inNormal;
}
inline Vec2 Scale(const Vec2& a, const Vec2& b) { return a * b; }
inline Vec3 Scale(const Vec3& a, const Vec3& b) { return a * b; }
inline Vec2 LerpUnclamped(const Vec2& a, const Vec2& b, float t) { return a + (b - a) * t; }
inline Vec3 LerpUnclamped(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }
inline Vec2 Lerp(const Vec2& a, const Vec2& b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }
inline Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }
inline Color Lerp(const Color& a, const Color& b, float t) {
  t = Clamp01(t);
  return {LerpUnclamped(a.r, b.r, t), LerpUnclamped(a.g, b.g, t), LerpUnclamped(a.b, b.b, t),
          LerpUnclamped(a.a, b.a, t)};
}
inline Vec2 Min(const Vec2& a, const Vec2& b) { return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y}; }
inline Vec2 Max(const Vec2& a, const Vec2& b) { return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y}; }
inline Vec3 Min(const Vec3& a, const Vec3& b) {
  return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z};
}
inline Vec3 Max(const Vec3& a, const Vec3& b) {
  return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z};
}

// ---------------------------------------------------------------------------- quaternion
inline float Dot(const Quat& a, const Quat& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
// Unit quaternion; zero or non-finite input gives identity.
Quat Normalize(const Quat& q);
// Inverse rotation; zero or non-finite input gives identity.
Quat Inverse(const Quat& q);

// Rotation by z degrees about Z, then x about X, then y about Y.
Quat Euler(float x, float y, float z);
inline Quat Euler(const Vec3& degrees) { return Euler(degrees.x, degrees.y, degrees.z); }
// Euler angles that Euler() turns back into q, each in [0, 360). At the poles (x = 90
// or 270) the roll is folded into y and z comes back 0.
Vec3 EulerAngles(const Quat& q);

// degrees about axis (any length); a zero axis gives identity.
Quat AngleAxis(float degrees, const Vec3& axis);
// Rotation whose +Z is forward and whose +Y is as close to up as possible. Zero forward
// gives identity; forward parallel to up still gives a rotation that faces forward.
Quat LookRotation(const Vec3& forward, const Vec3& up = axis::Up);
// Shortest rotation turning from into to; opposite vectors turn 180 degrees about some
// perpendicular axis; a zero vector gives identity.
Quat FromToRotation(const Vec3& from, const Vec3& to);

// Spherical interpolation along the shorter arc; Slerp clamps t to [0, 1].
Quat Slerp(const Quat& a, const Quat& b, float t);
Quat SlerpUnclamped(const Quat& a, const Quat& b, float t);
// Normalised linear interpolation along the shorter arc, t clamped to [0, 1].
Quat Lerp(const Quat& a, const Quat& b, float t);
// Turns from towards to by at most maxDegrees.
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);
// Angle in degrees between two rotations, [0, 180]; q and -q are the same rotation.
float Angle(const Quat& a, const Quat& b);

inline Vec3 Rotate(const Quat& q, const Vec3& v) { return q * v; }
inline Vec3 Forward(const Quat& q) { return q * axis::Forward; }
inline Vec3 Up(const Quat& q) { return q * axis::Up; }
inline Vec3 Right(const Quat& q) { return q * axis::Right; }

}  // namespace engine::math
