#pragma once
// Curve-shaped fades of UI elements over a fixed duration, in real (unscaled) time so
// they also run while the game is paused. A fade announces every step and its end.
// Each step moves the faded value a fraction s of the remaining way, so the visible
// fade runs ahead of the curve; the last step has weight 1 with the default curve.
//
// Fields are read when a fade runs. AddComponent runs Awake at once, so set
// awakeAction through the constructor, or add the component to an inactive object,
// configure it, then activate.
#include <memory>

#include "core/coroutines/coroutine_object.h"
#include "engine/anim/animation_curve.h"
#include "engine/base/callback.h"
#include "engine/scene/component.h"
#include "engine/scene/routine.h"

namespace VarnelFPSRuntime::UIModules::UIElements::Animation {

class Transition : public engine::Component {
 public:
  enum class AwakeAction { Nothing = 0, FadeIn = 1, FadeOut = 2 };

  ~Transition() override;

  float duration = 0.25f;  // seconds of real time; 0 (or less, or NaN) completes at once
  engine::AnimationCurve curve = engine::AnimationCurve::EaseInOut(0, 0, 1, 1);
  // Scene-side events, raised with the completion callbacks from the first frame on.
  engine::CallbackList<> onFadeInCompleteEvent;
  engine::CallbackList<> onFadeOutCompleteEvent;
  AwakeAction awakeAction = AwakeAction::Nothing;

  // Raised on every step with its weight, and when a fade completes.
  engine::CallbackList<float> OnFadeInCallback;
  engine::CallbackList<float> OnFadeOutCallback;
  engine::CallbackList<> OnFadeInCompleteCallback;
  engine::CallbackList<> OnFadeOutCompleteCallback;

  engine::CallbackToken AddFadeInCallback(std::function<void(float)> f) { return OnFadeInCallback.Add(std::move(f)); }
  engine::CallbackToken AddFadeOutCallback(std::function<void(float)> f) { return OnFadeOutCallback.Add(std::move(f)); }
  engine::CallbackToken AddFadeInCompleteCallback(std::function<void()> f) { return OnFadeInCompleteCallback.Add(std::move(f)); }
  engine::CallbackToken AddFadeOutCompleteCallback(std::function<void()> f) { return OnFadeOutCompleteCallback.Add(std::move(f)); }
  bool RemoveFadeInCallback(engine::CallbackToken t) { return OnFadeInCallback.Remove(t); }
  bool RemoveFadeOutCallback(engine::CallbackToken t) { return OnFadeOutCallback.Remove(t); }
  bool RemoveFadeInCompleteCallback(engine::CallbackToken t) { return OnFadeInCompleteCallback.Remove(t); }
  bool RemoveFadeOutCompleteCallback(engine::CallbackToken t) { return OnFadeOutCompleteCallback.Remove(t); }

  // Start a fade, replacing one that runs in either direction. False when refused
  // (the object is inactive).
  bool FadeIn();
  bool FadeOut();
  // Start the fade and wait for it to end (completed, or replaced by another fade).
  engine::Routine WaitForFadeIn();
  engine::Routine WaitForFadeOut();
  bool IsFading() const { return coroutineObject_ && coroutineObject_->IsProcessing(); }

  CoreModules::Coroutines::CoroutineObject<>* coroutineObject() const { return coroutineObject_.get(); }

  // Creation: makes the routine handle and runs awakeAction.
  void Awake() override;
  // First frame: routes completion to the scene events.
  void Start() override;

  virtual void OnFadeIn(float smooth) = 0;
  virtual void OnFadeOut(float smooth) = 0;

 protected:
  explicit Transition(AwakeAction action = AwakeAction::Nothing) : awakeAction(action) {}

 private:
  engine::Routine FadeProcess(bool in);
  engine::Routine WaitFor(bool in);
  std::unique_ptr<CoreModules::Coroutines::CoroutineObject<>> coroutineObject_;
};

}  // namespace VarnelFPSRuntime::UIModules::UIElements::Animation
