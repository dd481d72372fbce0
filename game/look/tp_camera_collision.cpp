/*
 * Pulls a camera in along its resting offset when a sphere cast finds something in the way, and
 * blends it back when nothing is hit. Start records that offset, its length, its direction and the
 * parent, so it must run with the camera at its resting place. Step then reads those values each
 * frame and writes only the local position.
 */
#include "game/look/tp_camera_collision.h"

#include <algorithm>
#include <cmath>

#include "engine/base/mathx.h"
#include "engine/input/named_input.h"
#include "engine/physics/physics.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace outpost {

namespace math = engine::math;

TP_CameraCollision::TP_CameraCollision() : collisionLayers(engine::kDefaultRaycastLayers) {}

void TP_CameraCollision::Start() {
  defaultPos = transform()->localPosition();
  directionNormalized = math::SafeNormalize(defaultPos);
  parentTransform = transform()->parent();
  defaultDistance = math::Magnitude(defaultPos);
  if (lockPointer) {
    engine::Cursor::SetLockState(engine::CursorLockMode::Locked);
    engine::Cursor::SetVisible(false);
  }
}

void TP_CameraCollision::LateUpdate() { Step(engine::Time::deltaTime()); }

void TP_CameraCollision::Step(float dt) {
  engine::Transform* parent = parentTransform.get();
  if (!parent || !(defaultDistance > 1e-4f)) return;
  engine::Transform* from = referenceTransform ? referenceTransform.get() : parent;
  const engine::Vec3 origin = from->position();
  // Worked out from the resting offset, not the present position, so a camera already pulled in
  // still tests the way back out.
  const engine::Vec3 desired = parent->TransformPoint(defaultPos);
  const engine::Vec3 toward = desired - origin;
  engine::RaycastHit hit;
  if (math::SqrMagnitude(toward) > 1e-8f &&
      engine::Physics::SphereCast(origin, std::max(collisionOffset, 0.f), toward, &hit, defaultDistance,
                                  collisionLayers, engine::QueryTriggerInteraction::Ignore)) {
    // In front of the wall at once; a wall nearer than the offset keeps the camera at
    // the pose it looks out from rather than behind it.
    transform()->SetLocalPosition(directionNormalized * std::max(hit.distance - collisionOffset, 0.f));
    return;
  }
  // At speed 15 a 0.02 s frame closes 0.3 of the remaining gap; a 0.1 s frame gives 1.5, clamped
  // to 1 so it lands on the resting place.
  const float t = std::isfinite(dt) ? math::Clamp01(dt * cameraSpeed) : 0.f;
  transform()->SetLocalPosition(math::Lerp(transform()->localPosition(), defaultPos, t));
}

}  // namespace outpost
