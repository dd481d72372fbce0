/*
 * Works out the colour a UI element is drawn with and finds the canvas it belongs to. Starting a
 * fade records its end points, start time and clock; tint() blends them when asked, so no
 * per-frame update is needed. Modulate() then multiplies a base colour by that tint, the
 * material's factors and the group opacity.
 */
#include "engine/ui/graphic.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

namespace {
double Now(bool unscaled) { return unscaled ? Time::unscaledTime() : Time::time(); }
Color Lerp(const Color& a, const Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
}  // namespace

Graphic::~Graphic() = default;

void Graphic::Awake() { EnsureRectTransform(gameObject()); }

RectTransform* Graphic::rectTransform() const { return EnsureRectTransform(gameObject()); }

Canvas* Graphic::canvas() const {
  Canvas* found = nullptr;
  // The walk doesn't stop at the first hit but goes on to the top, so with nested canvases the
  // outermost one wins.
  for (Transform* t = transform(); t; t = t->parent())
    if (auto* c = t->gameObject()->GetComponent<Canvas>()) found = c;
  return found;
}

const std::shared_ptr<UIMaterial>& Graphic::material() const {
  return material_ ? material_ : UIMaterial::Default();
}

Color Graphic::FadeValue(const Fade& f, const Color& fallback) {
  if (!f.active) return fallback;
  if (!(f.duration > 0.f)) return f.to;
  // Must read the same clock that start was taken from. Fading 1 to 0 over 2 s, 0.5 s in: k =
  // 0.25, value 0.75.
  const float k = std::clamp(static_cast<float>(Now(f.unscaled) - f.start) / f.duration, 0.f, 1.f);
  return Lerp(f.from, f.to, std::isfinite(k) ? k : 1.f);
}

void Graphic::CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha) {
  // Starts from the value shown now, so a fade that interrupts another goes on without a jump.
  const Color now = FadeValue(colorFade_, colorTint_);
  if (!useAlpha) target.a = now.a;
  colorFade_ = Fade{now, target, Now(ignoreTimeScale), std::isfinite(duration) ? duration : 0.f, ignoreTimeScale, true};
  colorTint_ = target;
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
  // A non-finite alpha drops the call, while a non-finite duration becomes 0 and jumps to the
  // target.
  if (!std::isfinite(alpha)) return;
  const Color now = FadeValue(alphaFade_, Color(1, 1, 1, alphaTint_));
  alphaFade_ = Fade{now, Color(1, 1, 1, alpha), Now(ignoreTimeScale), std::isfinite(duration) ? duration : 0.f,
                    ignoreTimeScale, true};
  alphaTint_ = alpha;
}

Color Graphic::tint() const {
  Color c = FadeValue(colorFade_, colorTint_);
  c.a *= FadeValue(alphaFade_, Color(1, 1, 1, alphaTint_)).a;
  return c;
}

float Graphic::groupAlpha() const { return GroupAlphaOf(gameObject()); }

Color Graphic::Modulate(const Color& base) const {
  const Color t = tint();
  const auto& m = material();
  const float bright = m->GetFloat("_Brightness", 1.f);
  const float alpha = m->GetFloat("_Alpha", 1.f);
  Color c{base.r * t.r * bright, base.g * t.g * bright, base.b * t.b * bright,
          base.a * t.a * alpha * groupAlpha()};
  // Only alpha is limited; a brightness above 1 may push rgb past 1.
  c.a = std::clamp(c.a, 0.f, 1.f);
  return c;
}

void Graphic::PopulateMesh(UIMesh&) const {}

}  // namespace engine::ui
