#pragma once
// Grows an element to its size and shrinks it to nothing when two scene events fire
// (an overlay opening and closing, say). The resize follows the game's time scale:
// it stands still while the game is paused.
//
// The two events are bound when the component is created: add it to an inactive
// object, set the events' targets, then activate.
#include <memory>

#include "core/coroutines/coroutine_object.h"
#include "core/events/callback_event.h"
#include "engine/anim/animation_curve.h"
#include "engine/base/types.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/routine.h"

namespace engine::ui {
class RectTransform;
}

namespace VarnelFPSRuntime::UIModules::UIElements::HUD {

class RectTransformResizer : public engine::Component {
 public:
  // A scene event binding that hands the resize its duration and curve.
  using ResizeCallback = CoreModules::ValueTypes::CallbackEvent<float, engine::AnimationCurve>;
  using ResizeRoutine = CoreModules::Coroutines::CoroutineObject<engine::Vec2, float, engine::AnimationCurve>;

  RectTransformResizer();
  ~RectTransformResizer() override;

  engine::Vec2 size{1, 1};  // the element's full size
  ResizeCallback showCallback;
  ResizeCallback hideCallback;
  engine::Ref<engine::ui::RectTransform> elementTransform;  // the one on this object when left empty

  // Toward `size` / toward (0, 0), replacing a resize that runs. A duration of 0 (or
  // less, or NaN) resizes at once.
  void ToOriginalSize(float duration, const engine::AnimationCurve& curve);
  void ToZeroSize(float duration, const engine::AnimationCurve& curve);
  ResizeRoutine* resizeCoroutine() const { return resize_.get(); }

  void Awake() override;

 private:
  void StartResize(engine::Vec2 target, float duration, const engine::AnimationCurve& curve);
  engine::Routine Resize(engine::Vec2 target, float duration, engine::AnimationCurve curve);
  std::unique_ptr<ResizeRoutine> resize_;
};

}  // namespace VarnelFPSRuntime::UIModules::UIElements::HUD
