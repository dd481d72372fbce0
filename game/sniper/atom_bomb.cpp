/*
 * Turns each collision with an object into a hit message carrying damage, point and attacker, and
 * sends it to that object through HitRegistry.
 */
#include "game/sniper/atom_bomb.h"

#include "engine/physics/collider.h"
#include "engine/physics/physics_types.h"
#include "engine/scene/game_object.h"

namespace outpost {

void AtomBomb::OnCollisionEnter(const engine::Collision& c) {
  engine::GameObject* struck = c.collider ? c.collider->gameObject() : c.gameObject;
  if (!struck) return;
  ++strikes_;
  hit.value = kAtomBombDamage;
  // Without contact points, the bomb's own position is used.
  hit.point = c.contacts.empty() ? transform()->position() : c.contacts.front().point;
  hit.attacker = gameObject();
  HitRegistry::Game().Send(struck, kOnHitMessage, hit);
}

}  // namespace outpost
