#include "engine/render/trail_renderer.h"

#include "engine/base/mathx.h"
#include "engine/render/ribbon.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace engine {

TrailRenderer::TrailRenderer() {
  SetCastShadows(false);
  SetReceiveShadows(false);
}

Vec3 TrailRenderer::GetPosition(int i) const {
  return (i >= 0 && size_t(i) < points_.size()) ? points_[size_t(i)].pos : Vec3(0);
}
float TrailRenderer::GetPointAge(int i) const {
  return (i >= 0 && size_t(i) < points_.size()) ? static_cast<float>(Time::time() - points_[size_t(i)].born) : 0.f;
}
void TrailRenderer::Clear() {
  points_.clear();
  hasHead_ = false;
}

void TrailRenderer::OnEnable() {
  Renderer::OnEnable();
  // A trail switched back on starts where the object is, not where it was.
  Clear();
}

void TrailRenderer::Age(double now) {
  const float life = std::isfinite(time) ? std::max(0.f, time) : 0.f;
  while (!points_.empty() && now - points_.front().born >= life) points_.pop_front();
}

void TrailRenderer::LateUpdate() {
  const double now = Time::time();
  Age(now);
  const Vec3 pos = transform()->position();
  const bool moved = !hasHead_ || math::Distance(head_, pos) > 1e-6f;
  head_ = pos;
  hasHead_ = true;
  if (emitting) {
    const float minD = std::isfinite(minVertexDistance) ? std::max(0.f, minVertexDistance) : 0.f;
    // An empty trail restarts only once the object moves again, so one standing
    // still stays empty instead of re-laying a lone point every `time` seconds.
    if (points_.empty() ? moved : math::Distance(points_.back().pos, pos) >= std::max(minD, 1e-6f))
      points_.push_back({pos, now});
  }
  if (autodestruct && points_.empty() && !emitting) Destroy(gameObject());
}

Bounds TrailRenderer::bounds() const {
  Bounds b(hasHead_ ? head_ : transform()->position(), Vec3(0));
  for (auto& p : points_) b.Encapsulate(p.pos);
  b.Expand(std::max(startWidth, endWidth));
  return b;
}

void TrailRenderer::Collect(render_detail::DrawCollector& out) const {
  if (points_.empty()) return;
  const double now = Time::time();
  const float life = std::isfinite(time) && time > 0 ? time : 1.f;
  std::vector<render_detail::RibbonPoint> pts;
  pts.reserve(points_.size() + 1);
  // Oldest first: t = 1 at the tail, 0 at the head.
  for (auto& p : points_) {
    const float t = math::Clamp01(static_cast<float>(now - p.born) / life);
    pts.push_back({p.pos, math::Lerp(startWidth, endWidth, t), colorGradient.Evaluate(t), t});
  }
  if (hasHead_ && math::Distance(points_.back().pos, head_) > 1e-5f)
    pts.push_back({head_, startWidth, colorGradient.Evaluate(0.f), 0.f});
  out.BeginDynamic(DrawMaterial(Material::DefaultUnlit()), bounds().center, receiveShadows());
  render_detail::AddRibbon(out, pts, false);
  out.EndDynamic();
}

}  // namespace engine
