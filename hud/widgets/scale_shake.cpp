#include "hud/widgets/scale_shake.h"

#include <cmath>

#include "engine/base/mathx.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/ui/text.h"

namespace VarnelFPSRuntime::UIModules::UIElements {

ScaleShake::ScaleShake() : curve({{0.f, 1.f}, {0.4f, 1.25f}, {1.f, 1.f}}) {}
ScaleShake::~ScaleShake() = default;

void ScaleShake::Awake() {
  if (!elementTransform) elementTransform = engine::Ref<engine::Transform>(transform());
  if (!text) text = engine::Ref<engine::ui::Text>(GetComponent<engine::ui::Text>());
  if (auto* t = elementTransform.get()) originalScale = {t->localScale().x, t->localScale().y};
  shake_ = std::make_unique<CoreModules::Coroutines::CoroutineObject<>>(this);
}

void ScaleShake::LateUpdate() {
  engine::ui::Text* label = text.get();
  if (!label || label->text() == previousText) return;
  if (shake_) shake_->Start([this] { return Shake(); }, true);
  previousText = label->text();
}

engine::Routine ScaleShake::Shake() {
  engine::Ref<engine::Transform> tr = elementTransform;
  // The depth scale is left alone: a flat label does not use it, and a zero there would
  // make the transform singular for anything that inverts it.
  auto step = [this, &tr](float t) {
    engine::Transform* x = tr.get();
    if (!x) return false;
    float c = curve.Evaluate(t);
    if (!std::isfinite(c)) c = 1.f;  // a broken curve leaves the label its own size
    const engine::Vec2 cur{x->localScale().x, x->localScale().y};
    const engine::Vec2 s = cur + (originalScale * c - cur) * engine::math::Clamp01(c);
    x->SetLocalScale({s.x, s.y, x->localScale().z});
    return true;
  };
  // No length: straight to the curve's end (1 / 0 would give infinities, and NaN once
  // multiplied by a zero frame time).
  if (!(duration > 0.f) || !std::isfinite(duration)) {
    step(1.f);
    co_return;
  }
  const float speed = 1.f / duration;
  float t = 0.f;
  while (t < 1.f) {
    const float dt = engine::Time::unscaledDeltaTime();
    if (std::isfinite(dt) && dt > 0.f) t += dt * speed;
    if (!step(t)) co_return;
    co_await engine::NextFrame{};
  }
}

}  // namespace VarnelFPSRuntime::UIModules::UIElements
