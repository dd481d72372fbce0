#pragma once
// A red picture over the screen that thickens as the character's health falls under
// `startPoint`: clear at or above it, `maxAlpha` at the lowest health.
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine::ui {
class Image;
}
namespace VarnelFPSRuntime::SystemModules::HealthModules {
class ObjectHealth;
}

namespace VarnelFPSRuntime::UIModules::UIElements::HUD {

class DamageEffect : public engine::Component {
 public:
  engine::Ref<SystemModules::HealthModules::ObjectHealth> characterHealth;
  float startPoint = 50;  // health points where the picture starts to show
  engine::Ref<engine::ui::Image> image;
  float maxAlpha = 0;

  void LateUpdate() override;
  // 0 at or above startPoint, 1 at the character's minimum health, clamped.
  float LinearValue() const;

 protected:
  // Keeps the picture's colour and sets its opacity to the value, at most maxAlpha.
  virtual void CalculateImage(engine::ui::Image* image, float linearValue);
};

}  // namespace VarnelFPSRuntime::UIModules::UIElements::HUD
