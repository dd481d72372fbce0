/*
 * Applies a blast to what lies within a sphere and runs the one-off explosion object around it.
 * DeliverBlast collects characters and loose bodies, then sends damage through the hit registry
 * and pushes the bodies. Explosion::Start calls it once, shakes a nearby camera and leaves the
 * object to its effects or destroys it.
 */
#include "game/sniper/explosion.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "game/gear/explosion_fx.h"
#include "game/sniper/cam_shake_handler.h"
#include "game/sniper/hit_boxes_container.h"
#include "game/sniper/hit_registry.h"

namespace outpost {

namespace {
bool Positive(float v) { return std::isfinite(v) && v > 0; }
}  // namespace

BlastResult DeliverBlast(engine::Vec3 centre, float radius, float damage, float push, engine::GameObject* attacker) {
  BlastResult out;
  // One sum tests all three coordinates, since any NaN or infinity among them leaves it
  // non-finite.
  if (!Positive(radius) || !std::isfinite(centre.x + centre.y + centre.z)) return out;
  RegisterBlastReceivers();
  // Gathered first, delivered after: a death may move or remove what the query found.
  std::vector<engine::Ref<HitBoxesContainer>> characters;
  // Held by reference, so an entry whose object is removed during delivery reads as null and is
  // passed over.
  std::vector<engine::Ref<engine::Rigidbody>> bodies;
  for (engine::Collider* c : engine::Physics::OverlapSphere(centre, radius, engine::kAllLayers,
                                                            engine::QueryTriggerInteraction::Ignore)) {
    if (!c) continue;
    if (auto* who = c->GetComponentInParent<HitBoxesContainer>()) {
      // Every body part of a character is in the sphere; the character is hurt once.
      if (std::none_of(characters.begin(), characters.end(), [&](const auto& r) { return r.get() == who; }))
        characters.emplace_back(who);
      // Rigid bodies belonging to a character are thus left out of the push.
      continue;
    }
    // Several colliders can share one body, which must be pushed only once; kinematic bodies do
    // not respond to forces.
    engine::Rigidbody* body = c->attachedRigidbody();
    if (body && !body->isKinematic() &&
        std::none_of(bodies.begin(), bodies.end(), [&](const auto& r) { return r.get() == body; }))
      bodies.emplace_back(body);
  }
  if (Positive(damage)) {
    const HitMessage m{damage, centre, engine::Vec3(0, 1, 0), engine::Ref<engine::GameObject>(attacker)};
    // Adds 1 for a character only if Send returns more than 0.
    for (auto& r : characters)
      if (HitBoxesContainer* who = r.get()) out.characters += HitRegistry::Game().Send(who->gameObject(), kBlastMessage, m) > 0;
  }
  if (Positive(push))
    for (auto& r : bodies)
      if (engine::Rigidbody* b = r.get()) {
        b->AddExplosionForce(push, centre, radius, 0.4f, engine::ForceMode::Impulse);
        ++out.bodies;
      }
  return out;
}

void Explosion::Start() {
  if (detonated_) return;
  detonated_ = true;
  const engine::Vec3 centre = transform()->position();
  result_ = DeliverBlast(centre, radius, damage, push, attacker.get());
  if (CamShakeHandler* shake = CamShakeHandler::ins())
    if (engine::Camera* cam = engine::Camera::main(); cam && Positive(shakeRange)) {
      const float d = glm::length(cam->transform()->position() - centre);
      // Fades linearly to nothing at the range: with the defaults, a camera 10 m away gets 0.06 *
      // (1 - 10 / 25) = 0.036 m.
      if (std::isfinite(d) && d < shakeRange) shake->Start_Shaking(shakeTime, shakeMagnitude * (1.f - d / shakeRange));
    }
  // The look removes the object once the smoke has gone; the template may bring its own.
  if (GetComponent<BlastEffects>()) {
  } else if (showEffects) {
    gameObject()->AddComponent<BlastEffects>();
  } else {
    // With no effects to remove the object later, it has to go here.
    engine::Destroy(gameObject());
  }
}

}  // namespace outpost
