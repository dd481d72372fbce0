/*
 * Turns the AI controller's velocity into the two animator values the soldier's blend tree reads.
 * LateUpdate splits the velocity into a ground speed, mapped onto the blend axis by BlendPosition,
 * and a sideways share between -1 and 1.
 */
#include "game/level/soldier_locomotion.h"

#include <algorithm>
#include <cmath>

#include "engine/base/mathx.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace outpost {

using VarnelFPSRuntime::AIModules::AIController;

void SoldierLocomotion::Awake() {
  animator = engine::Ref<engine::Animator>(GetComponentInChildren<engine::Animator>());
  controller = engine::Ref<AIController>(GetComponent<AIController>());
}

void SoldierLocomotion::LateUpdate() {
  const AIController* c = controller.get();
  if (!c) return;
  const engine::Vec3 v = c->GetVelocity();
  // Height is left out, so moving up or down does not read as walking faster.
  const float speed = std::sqrt(v.x * v.x + v.z * v.z);
  SetSpeedParameter(speed);
  // Sideways share of the movement, -1 left .. 1 right; nothing to say when standing.
  float strafe = 0.f;
  // Below 0.1 m/s the direction is mostly noise and the division unstable. Moving 1.4 m/s straight
  // to the right gives 1; the clamp covers a tilted body, where vertical velocity adds to the dot
  // product.
  if (speed > 0.1f) strafe = std::clamp(glm::dot(v, transform()->right()) / speed, -1.f, 1.f);
  WriteFloat(strafeParameter_, strafe);
}

void SoldierLocomotion::SetSpeedParameter(float metresPerSecond) {
  WriteFloat(speedParameter, BlendPosition(metresPerSecond));
}

// Linear in two pieces that meet at 1: 0.7 m/s gives 0.5, 2.5 m/s gives 1.5, and 3.6 m/s or more
// gives 2. Negative and non-finite speeds count as standing.
float SoldierLocomotion::BlendPosition(float v) {
  if (!std::isfinite(v) || v <= 0.f) return 0.f;
  if (v <= kWalkSpeed) return v / kWalkSpeed;
  return std::min(2.f, 1.f + (v - kWalkSpeed) / (kRunSpeed - kWalkSpeed));
}

}  // namespace outpost
