/*
 * Keeps a list of points and turns them into one ribbon per Collect. The setters let no non-finite
 * point in. Both bounds and Collect apply the same matrix, identity for world-space points, so the
 * box follows what is drawn.
 */
#include "engine/render/line_renderer.h"

#include "engine/base/mathx.h"
#include "engine/render/ribbon.h"
#include "engine/scene/game_object.h"

namespace engine {

LineRenderer::LineRenderer() {
  SetCastShadows(false);
  SetReceiveShadows(false);
}

void LineRenderer::SetPositionCount(int n) { points_.resize(size_t(std::max(0, n)), Vec3(0)); }
Vec3 LineRenderer::GetPosition(int i) const {
  return (i >= 0 && size_t(i) < points_.size()) ? points_[size_t(i)] : Vec3(0);
}
void LineRenderer::SetPosition(int i, Vec3 p) {
  if (i < 0 || size_t(i) >= points_.size() || !math::IsFinite(p)) return;
  points_[size_t(i)] = p;
}
void LineRenderer::SetPositions(std::vector<Vec3> pts) {
  for (auto& p : pts)
    if (!math::IsFinite(p)) p = Vec3(0);
  points_ = std::move(pts);
}

Bounds LineRenderer::bounds() const {
  if (points_.empty()) return Bounds(transform()->position(), Vec3(0));
  const Mat4 m = useWorldSpace ? Mat4(1.f) : transform()->localToWorldMatrix();
  // Starts from the first point, not a default box, so a line far from the origin does not stretch
  // its box back to it.
  Bounds b(Vec3(m * Vec4(points_[0], 1.f)), Vec3(0));
  for (auto& p : points_) b.Encapsulate(Vec3(m * Vec4(p, 1.f)));
  b.Expand(std::max(startWidth, endWidth));
  return b;
}

void LineRenderer::Collect(render_detail::DrawCollector& out) const {
  if (points_.size() < 2) return;
  const Mat4 m = useWorldSpace ? Mat4(1.f) : transform()->localToWorldMatrix();
  std::vector<render_detail::RibbonPoint> pts;
  pts.reserve(points_.size());
  // Two or more points are left here, so the division below is by at least 1. Five points give t =
  // 0, 0.25, 0.5, 0.75 and 1, which drives both width and colour.
  const float last = float(points_.size() - 1);
  for (size_t i = 0; i < points_.size(); ++i) {
    const float t = float(i) / last;
    pts.push_back({Vec3(m * Vec4(points_[i], 1.f)), math::Lerp(startWidth, endWidth, t), colorGradient.Evaluate(t), t});
  }
  out.BeginDynamic(DrawMaterial(Material::DefaultUnlit()), bounds().center, receiveShadows());
  render_detail::AddRibbon(out, pts, loop);
  out.EndDynamic();
}

}  // namespace engine
