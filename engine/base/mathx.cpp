#include "engine/base/mathx.h"

#include <algorithm>

#include <glm/mat3x3.hpp>

namespace engine::math {

namespace {

// Dot products of unit quaternions above this are treated as the same orientation for
// slerp (the sine formula loses precision there, plain nlerp does not).
constexpr float kSlerpLinearThreshold = 0.9995f;

bool IsZeroOrBad(const Vec3& v) {
  const double sq = double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z;
  return !(sq > double(kDirectionEpsilon) * kDirectionEpsilon) || !std::isfinite(sq);
}

// [0, 360) with no -0 and no 360 produced by float rounding of a tiny negative angle.
float WrapDegrees360(double degrees) {
  double d = std::fmod(degrees, 360.0);
  if (d < 0) d += 360.0;
  float f = static_cast<float>(d);
  if (!(f < 360.f) || f == 0.f) f = 0.f;
  return f;
}

}  // namespace

// ---------------------------------------------------------------------------- scalar

bool Approximately(float a, float b) {
  // FLT_MIN rather than the smallest denormal: platforms that flush denormals to zero
  // would otherwise answer differently for tiny values.
  const float scale = std::max(std::fabs(a), std::fabs(b));
  return std::fabs(b - a) < std::max(1e-6f * scale, std::numeric_limits<float>::min() * 8.f);
}

float Repeat(float t, float length) {
  if (!(length > 0.f) || !std::isfinite(length)) return 0.f;
  return Clamp(t - std::floor(t / length) * length, 0.f, length);
}

float PingPong(float t, float length) {
  if (!(length > 0.f) || !std::isfinite(length)) return 0.f;
  t = Repeat(t, length * 2.f);
  return length - std::fabs(t - length);
}

float DeltaAngle(float current, float target) {
  float delta = Repeat(target - current, 360.f);
  if (delta > 180.f) delta -= 360.f;
  return delta;
}

float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + Sign(target - current) * maxDelta;
}

float MoveTowardsAngle(float current, float target, float maxDelta) {
  const float delta = DeltaAngle(current, target);
  if (-maxDelta < delta && delta < maxDelta) return target;
  return MoveTowards(current, current + delta, maxDelta);
}

float SmoothStep(float from, float to, float t) {
  t = Clamp01(t);
  t = -2.f * t * t * t + 3.f * t * t;
  return to * t + from * (1.f - t);
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime) {
  if (!std::isfinite(velocity)) velocity = 0.f;
  // A paused frame: the closed form below divides by deltaTime when it lands exactly on
  // the target, which is how NaN used to get into camera state.
  if (!(deltaTime > 0.f) || !std::isfinite(deltaTime)) return current;

  smoothTime = std::max(0.0001f, smoothTime);
  maxSpeed = std::max(0.f, maxSpeed);
  const float omega = 2.f / smoothTime;
  const float x = omega * deltaTime;
  const float decay = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float originalTarget = target;
  const float maxChange = maxSpeed * smoothTime;
  const float change = Clamp(current - target, -maxChange, maxChange);
  target = current - change;
  const float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * decay;
  float output = target + (change + temp) * decay;
  // Never overshoot: once past the target, stop there.
  if ((originalTarget - current > 0.f) == (output > originalTarget)) {
    output = originalTarget;
    velocity = 0.f;
  }
  if (!std::isfinite(output) || !std::isfinite(velocity)) {
    velocity = 0.f;
    return std::isfinite(originalTarget) ? originalTarget : current;
  }
  return output;
}

// ---------------------------------------------------------------------------- vector

Vec2 SafeNormalize(const Vec2& v, const Vec2& fallback) {
  const double mag = std::sqrt(double(v.x) * v.x + double(v.y) * v.y);
  if (!(mag > kDirectionEpsilon) || !std::isfinite(mag)) return fallback;
  return {static_cast<float>(v.x / mag), static_cast<float>(v.y / mag)};
}

Vec3 SafeNormalize(const Vec3& v, const Vec3& fallback) {
  const double mag = std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
  if (!(mag > kDirectionEpsilon) || !std::isfinite(mag)) return fallback;
  return {static_cast<float>(v.x / mag), static_cast<float>(v.y / mag), static_cast<float>(v.z / mag)};
}

float Angle(const Vec2& from, const Vec2& to) { return Angle(Vec3(from, 0.f), Vec3(to, 0.f)); }

float Angle(const Vec3& from, const Vec3& to) {
  const double den = std::sqrt(double(SqrMagnitude(from)) * double(SqrMagnitude(to)));
  if (!(den >= 1e-15) || !std::isfinite(den)) return 0.f;
  // atan2 of |cross| and dot keeps small angles exact where acos(dot) rounds them to 0.
  const double cx = double(from.y) * to.z - double(from.z) * to.y;
  const double cy = double(from.z) * to.x - double(from.x) * to.z;
  const double cz = double(from.x) * to.y - double(from.y) * to.x;
  const double dot = double(from.x) * to.x + double(from.y) * to.y + double(from.z) * to.z;
  const double rad = std::atan2(std::sqrt(cx * cx + cy * cy + cz * cz), dot);
  return static_cast<float>(rad * (180.0 / 3.14159265358979323846));
}

float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis) {
  return Angle(from, to) * Sign(Dot(axis, Cross(from, to)));
}

Vec3 Project(const Vec3& v, const Vec3& onNormal) {
  const float sq = SqrMagnitude(onNormal);
  if (!(sq > kDirectionEpsilon * kDirectionEpsilon) || !std::isfinite(sq)) return axis::Zero;
  return onNormal * (Dot(v, onNormal) / sq);
}

Vec3 ProjectOnPlane(const Vec3& v, const Vec3& planeNormal) {
  const float sq = SqrMagnitude(planeNormal);
  if (!(sq > kDirectionEpsilon * kDirectionEpsilon) || !std::isfinite(sq)) return v;
  return v - planeNormal * (Dot(v, planeNormal) / sq);
}

Vec2 ClampMagnitude(const Vec2& v, float maxLength) {
  maxLength = std::max(0.f, maxLength);
  const float sq = SqrMagnitude(v);
  if (sq <= maxLength * maxLength) return v;
  return SafeNormalize(v) * maxLength;
}

Vec3 ClampMagnitude(const Vec3& v, float maxLength) {
  maxLength = std::max(0.f, maxLength);
  const float sq = SqrMagnitude(v);
  if (sq <= maxLength * maxLength) return v;
  return SafeNormalize(v) * maxLength;
}

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDistanceDelta) {
  const Vec3 toTarget = target - current;
  const float sq = SqrMagnitude(toTarget);
  if (sq == 0.f || (maxDistanceDelta >= 0.f && sq <= maxDistanceDelta * maxDistanceDelta)) return target;
  return current + toTarget / std::sqrt(sq) * maxDistanceDelta;
}

Vec3 SmoothDamp(const Vec3& current, const Vec3& targetIn, Vec3& velocity, float smoothTime, float maxSpeed,
                float deltaTime) {
  if (!IsFinite(velocity)) velocity = axis::Zero;
  if (!(deltaTime > 0.f) || !std::isfinite(deltaTime)) return current;

  smoothTime = std::max(0.0001f, smoothTime);
  maxSpeed = std::max(0.f, maxSpeed);
  const float omega = 2.f / smoothTime;
  const float x = omega * deltaTime;
  const float decay = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
  const Vec3 originalTarget = targetIn;
  const float maxChange = maxSpeed * smoothTime;
  Vec3 change = current - targetIn;
  if (SqrMagnitude(change) > maxChange * maxChange) change = SafeNormalize(change) * maxChange;
  const Vec3 target = current - change;
  const Vec3 temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * decay;
  Vec3 output = target + (change + temp) * decay;
  if (Dot(originalTarget - current, output - originalTarget) > 0.f) {
    output = originalTarget;
    velocity = axis::Zero;
  }
  if (!IsFinite(output) || !IsFinite(velocity)) {
    velocity = axis::Zero;
    return IsFinite(originalTarget) ? originalTarget : current;
  }
  return output;
}

// ---------------------------------------------------------------------------- quaternion

Quat Normalize(const Quat& q) {
  const float len = std::sqrt(Dot(q, q));
  if (!(len > 1e-6f) || !std::isfinite(len)) return QuatIdentity();
  return Quat(q.w / len, q.x / len, q.y / len, q.z / len);
}

Quat Inverse(const Quat& q) {
  const float sq = Dot(q, q);
  if (!(sq > 1e-12f) || !std::isfinite(sq)) return QuatIdentity();
  return Quat(q.w / sq, -q.x / sq, -q.y / sq, -q.z / sq);
}

Quat Euler(float x, float y, float z) {
  const Quat qx = glm::angleAxis(Deg2Rad(x), axis::Right);
  const Quat qy = glm::angleAxis(Deg2Rad(y), axis::Up);
  const Quat qz = glm::angleAxis(Deg2Rad(z), axis::Forward);
  return Normalize(qy * qx * qz);
}

Vec3 EulerAngles(const Quat& qIn) {
  // Matrix of Ry * Rx * Rz: m12 = -sin x, (m02, m22) ~ (sin y, cos y), (m10, m11) ~
  // (sin z, cos z), all scaled by cos x. Double precision keeps the poles usable.
  const Quat q = Normalize(qIn);
  const double x = q.x, y = q.y, z = q.z, w = q.w;
  const double sinX = std::clamp(2.0 * (w * x - y * z), -1.0, 1.0);
  double ex, ey, ez;
  if (std::fabs(sinX) < 0.999999) {
    ex = std::asin(sinX);
    ey = std::atan2(2.0 * (x * z + w * y), 1.0 - 2.0 * (x * x + y * y));
    ez = std::atan2(2.0 * (x * y + w * z), 1.0 - 2.0 * (x * x + z * z));
  } else {
    // Looking straight up or down: yaw and roll turn about the same axis, keep it all in y.
    ex = std::copysign(3.14159265358979323846 / 2.0, sinX);
    ey = std::atan2(-2.0 * (x * z - w * y), 1.0 - 2.0 * (y * y + z * z));
    ez = 0.0;
  }
  constexpr double kToDeg = 180.0 / 3.14159265358979323846;
  return {WrapDegrees360(ex * kToDeg), WrapDegrees360(ey * kToDeg), WrapDegrees360(ez * kToDeg)};
}

Quat AngleAxis(float degrees, const Vec3& axisIn) {
  const Vec3 n = SafeNormalize(axisIn);
  if (n == axis::Zero || !std::isfinite(degrees)) return QuatIdentity();
  return Normalize(glm::angleAxis(Deg2Rad(degrees), n));
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
  const Vec3 f = SafeNormalize(forward);
  if (f == axis::Zero) return QuatIdentity();
  const Vec3 u = SafeNormalize(up);
  Vec3 right = Cross(u, f);
  const float rightSq = SqrMagnitude(right);
  // Up parallel to forward (or no usable up): the roll is undefined, so take the
  // shortest turn from the world forward, which keeps the result continuous with
  // nearby look directions as the camera pitches over.
  if (!(rightSq > 1e-10f)) return FromToRotation(axis::Forward, f);
  right /= std::sqrt(rightSq);
  const glm::mat3 basis(right, Cross(f, right), f);  // columns: local X, Y, Z in world
  return Normalize(glm::quat_cast(basis));
}

Quat FromToRotation(const Vec3& fromIn, const Vec3& toIn) {
  const Vec3 a = SafeNormalize(fromIn);
  const Vec3 b = SafeNormalize(toIn);
  if (a == axis::Zero || b == axis::Zero) return QuatIdentity();
  const float d = Dot(a, b);
  if (d <= -1.f + 1e-6f) {
    // Opposite: any perpendicular axis works; prefer turning about Up for horizontal
    // vectors, which is what a character turning around expects.
    Vec3 turnAxis = Cross(a, axis::Right);
    if (IsZeroOrBad(turnAxis)) turnAxis = Cross(a, axis::Up);
    return AngleAxis(180.f, turnAxis);
  }
  const Vec3 c = Cross(a, b);
  const float s = std::sqrt((1.f + d) * 2.f);
  return Normalize(Quat(s * 0.5f, c.x / s, c.y / s, c.z / s));
}

Quat SlerpUnclamped(const Quat& aIn, const Quat& bIn, float t) {
  const Quat a = Normalize(aIn);
  Quat b = Normalize(bIn);
  if (!std::isfinite(t)) return a;
  float cosTheta = Dot(a, b);
  if (cosTheta < 0.f) {
    b = -b;
    cosTheta = -cosTheta;
  }
  if (cosTheta > kSlerpLinearThreshold) return Normalize(a + (b - a) * t);
  const float theta = std::acos(cosTheta);
  const float sinTheta = std::sin(theta);
  return Normalize((a * std::sin((1.f - t) * theta) + b * std::sin(t * theta)) / sinTheta);
}

Quat Slerp(const Quat& a, const Quat& b, float t) { return SlerpUnclamped(a, b, Clamp01(t)); }

Quat Lerp(const Quat& aIn, const Quat& bIn, float t) {
  t = Clamp01(t);
  const Quat a = Normalize(aIn);
  Quat b = Normalize(bIn);
  if (Dot(a, b) < 0.f) b = -b;
  return Normalize(a * (1.f - t) + b * t);
}

float Angle(const Quat& aIn, const Quat& bIn) {
  // Angle of the relative rotation from its vector and scalar parts: exact near 0,
  // unlike acos(dot), and indifferent to q versus -q.
  const Quat r = glm::conjugate(Normalize(aIn)) * Normalize(bIn);
  const double v = std::sqrt(double(r.x) * r.x + double(r.y) * r.y + double(r.z) * r.z);
  const double rad = 2.0 * std::atan2(v, std::fabs(double(r.w)));
  return static_cast<float>(rad * (180.0 / 3.14159265358979323846));
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
  const float angle = Angle(from, to);
  if (angle == 0.f) return Normalize(to);
  return SlerpUnclamped(from, to, std::min(1.f, maxDegrees / angle));
}

}  // namespace engine::math
