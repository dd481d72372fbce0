/*
 * Checks a field's text at the end of each edit and replaces what does not pass. Start settles the
 * first accepted text, and each OnEndEdit then validates against it and stores its own result as
 * the next fallback. The callback is held from enable to disable.
 */
#include "hud/widgets/input_number_validator.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/game_object.h"
#include "engine/ui/input_field.h"
#include "hud/widgets/number_text.h"

namespace VarnelFPSRuntime::UIModules::UIElements {

std::string InputNumberValidator::Validate(std::string_view text, float minValue, float maxValue, int decimalPoint,
                                           std::string_view fallback) {
  // A range given the wrong way round is still a range; a NaN bound is none.
  const double lo = std::isfinite(minValue) ? std::min(minValue, maxValue) : 0.0;
  const double hi = std::isfinite(maxValue) ? std::max(minValue, maxValue) : lo;
  // Tested before parsing, because ParseDecimal gives none for blank text too and the field would
  // then get the fallback instead of the minimum.
  if (NumberText::IsBlank(text)) return NumberText::Format(lo, decimalPoint);
  const std::optional<double> v = NumberText::ParseDecimal(text);
  if (!v) return std::string(fallback);
  if (*v >= lo && *v <= hi) return std::string(text);
  return NumberText::Format(std::clamp(*v, lo, hi), decimalPoint);
}

void InputNumberValidator::Awake() {
  if (!inputField) inputField = engine::Ref<engine::ui::InputField>(GetComponent<engine::ui::InputField>());
}

void InputNumberValidator::Start() {
  // What the field starts with counts as accepted when it passes unchanged.
  const std::string start = inputField ? inputField->text() : std::string();
  const std::string floor = Validate("", minValue, maxValue, decimalPoint, "");
  // With a range of 0 to 1 and no decimals, a starting "0.5" is kept, while "5" validates to "1",
  // differs, and so "0" is remembered. The field itself is not rewritten here.
  lastAccepted_ = Validate(start, minValue, maxValue, decimalPoint, floor) == start ? start : floor;
  Subscribe();
}

void InputNumberValidator::OnEnable() { Subscribe(); }

void InputNumberValidator::Subscribe() {
  auto* f = inputField.get();
  if (!f || subscribed_) return;
  engine::Ref<InputNumberValidator> self(this);
  endEdit_ = f->onEndEdit.Add([self](const std::string& text) {
    if (auto* p = self.get()) p->OnEndEdit(text);
  });
  subscribed_ = true;
}

void InputNumberValidator::OnDisable() {
  if (!subscribed_) return;
  if (auto* f = inputField.get()) f->onEndEdit.Remove(endEdit_);
  subscribed_ = false;
}

void InputNumberValidator::OnEndEdit(const std::string& text) {
  // OnEnable can subscribe before Start has run, so an edit may end with nothing accepted yet; the
  // minimum stands in.
  if (lastAccepted_.empty()) lastAccepted_ = Validate("", minValue, maxValue, decimalPoint, "");
  const std::string shown = Validate(text, minValue, maxValue, decimalPoint, lastAccepted_);
  // A corrected value counts as accepted: in a range of 0 to 10, "12" shows "10", and "abc" after
  // it shows "10" again.
  lastAccepted_ = shown;
  if (auto* f = inputField.get(); f && f->text() != shown) f->SetText(shown);
}

}  // namespace VarnelFPSRuntime::UIModules::UIElements
