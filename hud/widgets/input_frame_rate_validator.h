#pragma once
// A typed frame-rate cap when the edit ends: a whole number from 1 up, no higher than
// `maxFrameRate`; anything else (empty, a leading 0, a sign, letters, decimals) clears
// the field, which the settings read as "no cap typed".
#include <string>
#include <string_view>

#include "engine/base/callback.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine::ui {
class InputField;
}

namespace VarnelFPSRuntime::UIModules::UIElements {

class InputFrameRateValidator : public engine::Component {
 public:
  int maxFrameRate = 60;
  engine::Ref<engine::ui::InputField> inputField;  // the one on this object when left empty

  // What the field shows after an edit that ended with `text`.
  static std::string Validate(std::string_view text, int maxFrameRate);
  void OnEndEdit(const std::string& text);

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;

 private:
  void Subscribe();
  engine::CallbackToken endEdit_{};
  bool subscribed_ = false;
};

}  // namespace VarnelFPSRuntime::UIModules::UIElements
