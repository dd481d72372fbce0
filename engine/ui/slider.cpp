/*
 * Turns presses and drags along a track into a value in a range, and moves the fill and handle
 * anchors to match. Pointer positions become a fraction from 0 to 1 in UpdateDrag, and value
 * changes pass through Set, which sanitizes, redraws and then notifies. Anchors and pointer input
 * share the same axis and reversal rules, so both must change together.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/game_object.h"

namespace engine::ui {

float Slider::Sanitize(float v) const {
  if (!std::isfinite(v)) return value_;
  v = std::clamp(v, min_, max_);
  if (whole_) v = std::round(v);
  // Rounding can leave the range: with 0 to 2.5, 2.5 rounds to 3 and comes back to 2.5.
  return std::clamp(v, min_, max_);
}

void Slider::SetRange(float min, float max) {
  if (!std::isfinite(min) || !std::isfinite(max)) return;
  // std::clamp in Sanitize needs min_ <= max_.
  if (min > max) std::swap(min, max);
  min_ = min;
  max_ = max;
  Set(value_, true);
  // Set skips the redraw when the value is unchanged, yet its fraction may move: 0.5 goes from 0.5
  // to 0.25 when 0..1 becomes 0..2.
  UpdateVisuals();
}

void Slider::SetWholeNumbers(bool v) {
  whole_ = v;
  Set(value_, true);
}

float Slider::normalizedValue() const {
  const float span = max_ - min_;
  if (!(std::fabs(span) > 1e-9f)) return 0.f;
  return std::clamp((value_ - min_) / span, 0.f, 1.f);
}

void Slider::SetNormalizedValue(float n) {
  if (!std::isfinite(n)) return;
  Set(min_ + (max_ - min_) * std::clamp(n, 0.f, 1.f), true);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::Set(float v, bool notify) {
  v = Sanitize(v);
  // Compared after sanitizing, so asking for 5 with the value already at a maximum of 1 notifies
  // nobody.
  if (v == value_) return;
  value_ = v;
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(value_);
}

void Slider::UpdateVisuals() {
  const int axis = horizontal() ? 0 : 1;
  const float n = normalizedValue();
  if (RectTransform* f = fillRect.get()) {
    if (reversed()) {
      // A reversed fill grows from the far end: n = 0.25 spans 0.75 to 1.
      f->anchorMin[axis] = 1.f - n;
      f->anchorMax[axis] = 1.f;
    } else {
      f->anchorMin[axis] = 0.f;
      f->anchorMax[axis] = n;
    }
  }
  if (RectTransform* h = handleRect.get()) {
    const float a = reversed() ? 1.f - n : n;
    h->anchorMin[axis] = a;
    h->anchorMax[axis] = a;
  }
}

void Slider::Awake() {
  Selectable::Awake();
  UpdateVisuals();
}

// Anchors are fractions of the parent rectangle, so the handle's or fill's parent is the track to
// measure against.
RectTransform* Slider::clickRect() const {
  if (RectTransform* h = handleRect.get())
    if (RectTransform* p = h->parentRect()) return p;
  if (RectTransform* f = fillRect.get())
    if (RectTransform* p = f->parentRect()) return p;
  return gameObject()->GetComponent<RectTransform>();
}

void Slider::OnPointerDown(PointerEventData& e) {
  Selectable::OnPointerDown(e);
  if (e.button != PointerButton::Left || !IsInteractable()) return;
  offset_ = {0, 0};
  Vec2 local;
  RectTransform* h = handleRect.get();
  if (h && RectTransform::RectangleContainsScreenPoint(h, e.position) && h->ScreenToLocal(e.position, local)) {
    // Grabbing the handle off-centre must not make it jump.
    offset_ = local - h->rect().center();
  } else {
    UpdateDrag(e);
  }
}

void Slider::OnInitializePotentialDrag(PointerEventData& e) { e.useDragThreshold = false; }

void Slider::OnBeginDrag(PointerEventData&) {}

void Slider::OnDrag(PointerEventData& e) {
  // Checked on every drag event, so disabling the slider mid-drag stops further changes.
  if (e.button != PointerButton::Left || !IsInteractable()) return;
  UpdateDrag(e);
}

void Slider::UpdateDrag(const PointerEventData& e) {
  RectTransform* r = clickRect();
  if (!r) return;
  Vec2 local;
  if (!r->ScreenToLocal(e.position, local)) return;
  const Rect rr = r->rect();
  const int axis = horizontal() ? 0 : 1;
  const float size = rr.size()[axis];
  if (!(size > 1e-6f)) return;
  // On a track 200 long starting at -100, local 50 with offset 10 gives (50 - 10 + 100) / 200 =
  // 0.7, or 0.3 when reversed.
  float n = std::clamp((local[axis] - offset_[axis] - rr.min()[axis]) / size, 0.f, 1.f);
  if (reversed()) n = 1.f - n;
  SetNormalizedValue(n);
}

}  // namespace engine::ui
