#pragma once
// Pulses a label whenever its text changes (a coin balance that goes up, a kill
// count): the scale follows a curve over a short time, in real time so it also pulses
// on a paused screen. Runs after every per-frame update.
#include <memory>
#include <string>

#include "core/coroutines/coroutine_object.h"
#include "engine/anim/animation_curve.h"
#include "engine/base/types.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/routine.h"

namespace engine {
class Transform;
namespace ui {
class Text;
}
}  // namespace engine

namespace VarnelFPSRuntime::UIModules::UIElements {

class ScaleShake : public engine::Component {
 public:
  ScaleShake();
  ~ScaleShake() override;

  float duration = 0.35f;  // seconds of real time; 0 (or less, or NaN) jumps to the end
  // Scale factor over the pulse (0 .. 1); by default up by a quarter and back.
  engine::AnimationCurve curve;
  engine::Ref<engine::Transform> elementTransform;  // this object's when left empty
  engine::Ref<engine::ui::Text> text;               // the label on this object when left empty
  std::string previousText;
  engine::Vec2 originalScale{1, 1};

  CoreModules::Coroutines::CoroutineObject<>* shakeCoroutine() const { return shake_.get(); }

  void Awake() override;
  void LateUpdate() override;

 private:
  engine::Routine Shake();
  std::unique_ptr<CoreModules::Coroutines::CoroutineObject<>> shake_;
};

}  // namespace VarnelFPSRuntime::UIModules::UIElements
