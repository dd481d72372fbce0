/*
 * Keeps a slider and a text field on the same number, in both directions. LateUpdate watches the
 * slider and writes the field once the value has moved, while the end of an edit arrives through
 * the callback made in Subscribe and sets the slider. Both paths finish in ShowValue, which also
 * records lastSliderValue, so a typed change is not taken for a new slider move on the next frame.
 */
#include "hud/widgets/slider_field.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/game_object.h"
#include "engine/ui/input_field.h"
#include "engine/ui/slider.h"
#include "hud/widgets/number_text.h"

namespace VarnelFPSRuntime::UIModules::UIElements {

void SliderField::Awake() {
  if (!slider) slider = engine::Ref<engine::ui::Slider>(GetComponent<engine::ui::Slider>());
  if (!inputField) inputField = engine::Ref<engine::ui::InputField>(GetComponent<engine::ui::InputField>());
  SetContentType();
}

void SliderField::SetContentType() {
  auto* f = inputField.get();
  auto* s = slider.get();
  if (!f || !s) return;
  f->SetContentType(s->wholeNumbers() ? engine::ui::ContentType::Integer : engine::ui::ContentType::Decimal);
}

void SliderField::Start() { SetContentType(); }

void SliderField::OnEnable() {
  SetContentType();
  Subscribe();
}

void SliderField::Subscribe() {
  auto* f = inputField.get();
  if (!f || subscribed_) return;
  // The callback holds a Ref instead of a bare pointer and asks it again at each call, so an edit
  // that ends after this component is gone does nothing.
  engine::Ref<SliderField> self(this);
  endEdit_ = f->onEndEdit.Add([self](const std::string& text) {
    if (auto* p = self.get()) p->OnInputFieldChanged(text);
  });
  subscribed_ = true;
}

void SliderField::OnDisable() {
  if (!subscribed_) return;
  if (auto* f = inputField.get()) f->onEndEdit.Remove(endEdit_);
  subscribed_ = false;
}

std::string SliderField::FieldText() const {
  const auto* s = slider.get();
  if (!s) return "";
  double v = s->value();
  if (editNormalized) v = asPercent ? double(s->normalizedValue()) * 100.0 : s->normalizedValue();
  return NumberText::Format(v, decimalPoint);
}

void SliderField::ShowValue() {
  if (auto* f = inputField.get()) f->SetTextWithoutNotify(FieldText());
  // Read back from the slider after any SetValue, so LateUpdate compares with what the slider
  // really holds, not with what was asked of it.
  if (auto* s = slider.get()) lastSliderValue = s->value();
}

void SliderField::LateUpdate() {
  // The slider and field may have been given after creation.
  if (!subscribed_) {
    SetContentType();
    Subscribe();
  }
  auto* s = slider.get();
  if (!s || s->value() == lastSliderValue) return;
  // Rounded to what the field shows. A field showing the place in the range rounds that
  // place, not the value: 0.25 of a slider shown as 25.0 percent must stay 0.25, not
  // become 0.2.
  if (decimalPoint > 0 && !editNormalized) {
    const float rounded = static_cast<float>(NumberText::RoundTo(s->value(), decimalPoint));
    if (rounded != s->value()) s->SetValue(rounded);
  }
  ShowValue();
}

void SliderField::OnInputFieldChanged(const std::string& text) {
  auto* s = slider.get();
  if (!s) return;
  // An emptied field means the minimum, unlike text that fails to parse, which changes nothing.
  if (NumberText::IsBlank(text)) {
    s->SetValue(s->minValue());
    ShowValue();
    return;
  }
  const std::optional<double> parsed = NumberText::ParseDecimal(text);
  if (!parsed) {
    // Not a number: the slider keeps its value and the field shows it again.
    ShowValue();
    return;
  }
  double v = *parsed;
  if (decimalPoint > 0) v = NumberText::RoundTo(v, decimalPoint);
  double lo = s->minValue(), hi = s->maxValue();
  if (editNormalized) lo = 0, hi = asPercent ? 100.0 : 1.0;
  // std::clamp needs its bounds in order, hence the min and max for a range that runs backwards.
  // As a percentage, a typed 150 becomes 100 here and 1.0 below.
  v = std::clamp(v, std::min(lo, hi), std::max(lo, hi));
  if (editNormalized) s->SetNormalizedValue(static_cast<float>(asPercent ? v / 100.0 : v));
  else s->SetValue(static_cast<float>(v));
  ShowValue();
}

}  // namespace VarnelFPSRuntime::UIModules::UIElements
