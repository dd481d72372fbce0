#pragma once
// Keeps a typed number inside a range when an edit ends: an empty field becomes the
// minimum, a number outside the range its nearest bound, and text that is no number
// at all (or one in another locale's form, such as "1,5") the last accepted text. The
// "en-US" format throughout.
#include <string>
#include <string_view>

#include "engine/base/callback.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine::ui {
class InputField;
}

namespace VarnelFPSRuntime::UIModules::UIElements {

class InputNumberValidator : public engine::Component {
 public:
  float minValue = 0.f;
  float maxValue = 1.f;
  int decimalPoint = 0;  // of the replacements; typed text in range stays as typed
  engine::Ref<engine::ui::InputField> inputField;  // the one on this object when left empty

  // What the field shows after an edit that ended with `text`; `fallback` is what
  // text that is not a number gives.
  static std::string Validate(std::string_view text, float minValue, float maxValue, int decimalPoint,
                              std::string_view fallback);
  void OnEndEdit(const std::string& text);

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Subscribe();
  std::string lastAccepted_;
  engine::CallbackToken endEdit_{};
  bool subscribed_ = false;
};

}  // namespace VarnelFPSRuntime::UIModules::UIElements
