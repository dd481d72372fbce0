/*
 * Builds the strip by filtering the points, then placing two vertices per point, offset sideways
 * to the view direction, and joining each pair to the previous one with a quad.
 */
#include "engine/render/ribbon.h"

#include "engine/base/mathx.h"

namespace engine::render_detail {

void AddRibbon(DrawCollector& out, const std::vector<RibbonPoint>& in, bool loop) {
  std::vector<const RibbonPoint*> pts;
  pts.reserve(in.size() + 1);
  for (const auto& p : in) {
    if (!math::IsFinite(p.pos)) continue;
    // Squared distance: 1e-12 is a length of 1e-6, measured from the last point kept.
    if (!pts.empty() && math::SqrMagnitude(p.pos - pts.back()->pos) < 1e-12f) continue;
    pts.push_back(&p);
  }
  if (loop && pts.size() > 2) pts.push_back(pts.front());
  const size_t n = pts.size();
  if (n < 2) return;
  const Vec3 cam = out.cameraPosition();
  uint32_t prevA = 0, prevB = 0;
  for (size_t i = 0; i < n; ++i) {
    const Vec3 p = pts[i]->pos;
    Vec3 tangent;
    // Both ends of a loop share one tangent so the seam closes: for A B C A it is B - C.
    if (i == 0) tangent = loop && n > 2 ? pts[1]->pos - pts[n - 2]->pos : pts[1]->pos - p;
    else if (i + 1 == n) tangent = loop && n > 2 ? pts[1]->pos - pts[n - 2]->pos : p - pts[i - 1]->pos;
    else tangent = pts[i + 1]->pos - pts[i - 1]->pos;
    tangent = math::SafeNormalize(tangent, out.cameraRight());
    Vec3 toCam = math::SafeNormalize(cam - p, -out.cameraForward());
    // A strip seen end-on has no cross product, hence the fallback.
    Vec3 side = math::SafeNormalize(math::Cross(tangent, toCam), out.cameraUp());
    const float half = std::max(0.f, pts[i]->width) * 0.5f;
    const uint32_t a = out.AddVertex(p - side * half, Vec2(pts[i]->u, 0), pts[i]->color, toCam);
    const uint32_t b = out.AddVertex(p + side * half, Vec2(pts[i]->u, 1), pts[i]->color, toCam);
    if (i > 0) out.AddQuad(prevA, a, b, prevB);
    prevA = a;
    prevB = b;
  }
}

}  // namespace engine::render_detail
