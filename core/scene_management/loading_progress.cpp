/*
 * Shows a loader's progress on screen by copying it, every Update, into a text, a slider or an
 * image's fill. A missing loader or widget skips that frame. Only the text goes through Format;
 * the slider and image get the raw 0..1 value.
 */
#include "core/scene_management/loading_progress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/scene_management/scene_loader.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

namespace VarnelFPSRuntime::UIModules::UIElements {

std::string ValueLoadingProgress::Format(float progress01, const std::string& format) {
  int decimals = 0;
  // A format without a leading F, or a bare "F", gives no decimals; "F9" is held to 6.
  if (format.size() > 1 && (format[0] == 'F' || format[0] == 'f')) {
    const int n = std::atoi(format.c_str() + 1);
    decimals = std::clamp(n, 0, 6);
  }
  // NaN and infinity show as 0; 0.456 with "F1" gives "45.6".
  const float v = std::isfinite(progress01) ? std::clamp(progress01, 0.f, 1.f) * 100.f : 0.f;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(v));
  return buf;
}

void ValueLoadingProgress::Update() {
  auto* l = sceneLoader.get();
  auto* t = text.get();
  if (l && t) t->SetText(Format(l->GetLoadingProgress(), format));
}

void SliderLoadingProgress::Update() {
  auto* l = sceneLoader.get();
  auto* s = slider.get();
  if (l && s) s->SetValueWithoutNotify(l->GetLoadingProgress());
}

void CircleLoadingProgress::Update() {
  auto* l = sceneLoader.get();
  auto* i = image.get();
  if (l && i) i->SetFillAmount(l->GetLoadingProgress());
}

}  // namespace VarnelFPSRuntime::UIModules::UIElements
