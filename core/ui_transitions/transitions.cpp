/*
 * Fades UI opacity in steps: a fade call moves the current alpha a fraction of the remaining way
 * towards maxAlpha or 0, and nothing here remembers the alpha the fade started from. For groups
 * and single graphics, Awake fills in an unset target before Transition::Awake runs. A group also
 * ties its pointer input to the fade through callbacks added in Start.
 */
#include "core/ui_transitions/transitions.h"

#include <cmath>

#include "engine/base/log.h"
#include "engine/scene/game_object.h"

namespace VarnelFPSRuntime::UIModules::UIElements::Animation {

using engine::ui::CanvasGroup;
using engine::ui::Graphic;

namespace {
float Lerp(float a, float b, float s) { return a + (b - a) * s; }
}  // namespace

void FadeGraphicAlpha(Graphic* g, float alpha, float s) {
  if (!g || !std::isfinite(s) || !std::isfinite(alpha)) return;
  g->color.a = Lerp(g->color.a, alpha, s);
}

// ---------------------------------------------------------------------------- group

void GroupTransition::Awake() {
  if (!group) group = GetComponent<CanvasGroup>();
  Transition::Awake();
}

void GroupTransition::Start() {
  Transition::Start();
  if (!handleInteraction) return;
  // Input state is first taken from the alpha left after Transition::Start, so any alpha other
  // than exactly 0 counts as visible.
  if (CanvasGroup* g = group.get()) {
    const bool visible = g->alpha() != 0.f;
    g->interactable = visible;
    g->blocksRaycasts = visible;
  }
  // The callbacks capture a Ref instead of a bare this, and look up both the transition and its
  // group again on each call, doing nothing if either is null.
  engine::Ref<GroupTransition> self(this);
  auto set = [self](bool on) {
    GroupTransition* t = self.get();
    CanvasGroup* g = t ? t->group.get() : nullptr;
    if (!g) return;
    g->interactable = on;
    g->blocksRaycasts = on;
  };
  OnFadeInCompleteCallback.Add([set] { set(true); });
  OnFadeOutCompleteCallback.Add([set] { set(false); });
}

void GroupTransition::OnFadeIn(float s) {
  CanvasGroup* g = group.get();
  if (!g) {
    engine::log::Once(engine::LogLevel::Warning, "transition-no-group", "ui: GroupTransition without a CanvasGroup");
    return;
  }
  if (std::isfinite(s)) g->SetAlpha(Lerp(g->alpha(), maxAlpha, s));
}

void GroupTransition::OnFadeOut(float s) {
  CanvasGroup* g = group.get();
  if (!g) {
    engine::log::Once(engine::LogLevel::Warning, "transition-no-group", "ui: GroupTransition without a CanvasGroup");
    return;
  }
  // Input goes off before the alpha moves and even when s is not finite.
  if (handleInteraction) {
    g->interactable = false;
    g->blocksRaycasts = false;
  }
  // With s at 0.5 on two calls, alpha 1 goes to 0.5 and then 0.25.
  if (std::isfinite(s)) g->SetAlpha(Lerp(g->alpha(), 0.f, s));
}

// ---------------------------------------------------------------------------- single

void SingleTransition::Awake() {
  if (!element) element = GetComponent<Graphic>();
  Transition::Awake();
}

void SingleTransition::OnFadeIn(float s) { FadeGraphicAlpha(element.get(), maxAlpha, s); }
void SingleTransition::OnFadeOut(float s) { FadeGraphicAlpha(element.get(), 0.f, s); }

// ---------------------------------------------------------------------------- collection

void CollectionTransition::OnFadeIn(float s) {
  for (auto& e : elements) FadeGraphicAlpha(e.source.get(), e.maxAlpha, s);
}

void CollectionTransition::OnFadeOut(float s) {
  for (auto& e : elements) FadeGraphicAlpha(e.source.get(), 0.f, s);
}

}  // namespace VarnelFPSRuntime::UIModules::UIElements::Animation
