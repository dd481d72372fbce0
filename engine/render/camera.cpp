/*
 * Turns a transform and lens settings into matrices, and converts points between world, viewport
 * and screen. The pixel rectangle gives the aspect, which shapes both the cached projection and
 * the hand-written way back to the world. Float setters keep the old value when given NaN or
 * infinity. Enabling a camera enters it in its world's registry, which the static lookups read.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/base/log.h"
#include "engine/base/mathx.h"
#include "engine/render/render_registry.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace engine {

using render_detail::RenderRegistry;

namespace {
bool Bad(float v) { return !std::isfinite(v); }
}  // namespace

void Camera::SetFieldOfView(float d) {
  if (Bad(d)) return;
  fov_ = math::Clamp(d, 1.f, 179.f);
}
// Pushes far outward when near reaches it: with far at 1000, near 2000 makes far 2000.01.
// SetFarClipPlane never moves near, so set near first when bringing both closer.
void Camera::SetNearClipPlane(float m) {
  if (Bad(m)) return;
  near_ = std::max(m, 0.001f);
  if (far_ <= near_) far_ = near_ + 0.01f;
}
void Camera::SetFarClipPlane(float m) {
  if (Bad(m)) return;
  far_ = std::max(m, near_ + 0.01f);
}
void Camera::SetOrthographicSize(float s) {
  if (Bad(s) || s <= 0) return;
  orthoSize_ = s;
}
// A NaN depth would break the ordering that the sort in allCameras relies on.
void Camera::SetDepth(float d) {
  if (!Bad(d)) depth_ = d;
}
void Camera::SetRect(ScreenRect r) {
  if (Bad(r.x) || Bad(r.y) || Bad(r.width) || Bad(r.height)) return;
  rect_ = r;
}

// Clamps the edges, not the width: x -0.25 with width 0.5 leaves 0 to 0.25, a quarter of the
// target. A negative width ends up as 0.
ScreenRect Camera::pixelRect() const {
  const float W = target_ ? float(target_->width()) : float(Screen::width());
  const float H = target_ ? float(target_->height()) : float(Screen::height());
  const float x0 = math::Clamp01(rect_.x), y0 = math::Clamp01(rect_.y);
  const float x1 = math::Clamp01(rect_.x + rect_.width), y1 = math::Clamp01(rect_.y + rect_.height);
  return ScreenRect(x0 * W, y0 * H, std::max(0.f, x1 - x0) * W, std::max(0.f, y1 - y0) * H);
}
int Camera::pixelWidth() const { return static_cast<int>(std::lround(pixelRect().width)); }
int Camera::pixelHeight() const { return static_cast<int>(std::lround(pixelRect().height)); }
float Camera::aspect() const {
  ScreenRect r = pixelRect();
  if (!(r.width > 0) || !(r.height > 0)) return 1.f;
  return r.width / r.height;
}

// Compares inputs on each call because the transform and target size can change without passing
// through a setter here. A new input to the matrices must join both the comparison and the copies
// below, or stale matrices are returned.
const Camera::Matrices& Camera::Current() const {
  const Transform* t = transform();
  const Vec3 p = t->position();
  const Quat r = t->rotation();
  const float a = aspect();
  Matrices& m = matrices_;
  if (m.valid && m.position == p && m.rotation == r && m.fov == fov_ && m.nearPlane == near_ && m.farPlane == far_ &&
      m.orthoSize == orthoSize_ && m.aspect == a && m.ortho == ortho_)
    return m;
  m.valid = true;
  m.position = p;
  m.rotation = r;
  m.fov = fov_;
  m.nearPlane = near_;
  m.farPlane = far_;
  m.orthoSize = orthoSize_;
  m.aspect = a;
  m.ortho = ortho_;
  // The conjugate inverts a unit rotation, so this moves the world by -p and then turns it back,
  // leaving +Z ahead of the camera.
  m.view = glm::translate(glm::mat4_cast(glm::conjugate(r)), -p);
  m.proj = ortho_ ? glm::orthoLH_NO(-orthoSize_ * a, orthoSize_ * a, -orthoSize_, orthoSize_, near_, far_)
                  : glm::perspectiveLH_NO(math::Deg2Rad(fov_), a, near_, far_);
  m.viewProj = m.proj * m.view;
  m.invViewProj = glm::inverse(m.viewProj);
  return m;
}

Mat4 Camera::worldToCameraMatrix() const { return Current().view; }
Mat4 Camera::projectionMatrix() const { return Current().proj; }
Mat4 Camera::viewProjectionMatrix() const { return Current().viewProj; }
Mat4 Camera::inverseViewProjectionMatrix() const { return Current().invViewProj; }

// z is taken from view space, before the divide, so it is in metres and negative behind the
// camera. Check it before using x and y, which a perspective view mirrors there.
Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
  const Matrices& m = Current();
  const Vec4 viewPos = m.view * Vec4(world, 1.f);
  Vec4 clip = m.proj * viewPos;
  float w = clip.w;
  if (std::abs(w) < 1e-7f) w = w < 0 ? -1e-7f : 1e-7f;  // on the camera plane: far off screen, not NaN
  return Vec3(clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, viewPos.z);
}

Vec3 Camera::ViewportToScreenPoint(Vec3 vp) const {
  ScreenRect r = pixelRect();
  return Vec3(r.x + vp.x * r.width, r.y + vp.y * r.height, vp.z);
}
Vec3 Camera::ScreenToViewportPoint(Vec3 s) const {
  ScreenRect r = pixelRect();
  const float x = r.width > 0 ? (s.x - r.x) / r.width : 0.f;
  const float y = r.height > 0 ? (s.y - r.y) / r.height : 0.f;
  return Vec3(x, y, s.z);
}
Vec3 Camera::WorldToScreenPoint(Vec3 world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }

// vp.z is depth along forward, not distance along the ray. At 60 degrees, (0.5, 1, 10) becomes
// about (0, 5.77, 10) before the camera's rotation and position apply.
Vec3 Camera::ViewportToWorldPoint(Vec3 vp) const {
  if (!math::IsFinite(vp)) return transform()->position();
  const float nx = vp.x * 2.f - 1.f, ny = vp.y * 2.f - 1.f;
  Vec3 local;
  if (ortho_) {
    local = Vec3(nx * orthoSize_ * aspect(), ny * orthoSize_, vp.z);
  } else {
    const float t = std::tan(math::Deg2Rad(fov_) * 0.5f);
    local = Vec3(nx * vp.z * t * aspect(), ny * vp.z * t, vp.z);
  }
  const Transform* tr = transform();
  return tr->position() + tr->rotation() * local;
}
Vec3 Camera::ScreenToWorldPoint(Vec3 s) const { return ViewportToWorldPoint(ScreenToViewportPoint(s)); }

// Ignores vp.z and joins two points a metre apart in depth, so orthographic rays run parallel
// while perspective ones fan out.
Ray Camera::ViewportPointToRay(Vec3 vp) const {
  const Vec3 a = ViewportToWorldPoint(Vec3(vp.x, vp.y, near_));
  const Vec3 b = ViewportToWorldPoint(Vec3(vp.x, vp.y, near_ + 1.f));
  return Ray(a, math::SafeNormalize(b - a, transform()->forward()));
}
Ray Camera::ScreenPointToRay(Vec3 s) const { return ViewportPointToRay(ScreenToViewportPoint(s)); }

// Takes the first match in registry order; depth plays no part.
Camera* Camera::main() {
  auto* reg = RenderRegistry::Find(World::Current());
  if (!reg) return nullptr;
  for (Camera* c : reg->cameras())
    if (c->gameObject()->CompareTag("MainCamera")) return c;
  return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> out;
  if (auto* reg = RenderRegistry::Find(World::Current())) out = reg->cameras();
  // A texture camera at depth 5 still precedes a screen camera at depth -1. Equal depths keep
  // registry order.
  std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) {
    const bool ta = a->targetTexture() != nullptr, tb = b->targetTexture() != nullptr;
    if (ta != tb) return ta;
    return a->depth() < b->depth();
  });
  return out;
}

void Camera::OnEnable() { RenderRegistry::Of(world())->Add(this); }
void Camera::OnDisable() { RenderRegistry::Of(world())->Remove(this); }

}  // namespace engine
