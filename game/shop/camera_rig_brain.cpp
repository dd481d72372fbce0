#include "game/shop/camera_rig_brain.h"

#include <cmath>

#include "engine/base/mathx.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "game/shop/camera_rig.h"

namespace outpost {

void CameraRigBrain::Cut() { Follow(true); }

void CameraRigBrain::LateUpdate() { Follow(false); }

void CameraRigBrain::Follow(bool cut) {
  CameraRig* rig = CameraRig::Live();
  if (!rig) {
    live_.reset();
    blending_ = false;
    return;
  }
  engine::Transform* cam = transform();
  if (rig != live_.get()) {
    // The first rig is taken as it is; a later one is blended to from where the
    // camera stands now (mid-blend included).
    const bool first = !live_;
    live_ = engine::Ref<CameraRig>(rig);
    blending_ = !first && !cut && blendTime > 0.f && std::isfinite(blendTime);
    blendT_ = 0;
    fromPos_ = cam->position();
    fromRot_ = cam->rotation();
  }
  if (cut) blending_ = false;
  const engine::Transform* target = rig->transform();
  if (!blending_) {
    cam->SetPositionAndRotation(target->position(), target->rotation());
    return;
  }
  const float dt = engine::Time::deltaTime();
  if (std::isfinite(dt) && dt > 0.f) blendT_ += dt / blendTime;
  const float t = engine::math::Clamp01(blendT_);
  const float k = t * t * (3.f - 2.f * t);  // eased in and out
  cam->SetPositionAndRotation(engine::math::Lerp(fromPos_, target->position(), k),
                              engine::math::Slerp(fromRot_, target->rotation(), k));
  if (t >= 1.f) blending_ = false;
}

}  // namespace outpost
