#include "game/gear/item_view_motion.h"

#include <algorithm>
#include <cmath>

#include "engine/base/mathx.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace outpost {

void ItemViewMotion::Awake() {
  restPosition_ = transform()->localPosition();
  restRotation_ = transform()->localRotation();
  restKnown_ = true;
}

void ItemViewMotion::PlayPullAnimation() {
  // The inventory places the model before it draws it: that place is where it rests.
  if (raised_ >= 1.f && target_ >= 1.f) {
    restPosition_ = transform()->localPosition();
    restRotation_ = transform()->localRotation();
  }
  raised_ = 0.f;
  target_ = 1.f;
  duration_ = raiseTime;
  Apply();
}

void ItemViewMotion::PlayPushAnimation() {
  target_ = 0.f;
  duration_ = lowerTime;
}

void ItemViewMotion::Update() {
  if (raised_ == target_) return;
  const float dt = engine::Time::deltaTime();
  if (!std::isfinite(dt) || dt < 0.f) return;
  // No duration: straight to the end (a paused game keeps it where it is).
  const float step = duration_ > 0.f ? dt / duration_ : 1.f;
  if (duration_ > 0.f && dt == 0.f) return;
  raised_ = target_ > raised_ ? std::min(target_, raised_ + step) : std::max(target_, raised_ - step);
  Apply();
}

void ItemViewMotion::Apply() {
  if (!restKnown_) return;
  const float down = 1.f - raised_;
  // Eased so it settles into place rather than stopping dead.
  const float e = down * down * (3.f - 2.f * down);
  transform()->SetLocalPosition(restPosition_ + loweredOffset * e);
  transform()->SetLocalRotation(restRotation_ * engine::math::Euler(loweredPitch * e, 0, 0));
}

}  // namespace outpost
