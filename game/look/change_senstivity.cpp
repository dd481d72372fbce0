#include "game/look/change_senstivity.h"

#include <cmath>

#include "camera/player_camera/player_camera.h"
#include "engine/ui/slider.h"

namespace outpost {

void ChangeSenstivity::Start() {
  if (auto* s = slider.get()) OnValueChnage(s->value());
}

void ChangeSenstivity::OnEnable() {
  auto* s = slider.get();
  if (!s || subscribed_.get() == s) return;
  token_ = s->onValueChanged.Add([this](float v) { OnValueChnage(v); });
  subscribed_ = s;
}

void ChangeSenstivity::OnDisable() {
  if (auto* s = subscribed_.get()) s->onValueChanged.Remove(token_);
  subscribed_.reset();
  token_ = 0;
}

void ChangeSenstivity::OnValueChnage(float value) {
  // A broken value would turn the view by NaN from the next frame on.
  if (!std::isfinite(value)) return;
  if (auto* cam = playerCam.get()) cam->Senstivity_Speed = value;
}

}  // namespace outpost
