#pragma once
// Binds a settings slider to the first-person camera's look speed: the camera takes the
// slider's value on the first frame and on every change.
#include "engine/base/callback.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine::ui {
class Slider;
}
namespace VarnelFPSRuntime::SystemModules::CameraSystems {
class FirstPersonCamera;
}

namespace outpost {

class ChangeSenstivity : public engine::Component {
 public:
  engine::Ref<engine::ui::Slider> slider;
  engine::Ref<VarnelFPSRuntime::SystemModules::CameraSystems::FirstPersonCamera> playerCam;

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnValueChnage(float value);

 private:
  engine::Ref<engine::ui::Slider> subscribed_;
  engine::CallbackToken token_ = 0;
};

}  // namespace outpost
