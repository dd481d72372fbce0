#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/scene/game_object.h"
#include "engine/ui/canvas.h"

namespace engine::ui {

namespace {

bool DrivenRoot(const RectTransform* rt) {
  Canvas* c = rt->drivingCanvas();
  return c && c->isRootCanvas();
}

// One element's layout in its parent's frame.
struct Frame {
  Rect rect;         // in its own local space (pivot at the origin)
  Mat4 toScreen{1};  // local space to screen pixels
};

// Lays out the chain from the topmost RectTransform down to `self` once: each level
// needs its parent's rect and matrix, so asking recursively would redo the parents
// for every question and grow exponentially with depth.
Frame Solve(const RectTransform* self) {
  const RectTransform* chain[64];
  int n = 0;
  for (const RectTransform* r = self; r && n < 64; r = r->parentRect()) {
    chain[n++] = r;
    if (DrivenRoot(r)) break;  // a root canvas is placed by the screen, not by its parent
  }
  const ScreenInfo s = CurrentScreen();
  Frame parent{Rect{0, 0, s.width, s.height}, Mat4{1.f}};  // above the top: the screen itself
  Frame f = parent;
  for (int i = n - 1; i >= 0; --i) {
    const RectTransform* r = chain[i];
    if (DrivenRoot(r)) {
      const Vec2 size = r->drivingCanvas()->canvasSize();
      const float k = r->drivingCanvas()->scaleFactor();
      f.rect = Rect{-r->pivot.x * size.x, -r->pivot.y * size.y, size.x, size.y};
      f.toScreen = glm::scale(glm::translate(Mat4{1.f}, Vec3(r->pivot.x * s.width, r->pivot.y * s.height, 0.f)),
                              Vec3(k, k, 1.f));
    } else {
      const Rect& p = parent.rect;
      const Vec2 size = r->sizeDelta + (r->anchorMax - r->anchorMin) * p.size();
      const Vec2 aMin = p.min() + r->anchorMin * p.size();
      const Vec2 aMax = p.min() + r->anchorMax * p.size();
      const Vec2 pos = aMin + (aMax - aMin) * r->pivot + r->anchoredPosition;
      f.rect = Rect{-r->pivot.x * size.x, -r->pivot.y * size.y, size.x, size.y};
      Mat4 m = glm::translate(parent.toScreen, Vec3(pos, 0.f));
      m = m * glm::mat4_cast(r->transform()->localRotation());
      f.toScreen = glm::scale(m, r->transform()->localScale());
    }
    parent = f;
  }
  return f;
}

bool InvertFlat(const Mat4& m, Vec2 screen, Vec2& outLocal) {
  // Overlay canvases are flat: invert the 2-D part of the matrix (z dropped).
  const float a = m[0][0], b = m[0][1], c = m[1][0], d = m[1][1];
  const float det = a * d - b * c;
  if (!std::isfinite(det) || std::fabs(det) < 1e-12f) return false;
  const Vec2 q = screen - Vec2(m[3][0], m[3][1]);
  const Vec2 local{(d * q.x - c * q.y) / det, (-b * q.x + a * q.y) / det};
  if (!std::isfinite(local.x) || !std::isfinite(local.y)) return false;
  outLocal = local;
  return true;
}

// The parent's rectangle alone (no matrices): the screen without a parent.
Rect ParentRect(const RectTransform* self) {
  if (RectTransform* p = self->parentRect()) return p->rect();
  const ScreenInfo s = CurrentScreen();
  return Rect{0, 0, s.width, s.height};
}

}  // namespace

RectTransform* EnsureRectTransform(GameObject* go) {
  if (!go) return nullptr;
  if (auto* rt = go->GetComponent<RectTransform>()) return rt;
  return go->AddComponent<RectTransform>();
}

RectTransform* RectTransform::parentRect() const {
  Transform* p = transform()->parent();
  return p ? p->gameObject()->GetComponent<RectTransform>() : nullptr;
}

Canvas* RectTransform::canvas() const {
  Canvas* found = nullptr;
  for (Transform* t = transform(); t; t = t->parent())
    if (auto* c = t->gameObject()->GetComponent<Canvas>()) found = c;
  return found;
}

void RectTransform::SetDrivingCanvas(Canvas* c) { driver_ = c; }

Rect RectTransform::rect() const {
  if (DrivenRoot(this)) {
    const Vec2 size = driver_->canvasSize();
    return Rect{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
  }
  const Rect p = ParentRect(this);
  const Vec2 size = sizeDelta + (anchorMax - anchorMin) * p.size();
  return Rect{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Vec2 RectTransform::localPivotPosition() const {
  if (DrivenRoot(this)) {
    const ScreenInfo s = CurrentScreen();
    return pivot * Vec2(s.width, s.height);
  }
  const Rect p = ParentRect(this);
  const Vec2 aMin = p.min() + anchorMin * p.size();
  const Vec2 aMax = p.min() + anchorMax * p.size();
  return aMin + (aMax - aMin) * pivot + anchoredPosition;
}

Mat4 RectTransform::localToScreenMatrix() const { return Solve(this).toScreen; }

Vec2 RectTransform::LocalToScreen(Vec2 local) const {
  const Vec4 p = localToScreenMatrix() * Vec4(local, 0.f, 1.f);
  return {p.x, p.y};
}

bool RectTransform::ScreenToLocal(Vec2 screen, Vec2& outLocal) const {
  return InvertFlat(localToScreenMatrix(), screen, outLocal);
}

void RectTransform::GetWorldCorners(Vec2 out[4]) const {
  const Frame f = Solve(this);
  const Rect r = f.rect;
  const Mat4& m = f.toScreen;
  const Vec2 local[4] = {{r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
  for (int i = 0; i < 4; ++i) {
    const Vec4 p = m * Vec4(local[i], 0.f, 1.f);
    out[i] = {p.x, p.y};
  }
}

Rect RectTransform::screenRect() const {
  Vec2 c[4];
  GetWorldCorners(c);
  Vec2 lo = c[0], hi = c[0];
  for (int i = 1; i < 4; ++i) {
    lo = glm::min(lo, c[i]);
    hi = glm::max(hi, c[i]);
  }
  return Rect::MinMax(lo.x, lo.y, hi.x, hi.y);
}

bool RectTransform::RectangleContainsScreenPoint(const RectTransform* rt, Vec2 screenPoint) {
  if (!rt) return false;
  const Frame f = Solve(rt);
  Vec2 local;
  if (!InvertFlat(f.toScreen, screenPoint, local)) return false;
  return f.rect.Contains(local);
}

Vec2 RectTransform::offsetMin() const {
  const Rect r = rect();
  // Lower-left corner relative to the lower-left anchor, in the parent's space.
  const Rect p = ParentRect(this);
  const Vec2 aMin = p.min() + anchorMin * p.size();
  return localPivotPosition() + r.min() - aMin;
}

Vec2 RectTransform::offsetMax() const {
  const Rect r = rect();
  const Rect p = ParentRect(this);
  const Vec2 aMax = p.min() + anchorMax * p.size();
  return localPivotPosition() + r.max() - aMax;
}

void RectTransform::SetOffsets(Vec2 omin, Vec2 omax) {
  // size = sizeDelta + span; corners: aMin + omin, aMax + omax.
  sizeDelta = omax - omin;
  // pivot position = aMin + omin + pivot * size, and = aMin + (aMax-aMin)*pivot + anchoredPosition
  // => anchoredPosition = omin + pivot * sizeDelta' where sizeDelta' = omax - omin.
  anchoredPosition = omin + pivot * (omax - omin);
}

void RectTransform::SetSizeWithCurrentAnchors(RectAxis axis, float size) {
  if (!std::isfinite(size)) return;
  const Rect p = ParentRect(this);
  const int i = axis == RectAxis::Horizontal ? 0 : 1;
  sizeDelta[i] = size - (anchorMax[i] - anchorMin[i]) * p.size()[i];
}

void RectTransform::SetInsetAndSizeFromParentEdge(RectEdge edge, float inset, float size) {
  if (!std::isfinite(inset) || !std::isfinite(size)) return;
  const int i = (edge == RectEdge::Left || edge == RectEdge::Right) ? 0 : 1;
  const bool far = edge == RectEdge::Right || edge == RectEdge::Top;
  const float a = far ? 1.f : 0.f;
  anchorMin[i] = a;
  anchorMax[i] = a;
  sizeDelta[i] = size;
  anchoredPosition[i] = far ? -inset - size * (1.f - pivot[i]) : inset + size * pivot[i];
}

void RectTransform::Stretch(float left, float bottom, float right, float top) {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  SetOffsets({left, bottom}, {-right, -top});
}

}  // namespace engine::ui
