#pragma once
// Rectangle layout of a UI element. Lives on the same GameObject as its Transform and
// uses the Transform hierarchy for parenting: the parent's RectTransform is the
// rectangle the anchors refer to. Position comes from the anchors and
// anchoredPosition; rotation and scale come from the Transform's local rotation and
// scale (a rotation about Z turns the element in the screen plane). The Transform's
// local position is not used by the layout.
//
// Fields are plain values read on demand, so changes take effect at once without any
// "dirty" call. Everything here works headless.
#include "engine/base/types.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/ui/ui_types.h"

namespace engine::ui {

class Canvas;

enum class RectAxis { Horizontal, Vertical };
enum class RectEdge { Left, Right, Bottom, Top };

class RectTransform final : public Component {
 public:
  RectTransform() = default;
  OUTPOST_CLONEABLE(RectTransform)

  // Anchors in the parent's rectangle, 0..1 per axis (min == max: a point anchor,
  // min != max: the element stretches with the parent).
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};           // 0..1 inside the element's own rectangle
  Vec2 sizeDelta{100.f, 100.f};      // size minus the anchors' span
  Vec2 anchoredPosition{0.f, 0.f};  // pivot relative to the anchor reference point

  // The element's rectangle in its own local space (the pivot is the origin).
  Rect rect() const;
  Vec2 size() const { return rect().size(); }
  // Where the pivot sits in the parent's local space (the parent pivot is the origin).
  Vec2 localPivotPosition() const;

  // Local (rect() space) to screen pixels, parent chain and canvas scale included.
  Mat4 localToScreenMatrix() const;
  Vec2 LocalToScreen(Vec2 local) const;
  // False (and out untouched) when the element is collapsed to zero scale.
  bool ScreenToLocal(Vec2 screen, Vec2& outLocal) const;
  // Corners in screen pixels: bottom-left, top-left, top-right, bottom-right.
  void GetWorldCorners(Vec2 out[4]) const;
  // Axis-aligned bounds of the corners on screen.
  Rect screenRect() const;

  static bool RectangleContainsScreenPoint(const RectTransform* rt, Vec2 screenPoint);
  static bool ScreenPointToLocalPointInRectangle(const RectTransform* rt, Vec2 screenPoint, Vec2& outLocal) {
    return rt && rt->ScreenToLocal(screenPoint, outLocal);
  }

  // Distances of the lower-left / upper-right corners from their anchors.
  Vec2 offsetMin() const;
  Vec2 offsetMax() const;
  void SetOffsets(Vec2 offsetMin, Vec2 offsetMax);
  void SetSizeWithCurrentAnchors(RectAxis axis, float size);
  // Anchors and pivot at one parent corner/edge, `inset` from it, `size` along the axis.
  void SetInsetAndSizeFromParentEdge(RectEdge edge, float inset, float size);
  // Convenience: fill the parent, with optional margins (left, bottom, right, top).
  void Stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);
  void SetAnchors(Vec2 min, Vec2 max) { anchorMin = min; anchorMax = max; }

  // The RectTransform of the parent GameObject, or null.
  RectTransform* parentRect() const;
  // The root canvas this element is drawn in (nearest enclosing root), or null.
  Canvas* canvas() const;

  // Called by Canvas: a canvas drives the size and placement of its own rectangle.
  void SetDrivingCanvas(Canvas* c);
  Canvas* drivingCanvas() const { return driver_.get(); }

 private:
  Ref<Canvas> driver_;
};

// The RectTransform of a GameObject, added when missing. Null for a null object.
RectTransform* EnsureRectTransform(GameObject* go);

}  // namespace engine::ui
