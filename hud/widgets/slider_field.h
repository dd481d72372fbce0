#pragma once
// A text field beside a slider that shows the slider's value and takes a typed one:
// the value itself, or its place in the range (0 .. 1, or 0 .. 100 as a percentage),
// always with a fixed number of decimals in the "en-US" format. Typed text that is not
// a number leaves the slider where it was.
#include <limits>
#include <string>
#include <string_view>

#include "engine/base/callback.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine::ui {
class Slider;
class InputField;
}  // namespace engine::ui

namespace VarnelFPSRuntime::UIModules::UIElements {

class SliderField : public engine::Component {
 public:
  engine::Ref<engine::ui::Slider> slider;  // the one on this object when left empty
  int decimalPoint = 2;
  bool editNormalized = false;  // the field shows the value's place in the range ...
  bool asPercent = false;       // ... times 100
  engine::Ref<engine::ui::InputField> inputField;  // the one on this object when left empty
  // The value last shown; NaN until the field has been written once, so a slider that
  // starts at 0 still fills its field on the first frame.
  float lastSliderValue = std::numeric_limits<float>::quiet_NaN();
  static constexpr std::string_view cultureInfo = "en-US";

  // What the field reads for the slider as it stands.
  std::string FieldText() const;
  // End of an edit: sets the slider from `text` and writes the field again.
  void OnInputFieldChanged(const std::string& text);

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  void SetContentType();
  void Subscribe();
  void ShowValue();
  engine::CallbackToken endEdit_{};
  bool subscribed_ = false;
};

}  // namespace VarnelFPSRuntime::UIModules::UIElements
