/*
 * Converts screen size into canvas units, finds the outermost canvas of a hierarchy and fits
 * rectangles to the screen's safe area. Canvas asks the CanvasScaler on its own object for the
 * scale and divides the screen size by it. Enabling a canvas registers it with the UISystem;
 * disabling or destroying it unregisters it.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/game_object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine::ui {

float Canvas::scaleFactor() const {
  if (auto* s = gameObject()->GetComponent<CanvasScaler>()) {
    const ScreenInfo sc = CurrentScreen();
    return s->ComputeScaleFactor({sc.width, sc.height});
  }
  return 1.f;
}

// The scale is pixels per unit: a 1920x1080 screen with the default 1280x720 reference gives 1.5,
// so the canvas measures 1280x720.
Vec2 Canvas::canvasSize() const {
  const ScreenInfo s = CurrentScreen();
  const float k = scaleFactor();
  return {s.width / k, s.height / k};
}

RectTransform* Canvas::rectTransform() const { return EnsureRectTransform(gameObject()); }

bool Canvas::isRootCanvas() const {
  for (Transform* t = transform()->parent(); t; t = t->parent())
    if (t->gameObject()->GetComponent<Canvas>()) return false;
  return true;
}

Canvas* Canvas::rootCanvas() const {
  const Canvas* found = this;
  for (Transform* t = transform()->parent(); t; t = t->parent())
    if (auto* c = t->gameObject()->GetComponent<Canvas>()) found = c;
  return const_cast<Canvas*>(found);
}

void Canvas::Awake() { rectTransform()->SetDrivingCanvas(this); }

void Canvas::OnEnable() {
  rectTransform()->SetDrivingCanvas(this);
  UISystem* ui = UISystem::Of(world());
  // A new serial on every enable puts a re-enabled canvas after the others of equal sortingOrder.
  enableSerial_ = ui->NextSerial();
  ui->Register(this);
}

void Canvas::OnDisable() {
  if (UISystem* ui = world().GetSystem<UISystem>()) ui->Unregister(this);
}

void Canvas::OnDestroy() {
  if (UISystem* ui = world().GetSystem<UISystem>()) ui->Unregister(this);
}

float CanvasScaler::ComputeScaleFactor(Vec2 screen) const {
  float k = 1.f;
  if (uiScaleMode == ScaleMode::ConstantPixelSize) {
    k = scaleFactor;
  } else {
    const Vec2 ref = referenceResolution;
    if (!(ref.x > 0.f) || !(ref.y > 0.f) || !(screen.x > 0.f) || !(screen.y > 0.f)) return 1.f;
    const float sx = screen.x / ref.x, sy = screen.y / ref.y;
    switch (screenMatchMode) {
      case ScreenMatchMode::MatchWidthOrHeight: {
        // Blend in log space so that 0.5 treats doubling width and halving height alike.
        const float m = std::clamp(std::isfinite(matchWidthOrHeight) ? matchWidthOrHeight : 0.f, 0.f, 1.f);
        // A 2560x720 screen against 1280x720 has sx 2 and sy 1; at m 0.5 the exponent is 0.5 and k
        // about 1.41, where Expand gives 1 and Shrink 2.
        k = std::exp2(std::log2(sx) * (1.f - m) + std::log2(sy) * m);
        break;
      }
      case ScreenMatchMode::Expand: k = std::min(sx, sy); break;
      case ScreenMatchMode::Shrink: k = std::max(sx, sy); break;
    }
  }
  // canvasSize divides by this, so zero, negative and non-finite factors, which ConstantPixelSize
  // can bring in, become 1.
  if (!std::isfinite(k) || k < 1e-4f) return 1.f;
  return k;
}

void SafeArea::Apply() {
  RectTransform* rt = EnsureRectTransform(gameObject());
  const ScreenInfo s = CurrentScreen();
  // The anchors are fractions of the parent, which is assumed to cover the screen
  // (a full-screen canvas, the usual place for this component).
  const Vec2 lo = s.safeArea.min() / Vec2(s.width, s.height);
  const Vec2 hi = s.safeArea.max() / Vec2(s.width, s.height);
  // A safe area from 50 to 950 on a 1000 wide screen gives anchors 0.05 and 0.95; zeroing size and
  // position leaves the edges to the anchors alone.
  if (conformX) {
    rt->anchorMin.x = std::clamp(lo.x, 0.f, 1.f);
    rt->anchorMax.x = std::clamp(hi.x, 0.f, 1.f);
    rt->sizeDelta.x = 0;
    rt->anchoredPosition.x = 0;
  }
  if (conformY) {
    rt->anchorMin.y = std::clamp(lo.y, 0.f, 1.f);
    rt->anchorMax.y = std::clamp(hi.y, 0.f, 1.f);
    rt->sizeDelta.y = 0;
    rt->anchoredPosition.y = 0;
  }
}

}  // namespace engine::ui
