#pragma once
// A value between minValue and maxValue set by pressing or dragging along the slider.
// The fill and handle rectangles, when given, are moved to show the value.
#include "engine/base/callback.h"
#include "engine/scene/object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

namespace engine::ui {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Selectable,
               public IInitializePotentialDragHandler,
               public IBeginDragHandler,
               public IDragHandler {
 public:
  Slider() = default;
  OUTPOST_CLONEABLE(Slider)

  Ref<RectTransform> fillRect;    // anchors stretched from the start to the value
  Ref<RectTransform> handleRect;  // anchored at the value
  SliderDirection direction = SliderDirection::LeftToRight;

  float minValue() const { return min_; }
  float maxValue() const { return max_; }
  bool wholeNumbers() const { return whole_; }
  void SetRange(float min, float max);  // non-finite refused; value re-clamped
  void SetWholeNumbers(bool v);
  float value() const { return value_; }
  void SetValue(float v);               // clamps (and rounds); notifies on change
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;        // 0 when min == max
  void SetNormalizedValue(float n);

  CallbackList<float> onValueChanged;

  void Awake() override;
  void OnPointerDown(PointerEventData& e) override;
  void OnInitializePotentialDrag(PointerEventData& e) override;
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;

 private:
  void Set(float v, bool notify);
  float Sanitize(float v) const;
  void UpdateVisuals();
  void UpdateDrag(const PointerEventData& e);
  RectTransform* clickRect() const;
  bool horizontal() const { return direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft; }
  bool reversed() const { return direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom; }

  float min_ = 0, max_ = 1, value_ = 0;
  bool whole_ = false;
  Vec2 offset_{0, 0};  // press point relative to the handle centre
};

}  // namespace engine::ui
