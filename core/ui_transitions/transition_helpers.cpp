/*
 * Implements four UI components that share a pattern: look up their targets when they wake, hold
 * them as weak references and check them again at every use, so a destroyed target is skipped.
 * Fades reach the material through step callbacks registered on a parent transition, while pointer
 * resizing runs its own routine in unscaled time. Both move a value by a fraction of what remains,
 * so the result depends on the current value as well as the weight. Label colouring is recomputed
 * on every update.
 */
#include "core/ui_transitions/transition_helpers.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/base/log.h"
#include "engine/base/mathx.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rich_text.h"

namespace VarnelFPSRuntime::UIModules::UIElements::Animation {

// ---------------------------------------------------------------------------- procedural

void ProceduralTransitionHandler::Refresh() {
  transitions.clear();
  for (Transition* t : GetComponentsInChildren<Transition>(true)) transitions.emplace_back(t);
}

void ProceduralTransitionHandler::FadeIn() {
  // Works on a copy, so a callback that refreshes the list during the loop cannot invalidate the
  // iteration.
  const auto list = transitions;
  for (auto& t : list)
    if (Transition* p = t.get()) p->FadeIn();
}

void ProceduralTransitionHandler::FadeOut() {
  const auto list = transitions;
  for (auto& t : list)
    if (Transition* p = t.get()) p->FadeOut();
}

// ---------------------------------------------------------------------------- shader

UIShaderTransitionHandler::~UIShaderTransitionHandler() = default;

// Has to run before Start, which captures whichever material is chosen here. Without a graphic,
// the material field keeps what it had.
void UIShaderTransitionHandler::Awake() {
  auto* g = GetComponent<engine::ui::Graphic>();
  if (!g) return;
  material = g->material();
  if (!sharedMaterial && material) {
    // A private copy, so fading this element leaves every other user of the material alone.
    material = std::make_shared<engine::ui::UIMaterial>(*material);
    g->SetMaterial(material);
  }
}

void UIShaderTransitionHandler::Start() {
  if (!material || property.empty() || !material->HasProperty(property)) return;
  Transition* t = GetComponentInParent<Transition>();
  if (!t) return;
  source_ = t;
  // The material is shared with the lambdas: it outlives this component if need be.
  std::shared_ptr<engine::ui::UIMaterial> m = material;
  // Property name and target are copied here, so changing the fields after Start has no effect on
  // the running subscription.
  const std::string prop = property;
  const float target = value;
  inToken_ = t->AddFadeInCallback([m, prop, target](float s) {
    // Starting from 0 with target 1, two steps of weight 0.5 give 0.5 and then 0.75; a step of
    // weight 1 lands on the target.
    const float cur = m->GetFloat(prop);
    m->SetFloat(prop, cur + (target - cur) * s);
  });
  outToken_ = t->AddFadeOutCallback([m, prop](float s) {
    const float cur = m->GetFloat(prop);
    m->SetFloat(prop, cur + (0.f - cur) * s);
  });
}

void UIShaderTransitionHandler::Unsubscribe() {
  if (Transition* t = source_.get()) {
    t->RemoveFadeInCallback(inToken_);
    t->RemoveFadeOutCallback(outToken_);
  }
  // Clearing the source makes a second call do nothing.
  source_.reset();
  inToken_ = outToken_ = 0;
}

void UIShaderTransitionHandler::OnDestroy() { Unsubscribe(); }

// ---------------------------------------------------------------------------- highlight

void HighlightScale::Awake() {
  if (!elementTransform) elementTransform = transform();
  if (!selectable) selectable = GetComponent<engine::ui::Selectable>();
  resize_ = std::make_unique<CoreModules::Coroutines::CoroutineObject<float>>(this);
  if (engine::Transform* t = elementTransform.get()) {
    // Both enter and exit scale from this saved size, so repeated hovering does not compound the
    // ratio.
    originalScale = {t->localScale().x, t->localScale().y};
    originalSiblingIndex = t->GetSiblingIndex();
  }
}

bool HighlightScale::Interactable() const {
  engine::ui::Selectable* s = selectable.get();
  return !s || s->IsInteractable();
}

void HighlightScale::OnPointerEnter(engine::ui::PointerEventData&) {
  if (!Interactable()) return;
  engine::Transform* t = elementTransform.get();
  if (autoBringToFront && t) {
    t->SetAsLastSibling();
    // The cap applies after the move to the end: with ten siblings and a limit of 6, index 9
    // becomes 6.
    if (maxLayerPosition != -1 && t->GetSiblingIndex() > maxLayerPosition) t->SetSiblingIndex(maxLayerPosition);
  }
  if (resize_) resize_->Start([this](float r) { return Resize(r); }, ratio, true);
}

void HighlightScale::OnPointerExit(engine::ui::PointerEventData&) {
  if (!Interactable()) return;
  engine::Transform* t = elementTransform.get();
  if (autoBringToFront && t) t->SetSiblingIndex(originalSiblingIndex);
  if (resize_) resize_->Start([this](float r) { return Resize(r); }, 1.f, true);
}

engine::Routine HighlightScale::Resize(float r) {
  engine::Ref<engine::Transform> tr = elementTransform;
  if (!tr || !std::isfinite(r)) co_return;
  const engine::Vec2 target = originalScale * r;
  // The depth scale is left alone: a flat UI does not use it, and a zero there would
  // make the transform singular for anything that inverts it.
  auto set = [&tr](engine::Vec2 xy) {
    if (engine::Transform* t = tr.get()) t->SetLocalScale({xy.x, xy.y, t->localScale().z});
  };
  if (!(duration > 0.f) || !std::isfinite(duration)) {
    set(target);
    co_return;
  }
  const float speed = 1.f / duration;
  float t = 0.f;
  // The step that brings t to 1 is still applied before the loop ends. With duration 0.1 and
  // frames of 0.05, t is 0.5 and then 1; weights of 0.5 and 1 take a scale from 1 to 1.05 and then
  // 1.1.
  while (t < 1.f) {
    const float dt = engine::Time::unscaledDeltaTime();
    if (std::isfinite(dt) && dt > 0.f) t += dt * speed;
    const float k = engine::math::Clamp01(curve.Evaluate(t));
    // Looked up again after every wait, because the element may be destroyed between frames.
    engine::Transform* x = tr.get();
    if (!x) co_return;
    const engine::Vec2 cur{x->localScale().x, x->localScale().y};
    set(cur + (target - cur) * k);
    co_await engine::NextFrame{};
  }
}

// ---------------------------------------------------------------------------- blend colour

void BlendColor::Awake() {
  if (!text) text = GetComponent<engine::ui::Text>();
}

bool BlendColor::TryParseNumber(std::string_view s, float& out) {
  std::string plain = engine::ui::StripRichText(s);
  std::string_view v = plain;
  while (!v.empty() && std::isspace(static_cast<unsigned char>(v.front()))) v.remove_prefix(1);
  while (!v.empty() && std::isspace(static_cast<unsigned char>(v.back()))) v.remove_suffix(1);
  // from_chars does not accept a leading plus sign, so it is removed first.
  if (!v.empty() && v.front() == '+') v.remove_prefix(1);
  if (v.empty()) return false;
  float f = 0;
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), f);
  // The whole text must be consumed, so "12px" fails. from_chars also accepts "inf" and "nan",
  // hence the finite check. On failure out stays untouched.
  if (ec != std::errc() || end != v.data() + v.size() || !std::isfinite(f)) return false;
  out = f;
  return true;
}

void BlendColor::Update() {
  engine::ui::Text* label = text.get();
  if (!label) return;
  float v = 0;
  if (!TryParseNumber(label->text(), v)) {
    engine::log::Once(engine::LogLevel::Warning, "blendcolor-nan:" + gameObject()->name(),
                      "ui: BlendColor on '" + gameObject()->name() + "' shows no number; colour left as is");
    return;
  }
  // With the default range and colours, 0.25 gives k = 0.25: red stays at 1 while green and blue
  // rise to 0.25.
  const float k = engine::math::InverseLerp(minNumber, maxNumber, v);
  const engine::Color& a = minNumberColor;
  const engine::Color& b = maxNumberColor;
  label->color = engine::Color(a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k,
                               a.a + (b.a - a.a) * k);
}

}  // namespace VarnelFPSRuntime::UIModules::UIElements::Animation
