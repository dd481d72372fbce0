/*
 * Fires one ray per MakeShoot: scatters the aim point, casts past the shooter's own colliders,
 * shows a tracer to the hit or to the end of the range, then applies damage, push and mark.
 * OnShotCallback follows hits and misses alike, OnFireHitCallback only hits. All guns of this
 * class share one shooter marker, which is told who fired when a shot hits a rigid body.
 */
#include "ai/behaviours/ai_ray_shooting_behaviour.h"

#include <cmath>

#include "ai/controller/ai_controller.h"
#include "core/pool/pool.h"
#include "engine/base/log.h"
#include "engine/base/mathx.h"
#include "engine/base/random.h"
#include "engine/physics/physics.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "health/health.h"
#include "weapons/decals/decal.h"
#include "weapons/decals/ray_trail.h"

namespace VarnelFPSRuntime::AIModules::Behaviour {

using engine::Vec3;
using SystemModules::HealthModules::IDamageable;

namespace {
engine::Ref<IShooterMarker> gMarker;
}  // namespace

// Null clears the marker without a warning; the warning is for a marker that was given but left
// the reference empty.
void AIRayShooingBehaviour::SetShooterMarker(IShooterMarker* marker) {
  gMarker = engine::Ref<IShooterMarker>(marker);
  if (marker && !gMarker)
    engine::log::Once(engine::LogLevel::Warning, "ai-shooter-marker",
                      "[AIRayShooingBehaviour] shooter marker is not a scene object; not registered");
}

IShooterMarker* AIRayShooingBehaviour::GetShooterMarker() { return gMarker.get(); }

void AIRayShooingBehaviour::MakeShoot() {
  engine::Transform* muzzle = firePoint.get();
  Vec3 aim;
  // Only a missing muzzle is logged. Having no aim point ends the shot silently.
  if (!muzzle || !TryGetAimPoint(aim)) {
    if (!muzzle) {
      const std::string who = Body() ? Body()->gameObject()->name() : std::string("?");
      engine::log::Once(engine::LogLevel::Warning, "ai-ray-no-muzzle-" + who,
                        "[AIRayShooingBehaviour] '" + who + "' has no fire point; shot skipped");
    }
    return;
  }
  const Vec3 from = muzzle->position();
  const Vec3 toAim = aim - from;
  const Vec3 centre = engine::math::SafeNormalize(toAim, muzzle->forward());
  // Scatter across the line of fire (not along world axes), so the spread is the same
  // whichever way the enemy faces.
  const float s = std::isfinite(spreadMultiplier) ? std::fabs(spreadMultiplier) : 0.f;
  if (s > 0.f) {
    // For a shot straight up or down the cross product is zero, so the world's right axis stands
    // in.
    const Vec3 right = engine::math::SafeNormalize(engine::math::Cross(engine::axis::Up, centre), engine::axis::Right);
    const Vec3 up = engine::math::Cross(centre, right);
    // The scatter is in metres at the aim point, so its angle shrinks with distance: 0.5 m is
    // about 2.9 degrees at 10 m and 0.6 degrees at 50 m.
    aim += right * engine::random::Range(-s, s) + up * engine::random::Range(-s, s);
  }
  const Vec3 direction = engine::math::SafeNormalize(aim - from, centre);
  // A range that is negative or not finite becomes 0: nothing is cast, and the shot ends at the
  // muzzle.
  const float range = std::isfinite(fireRange) && fireRange > 0.f ? fireRange : 0.f;

  engine::RaycastHit hit;
  const bool hitSomething = range > 0.f && CastShot(from, direction, hit);
  const Vec3 end = hitSomething ? hit.point : from + direction * range;
  ShowTracer(from, end, direction);
  if (hitSomething) ApplyHit(hit, direction);
  OnShotCallback.Invoke(from, end);
  if (hitSomething) OnFireHitCallback.Invoke(hit);
}

bool AIRayShooingBehaviour::CastShot(Vec3 origin, Vec3 direction, engine::RaycastHit& out) const {
  engine::Transform* self = Body();
  // Takes `fireRange` unchecked; MakeShoot calls this only when it is finite and above zero. All
  // hits are needed, since the nearest may belong to the shooter.
  const auto hits = engine::Physics::RaycastAll(origin, direction, fireRange, cullingLayer,
                                                engine::QueryTriggerInteraction::Ignore);
  for (const engine::RaycastHit& h : hits) {  // nearest first
    if (!h.collider) continue;
    // The muzzle sits inside the enemy's own body and rifle: those never stop its shots.
    if (self && h.collider->transform()->IsChildOf(self)) continue;
    out = h;
    return true;
  }
  return false;
}

void AIRayShooingBehaviour::ShowTracer(Vec3 from, Vec3 to, Vec3 direction) {
  WeaponModules::RayTrail* templ = lineRendererEffect.get();
  // The tracer is optional: without a template or a pool the shot still does its damage.
  if (!templ) return;
  SystemModules::PoolManager* pool = poolManager.get();
  if (!pool) {
    pool = SystemModules::PoolManager::GetRuntimeInstance();
    poolManager = engine::Ref<SystemModules::PoolManager>(pool);
  }
  if (!pool) return;
  auto* trail = pool->CreateOrPop<WeaponModules::RayTrail>(templ, from, engine::math::LookRotation(direction));
  if (!trail) return;
  if (!trail->gameObject()->activeSelf()) trail->gameObject()->SetActive(true);
  trail->Visualize(from, to);
}

void AIRayShooingBehaviour::ApplyHit(const engine::RaycastHit& hit, Vec3 direction) {
  engine::GameObject* node = hit.collider ? hit.collider->gameObject() : hit.gameObject;
  if (!node) return;
  if (bullet) {
    // A body part's hitbox forwards to its character; a plain collider under a
    // character reaches the character's own health.
    IDamageable* damageable = node->GetComponent<IDamageable>();
    if (!damageable) damageable = node->transform()->GetComponentInParent<IDamageable>();
    if (damageable) {
      // The target may show the player where the shot came from: the ray's start.
      auto* health = dynamic_cast<SystemModules::HealthModules::ObjectHealth*>(damageable);
      // A hitbox is damageable without being the health itself, so the health is then looked for
      // among the parents.
      if (!health) health = node->transform()->GetComponentInParent<SystemModules::HealthModules::ObjectHealth>();
      // Noted before the damage, so the source is already known when TakeDamage runs. A hit at (0,
      // 1, 20) after 20 m along (0, 0, 1) gives (0, 1, 0).
      if (health) health->NoteDamageSource(hit.point - direction * hit.distance);
      damageable->TakeDamage(bullet->GetDamage());
    }
  }
  if (auto* body = node->GetComponent<engine::Rigidbody>()) {
    // Without a bullet there is no damage and no mark, but `impulseAmplifier` alone still pushes
    // the body.
    const float impulse = (bullet ? bullet->GetImpactImpulse() : 0.f) + impulseAmplifier;
    const Vec3 push = direction * impulse;
    if (engine::math::IsFinite(push)) body->AddForce(push, engine::ForceMode::Impulse);
    if (IShooterMarker* marker = gMarker.get()) {
      // The object that carries the vision is reported first; the body's object is used only when
      // no vision is set.
      engine::GameObject* shooter = fieldOfView ? fieldOfView->gameObject() : (Body() ? Body()->gameObject() : nullptr);
      if (shooter) marker->MarkShooter(shooter);
    }
  }
  if (bullet) WeaponModules::Decal::Spawn(bullet->GetDecalMapping(), hit);
}

}  // namespace VarnelFPSRuntime::AIModules::Behaviour
