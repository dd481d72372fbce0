#pragma once
// A polyline drawn as a flat ribbon turned towards the camera (tracers, laser sights,
// debug lines). Without a material it uses an unlit, alpha-blended white material
// tinted by the colour gradient along the line.
#include <vector>

#include "engine/render/color_gradient.h"
#include "engine/render/renderer.h"

namespace engine {

class LineRenderer final : public Renderer {
 public:
  LineRenderer();

  int positionCount() const { return static_cast<int>(points_.size()); }
  void SetPositionCount(int n);  // negative = 0; new points at the origin
  Vec3 GetPosition(int i) const;  // zero out of range
  void SetPosition(int i, Vec3 p);  // ignored out of range or non-finite
  void SetPositions(std::vector<Vec3> points);  // non-finite points become the origin
  const std::vector<Vec3>& positions() const { return points_; }

  // Positions are in world space, or in this object's space when false.
  bool useWorldSpace = true;
  bool loop = false;
  float startWidth = 0.1f, endWidth = 0.1f;
  ColorGradient colorGradient{Color::White()};
  void SetColors(Color start, Color end) { colorGradient = ColorGradient(start, end); }

  Bounds bounds() const override;
  void Collect(render_detail::DrawCollector& out) const override;
  OUTPOST_CLONEABLE(LineRenderer)

 private:
  std::vector<Vec3> points_;
};

}  // namespace engine
