#pragma once
// The ring that fills while the player holds the use button of an interactive object
// with a hold interaction, and unwinds when the button is let go before the end. A
// press during the unwinding picks the ring up where it had unwound to.
#include <memory>

#include "engine/base/callback.h"
#include "engine/input/actions.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine::ui {
class Image;
}
namespace VarnelFPSRuntime::SystemModules {
class InteractiveObject;
}
namespace VarnelFPSRuntime::SystemModules::InputLinks {
class ActionSubscriptions;
}

namespace VarnelFPSRuntime::UIModules::UIElements::HUD {

class LongPressImageFill : public engine::Component {
 public:
  engine::Ref<SystemModules::InteractiveObject> interactiveObject;
  engine::Ref<engine::ui::Image> imageComponent;  // the image on this object when unset

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // Started with a hold interaction: fill over the hold's duration. Canceled: unwind
  // over the time held so far.
  void OnLootHoldAction(const engine::input::CallbackContext& context);
  void FillImage(float duration);
  void ClearFill(float over);
  void ClearFillForce();

  float GetFill() const;
  float elapsedTime() const { return elapsedTime_; }
  float storedTime() const { return storedTime_; }

 private:
  enum class Mode { Idle, Filling, Clearing };
  void SetFill(float v);
  void Bind();
  void Unbind();
  Mode mode_ = Mode::Idle;
  float t_ = 0, target_ = 0, from_ = 0;
  float elapsedTime_ = 0, storedTime_ = 0;
  bool started_ = false;
  std::shared_ptr<SystemModules::InputLinks::ActionSubscriptions> input_;
  engine::CallbackToken inactiveToken_ = 0;
  engine::Ref<SystemModules::InteractiveObject> boundTo_;
};

}  // namespace VarnelFPSRuntime::UIModules::UIElements::HUD
