/*
 * Counts bullet hits on a drum and swaps the drum for a blast when one too many lands. Hits come
 * in through the collision callback, the "OnHit" receiver or TakeDamage, and all of them end in
 * BulletHit, which owns the count and decides when Explode runs. Explode hands the barrel's radius
 * and damage to the spawned blast, then hides the drum and schedules its removal. The builder at
 * the end makes a complete barrel from primitives.
 */
#include "game/sniper/explosion_barrel.h"

#include "engine/physics/collider.h"
#include "engine/physics/physics_types.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "game/sniper/explosion.h"
#include "game/sniper/hit_registry.h"

namespace outpost {

// The static flag matters because each Awake calls this: a second receiver in the registry would
// count every "OnHit" message twice.
void RegisterBarrelReceivers() {
  static bool done = false;
  if (done) return;
  done = true;
  HitRegistry::Game().RegisterFor<ExplosionBarrel>(kOnHitMessage,
                                                   [](ExplosionBarrel& b, const HitMessage&) { b.BulletHit(); });
}

void ExplosionBarrel::Awake() {
  RegisterBarrelReceivers();
  if (!Mesh) Mesh = engine::Ref<engine::Renderer>(GetComponent<engine::Renderer>());
}

void ExplosionBarrel::OnCollisionEnter(const engine::Collision& c) {
  if (c.gameObject && c.gameObject->CompareTag("bullet")) BulletHit();
}

bool ExplosionBarrel::BulletHit() {
  // Counted before the exploded check, so the total keeps rising during the second the spent
  // barrel lingers.
  ++counter;
  if (exploded) return false;
  if (!decal.empty() && engine::World::PrefabExists(decal)) {
    const engine::Vec3 at = transform()->position();
    const engine::Quat rot = transform()->rotation();
    world().Instantiate(decal, &at, &rot);
  }
  // The counter already includes this bullet: hits 1 to 5 return here, and hit 6 goes on to
  // Explode.
  if (counter <= kBulletsItTakes) return false;
  Explode();
  return true;
}

void ExplosionBarrel::Explode() {
  // Set before anything is spawned, so a hit that arrives because of the blast is turned away by
  // BulletHit.
  exploded = true;
  const engine::Vec3 centre = transform()->position();
  if (!Expolsion.empty() && engine::World::PrefabExists(Expolsion)) {
    const engine::Quat none = engine::QuatIdentity();
    if (engine::GameObject* blast = world().Instantiate(Expolsion, &centre, &none))
      if (auto* e = blast->GetComponent<Explosion>()) {
        e->radius = blastRadius;
        e->damage = blastDamage;
        e->attacker = gameObject();
      }
  }
  if (Mesh) Mesh->SetEnabled(false);
  for (engine::Renderer* r : GetComponentsInChildren<engine::Renderer>()) r->SetEnabled(false);
  // Gone from every shot and every path at once; the object itself a second later.
  for (engine::Collider* c : GetComponentsInChildren<engine::Collider>()) c->SetEnabled(false);
  gameObject()->SetLayer(0);  // the default layer: no longer a thing guns aim at
  engine::Destroy(gameObject(), 1.f);
}

ExplosionBarrel* BuildExplosionBarrel(engine::Vec3 ground) {
  static const auto red = engine::Material::Create(engine::Color(0.70f, 0.10f, 0.07f), "barrel-explosive");
  static const auto band = engine::Material::Create(engine::Color(0.92f, 0.74f, 0.10f), "barrel-hazard");
  // The cylinder primitive is 2 m tall and 1 m wide: a 1.2 m drum, as the map's others.
  engine::GameObject* g = engine::CreatePrimitive(engine::PrimitiveType::Cylinder, red, "ExplosiveBarrel");
  // The origin is the cylinder's middle, so it is raised by half of the 1.2 m height to rest on
  // the ground.
  g->transform()->SetPosition(ground + engine::Vec3(0, 0.6f, 0));
  g->transform()->SetLocalScale({0.6f, 0.6f, 0.6f});
  g->AddComponent<engine::CapsuleCollider>(0.5f, 2.f);
  // Local units shrink with the parent's 0.6 scale: 0.45 puts each band 0.27 m from the middle,
  // and 1.03 makes it slightly wider than the drum so it shows.
  for (float y : {0.45f, -0.45f}) {
    engine::GameObject* b = engine::CreatePrimitive(engine::PrimitiveType::Cylinder, band, "HazardBand", g->transform());
    b->transform()->SetLocalPosition({0, y, 0});
    b->transform()->SetLocalScale({1.03f, 0.07f, 1.03f});
  }
  return g->AddComponent<ExplosionBarrel>();
}

}  // namespace outpost
