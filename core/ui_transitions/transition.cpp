#include "core/ui_transitions/transition.h"

#include <cmath>

#include "engine/base/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace VarnelFPSRuntime::UIModules::UIElements::Animation {

namespace {
// The curve may be anything a designer drew; a NaN weight would poison the colour.
float Weight(const engine::AnimationCurve& c, float t) {
  const float s = c.Evaluate(t);
  return std::isfinite(s) ? s : (t >= 1.f ? 1.f : 0.f);
}
}  // namespace

Transition::~Transition() = default;

void Transition::Awake() {
  coroutineObject_ = std::make_unique<CoreModules::Coroutines::CoroutineObject<>>(this);
  if (awakeAction == AwakeAction::FadeOut) FadeOut();
  else if (awakeAction == AwakeAction::FadeIn) FadeIn();
}

void Transition::Start() {
  engine::Ref<Transition> self(this);
  OnFadeInCompleteCallback.Add([self] {
    if (Transition* t = self.get()) t->onFadeInCompleteEvent.Invoke();
  });
  OnFadeOutCompleteCallback.Add([self] {
    if (Transition* t = self.get()) t->onFadeOutCompleteEvent.Invoke();
  });
}

bool Transition::FadeIn() {
  if (!coroutineObject_) return false;
  return coroutineObject_->Start([this] { return FadeProcess(true); }, true);
}

bool Transition::FadeOut() {
  if (!coroutineObject_) return false;
  return coroutineObject_->Start([this] { return FadeProcess(false); }, true);
}

engine::Routine Transition::FadeProcess(bool in) {
  auto step = [this, in](float s) {
    if (in) {
      OnFadeIn(s);
      OnFadeInCallback.Invoke(s);
    } else {
      OnFadeOut(s);
      OnFadeOutCallback.Invoke(s);
    }
  };
  auto complete = [this, in] {
    if (in) OnFadeInCompleteCallback.Invoke();
    else OnFadeOutCompleteCallback.Invoke();
  };
  // No length: the whole fade is one step, finished at once (1 / 0 would give
  // infinities and, with a zero frame time, NaN).
  if (!(duration > 0.f) || !std::isfinite(duration)) {
    step(Weight(curve, 1.f));
    complete();
    co_return;
  }
  const float speed = 1.f / duration;
  float t = 0.f;
  for (;;) {
    const float dt = engine::Time::unscaledDeltaTime();
    if (std::isfinite(dt) && dt > 0.f) t += dt * speed;
    if (!std::isfinite(t)) t = 1.f;
    step(Weight(curve, t));
    co_await engine::NextFrame{};
    if (t >= 1.f) break;
  }
  complete();
}

engine::Routine Transition::WaitFor(bool in) {
  if (!(in ? FadeIn() : FadeOut())) co_return;
  // A named wait, not a temporary in the co_await: g++ 12 destroys capturing
  // temporaries there twice.
  engine::Ref<Transition> self(this);
  engine::WaitWhile fading{[self] { return self && self->IsFading(); }};
  co_await std::move(fading);
}

engine::Routine Transition::WaitForFadeIn() { return WaitFor(true); }
engine::Routine Transition::WaitForFadeOut() { return WaitFor(false); }

}  // namespace VarnelFPSRuntime::UIModules::UIElements::Animation
