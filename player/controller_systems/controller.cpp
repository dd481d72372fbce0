/*
 * Probes the ground once per physics step and turns changes of the result into callbacks for
 * leaving and touching it. The stored hit also supplies the normal for the slope helpers.
 */
#include "player/controller_systems/controller.h"

#include "engine/base/mathx.h"
#include "engine/scene/transform.h"

namespace VarnelFPSRuntime::SystemModules::ControllerSystems {

namespace math = engine::math;
using engine::Vec3;

void Controller::PhysicsStep() {
  engine::RaycastHit hit;
  isGrounded = CalculateGrounded(GroundProbeOrigin(), hit);
  groundHitInfo = hit;
  if (previouslyGrounded && !isGrounded) OnBecomeAirCallback.Invoke();
  if (!previouslyGrounded && isGrounded) OnGroundedCallback.Invoke();
  // Updated after the callbacks, so a change is reported once and the next step compares against
  // this one.
  previouslyGrounded = isGrounded;
}

bool Controller::CalculateGrounded(Vec3 origin, engine::RaycastHit& hit) {
  hit = engine::RaycastHit{};
  const bool found = engine::Physics::SphereCast(origin, groundCheckRadius, -transform()->up(), &hit,
                                                 groundCheckRange, groundCullingLayer);
  // A missed probe must not leave the normal of some surface behind for OnSlope to measure.
  if (!found) hit = engine::RaycastHit{};
  return found;
}

Vec3 Controller::GroundProbeOrigin() const { return transform()->position(); }

Vec3 Controller::FlattenSlopes(Vec3 v) const { return math::ProjectOnPlane(v, groundHitInfo.normal); }

bool Controller::OnSlope() const {
  if (groundHitInfo.normal == Vec3(0)) return false;
  return math::Angle(groundHitInfo.normal, transform()->up()) > 1e-3f;
}

}  // namespace VarnelFPSRuntime::SystemModules::ControllerSystems
