/*
 * Resizes an element over time toward its full size or zero. The show and hide callbacks and the
 * public methods all lead to StartResize, which hands one shared coroutine object the target,
 * duration and curve. Resize then steps the size once per frame until its time is up.
 */
#include "hud/widgets/rect_transform_resizer.h"

#include <cmath>

#include "engine/base/mathx.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/rect_transform.h"

namespace VarnelFPSRuntime::UIModules::UIElements::HUD {

RectTransformResizer::RectTransformResizer() = default;
RectTransformResizer::~RectTransformResizer() = default;

void RectTransformResizer::Awake() {
  if (!elementTransform) elementTransform = engine::Ref<engine::ui::RectTransform>(GetComponent<engine::ui::RectTransform>());
  // Created before the callbacks are registered, since StartResize drops a request while this is
  // null.
  resize_ = std::make_unique<ResizeRoutine>(this);
  engine::Ref<RectTransformResizer> self(this);
  showCallback.RegisterCallback([self](const float& d, const engine::AnimationCurve& c) {
    if (auto* r = self.get()) r->ToOriginalSize(d, c);
  });
  hideCallback.RegisterCallback([self](const float& d, const engine::AnimationCurve& c) {
    if (auto* r = self.get()) r->ToZeroSize(d, c);
  });
}

void RectTransformResizer::ToOriginalSize(float duration, const engine::AnimationCurve& curve) {
  StartResize(size, duration, curve);
}

void RectTransformResizer::ToZeroSize(float duration, const engine::AnimationCurve& curve) {
  StartResize({0, 0}, duration, curve);
}

void RectTransformResizer::StartResize(engine::Vec2 target, float duration, const engine::AnimationCurve& curve) {
  if (!resize_) return;
  resize_->Start([this](engine::Vec2 t, float d, engine::AnimationCurve c) { return Resize(t, d, std::move(c)); },
                 target, duration, curve, true);
}

// The curve is taken by value because the routine outlives the call that started it, and a
// reference could dangle after the first wait.
engine::Routine RectTransformResizer::Resize(engine::Vec2 target, float duration, engine::AnimationCurve curve) {
  engine::Ref<engine::ui::RectTransform> rt = elementTransform;
  if (!rt || !std::isfinite(target.x) || !std::isfinite(target.y)) co_return;
  auto set = [&rt](engine::Vec2 s) {
    if (auto* r = rt.get()) {
      r->SetSizeWithCurrentAnchors(engine::ui::RectAxis::Horizontal, s.x);
      r->SetSizeWithCurrentAnchors(engine::ui::RectAxis::Vertical, s.y);
    }
  };
  // No length: the new size at once (1 / 0 would be an infinite speed, and NaN once
  // multiplied by a paused frame's zero).
  if (!(duration > 0.f) || !std::isfinite(duration)) {
    set(target);
    co_return;
  }
  const float speed = 1.f / duration;
  float t = 0.f;
  while (t < 1.f) {
    const float dt = engine::Time::deltaTime();
    // Only a positive, finite frame time advances `t`; a NaN in it would make `t < 1` false and
    // end the loop early.
    if (std::isfinite(dt) && dt > 0.f) t += dt * speed;
    const float c = curve.Evaluate(t);
    // A curve value that is not finite holds the size until the time is up, then jumps to the
    // target.
    const float k = std::isfinite(c) ? engine::math::Clamp01(c) : (t >= 1.f ? 1.f : 0.f);
    engine::ui::RectTransform* r = rt.get();
    if (!r) co_return;
    // The size is read afresh, so `k` is a share of what remains, not of the whole path: from 10
    // to 0, two frames at 0.5 give 5, then 2.5. A frame where `k` is 1 lands on the target.
    const engine::Vec2 cur = r->size();
    set(cur + (target - cur) * k);
    // Waiting after the step means the one that brings `t` to 1 or past it is applied before the
    // loop ends.
    co_await engine::NextFrame{};
  }
}

}  // namespace VarnelFPSRuntime::UIModules::UIElements::HUD
