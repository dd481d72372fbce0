#pragma once
// A ribbon left behind a moving object. A point is added each frame the object has
// moved at least minVertexDistance since the last one; points older than `time`
// seconds of game time are dropped, so a trail that stops moving shrinks away.
// The newest end uses startWidth and the start of colorGradient.
#include <deque>

#include "engine/render/color_gradient.h"
#include "engine/render/renderer.h"

namespace engine {

class TrailRenderer final : public Renderer {
 public:
  TrailRenderer();

  float time = 0.5f;  // seconds a point lives
  float minVertexDistance = 0.1f;
  float startWidth = 0.2f, endWidth = 0.f;
  ColorGradient colorGradient{Color(1, 1, 1, 1), Color(1, 1, 1, 0)};
  bool emitting = true;  // false: no new points, old ones still age away
  bool autodestruct = false;  // destroy the object once emitting is off and the last point aged away

  int positionCount() const { return static_cast<int>(points_.size()); }
  Vec3 GetPosition(int i) const;  // 0 = oldest
  float GetPointAge(int i) const;  // seconds since point i was laid down
  void Clear();

  Bounds bounds() const override;
  void Collect(render_detail::DrawCollector& out) const override;
  void OnEnable() override;
  void LateUpdate() override;
  OUTPOST_CLONEABLE(TrailRenderer)

 private:
  struct Point {
    Vec3 pos;
    double born;
  };
  void Age(double now);
  std::deque<Point> points_;
  Vec3 head_{0};  // the object's position this frame: the live end of the ribbon
  bool hasHead_ = false;
};

}  // namespace engine
