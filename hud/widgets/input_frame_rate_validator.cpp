/*
 * Rewrites an input field's text when an edit ends, through a callback that is held from enable to
 * disable.
 */
#include "hud/widgets/input_frame_rate_validator.h"

#include "engine/scene/game_object.h"
#include "engine/ui/input_field.h"
#include "hud/widgets/number_text.h"

namespace VarnelFPSRuntime::UIModules::UIElements {

std::string InputFrameRateValidator::Validate(std::string_view text, int maxFrameRate) {
  // ParseInteger accepts leading zeros, so without this test "0" and "007" would come out as "0"
  // and "7" instead of clearing the field.
  if (text.empty() || text.front() < '1' || text.front() > '9') return "";
  const std::optional<long long> v = NumberText::ParseInteger(text);
  if (!v) return "";
  if (*v > maxFrameRate) return std::to_string(maxFrameRate);
  return std::to_string(*v);
}

void InputFrameRateValidator::Awake() {
  if (!inputField) inputField = engine::Ref<engine::ui::InputField>(GetComponent<engine::ui::InputField>());
}

void InputFrameRateValidator::OnEnable() { Subscribe(); }
void InputFrameRateValidator::Start() { Subscribe(); }

void InputFrameRateValidator::Subscribe() {
  auto* f = inputField.get();
  // OnEnable and Start both come here: the flag stops a second registration, and a field assigned
  // after enabling is still picked up in Start.
  if (!f || subscribed_) return;
  engine::Ref<InputFrameRateValidator> self(this);
  endEdit_ = f->onEndEdit.Add([self](const std::string& text) {
    if (auto* p = self.get()) p->OnEndEdit(text);
  });
  subscribed_ = true;
}

void InputFrameRateValidator::OnDisable() {
  if (!subscribed_) return;
  if (auto* f = inputField.get()) f->onEndEdit.Remove(endEdit_);
  subscribed_ = false;
}

void InputFrameRateValidator::OnEndEdit(const std::string& text) {
  const std::string shown = Validate(text, maxFrameRate);
  // Text that already passes is not written back.
  if (auto* f = inputField.get(); f && f->text() != shown) f->SetText(shown);
}

}  // namespace VarnelFPSRuntime::UIModules::UIElements
