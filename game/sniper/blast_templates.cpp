/*
 * Builds rockets, bomblets, the atom bomb and blasts out of primitives and components, and
 * registers each builder under a name. A projectile refers to its explosion or bomblets by such a
 * name, so the pieces meet through the prefab table and not through pointers.
 * RegisterBlastTemplates has to run before Launch, which returns null for a name the table lacks.
 * Blast damage and shake are carried out by the Explosion component on the object that Blast
 * makes.
 */
#include "game/sniper/blast_templates.h"

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "game/gear/explosion_fx.h"
#include "game/sniper/atom_bomb.h"
#include "game/sniper/explosion.h"
#include "game/sniper/explosion_barrel.h"
#include "game/sniper/projectile.h"

namespace outpost {

namespace {

using engine::Color;
using engine::Vec3;

// Adding BlastEffects here sets its size and also tells Explosion::Start that the look is present,
// so it neither adds a second one nor destroys the object.
engine::GameObject* Blast(const char* name, float radius, float damage, float size) {
  engine::GameObject* g = engine::CreateGameObject(name);
  auto* e = g->AddComponent<Explosion>();
  e->radius = radius;
  e->damage = damage;
  // Scales the component's default: 0.06 m at size 1.4 gives a tremble of 0.084 m at the centre.
  e->shakeMagnitude *= size;
  g->AddComponent<BlastEffects>()->size = size;
  return g;
}

// A body, a rigid body without gravity and the flight.
Projectile* Rocket(const char* name, const Color& paint, float length) {
  // The nose material is made once and shared by all rockets, while the body material is made anew
  // on each call because its colour and name vary.
  static const auto dark = engine::Material::Create(Color(0.18f, 0.18f, 0.17f), "rocket-nose");
  const auto body = engine::Material::Create(paint, std::string(name) + "-body");
  engine::GameObject* g = engine::CreateGameObject(name);
  engine::GameObject* tube = engine::CreatePrimitive(engine::PrimitiveType::Cylinder, body, "Tube", g->transform());
  tube->transform()->SetLocalEulerAngles({90, 0, 0});
  tube->transform()->SetLocalScale({0.12f, length * 0.5f, 0.12f});
  engine::GameObject* nose = engine::CreatePrimitive(engine::PrimitiveType::Sphere, dark, "Nose", g->transform());
  // Half the length forward of the origin: a 0.6 m rocket has its nose centred at z = 0.3.
  nose->transform()->SetLocalPosition({0, 0, length * 0.5f});
  nose->transform()->SetLocalScale({0.12f, 0.12f, 0.2f});
  auto* col = g->AddComponent<engine::CapsuleCollider>(0.07f, length);
  // Direction 2 is the z axis, the one the tube is turned onto and the nose sits on.
  col->SetDirection(2);
  auto* rb = g->AddComponent<engine::Rigidbody>();
  rb->SetMass(1.f);
  rb->SetUseGravity(false);
  // Continuous detection keeps a thin, fast body from passing through a collider between two
  // physics steps.
  rb->SetCollisionDetectionMode(engine::CollisionDetectionMode::Continuous);
  return g->AddComponent<Projectile>();
}

// Its explosion is the puff, which has zero damage, so the blast itself hurts no character.
engine::GameObject* BuildRocket() {
  Projectile* p = Rocket(kRocketPrefab, Color(0.30f, 0.36f, 0.20f), 0.6f);
  p->explosion = kRocketPuffPrefab;
  return p->gameObject();
}

engine::GameObject* BuildSeeker() {
  Projectile* p = Rocket(kSeekerRocketPrefab, Color(0.55f, 0.55f, 0.58f), 0.6f);
  p->projectileType = Projectile::ProjectileType::Seeker;
  p->damageType = Projectile::DamageType::Explosion;
  p->explosion = kRocketBlastPrefab;
  // Flown at a steady speed so the turns show.
  p->initialForce = 0;
  // With no launch force, the motion comes from this speed.
  p->speed = 14;
  p->seekRate = 2.5f;
  p->targetListUpdateRate = 0.5f;
  return p->gameObject();
}

// The burst itself is a harmless puff; the harm comes from the bomblets, whose own blast does 40
// damage within 2.5 m.
engine::GameObject* BuildCluster() {
  Projectile* p = Rocket(kClusterRocketPrefab, Color(0.62f, 0.45f, 0.12f), 0.7f);
  p->projectileType = Projectile::ProjectileType::ClusterBomb;
  p->damageType = Projectile::DamageType::Explosion;
  p->explosion = kRocketPuffPrefab;
  p->clusterBomb = kBombletPrefab;
  p->lifetime = 1.2f;  // bursts in the air, some twenty metres out
  return p->gameObject();
}

// Made without Rocket(), so gravity is not switched off here as it is for the rockets.
engine::GameObject* BuildBomblet() {
  static const auto olive = engine::Material::Create(Color(0.26f, 0.30f, 0.17f), "bomblet");
  engine::GameObject* g = engine::CreatePrimitive(engine::PrimitiveType::Sphere, olive, kBombletPrefab);
  g->transform()->SetLocalScale(Vec3(0.14f));
  g->AddComponent<engine::SphereCollider>(0.5f);
  auto* rb = g->AddComponent<engine::Rigidbody>();
  rb->SetMass(0.3f);
  rb->SetCollisionDetectionMode(engine::CollisionDetectionMode::Continuous);
  auto* p = g->AddComponent<Projectile>();
  p->damageType = Projectile::DamageType::Explosion;
  p->explosion = kBombletBlastPrefab;
  p->initialForce = 90;
  p->spread = 25;
  p->lifetime = 5;
  return g;
}

engine::GameObject* BuildAtomBomb() {
  static const auto steel = engine::Material::Create(Color(0.22f, 0.24f, 0.26f), "atom-bomb");
  engine::GameObject* g = engine::CreatePrimitive(engine::PrimitiveType::Capsule, steel, kAtomBombPrefab);
  g->transform()->SetLocalScale({0.35f, 0.45f, 0.35f});
  g->AddComponent<engine::CapsuleCollider>(0.5f, 2.f);
  auto* rb = g->AddComponent<engine::Rigidbody>();
  rb->SetMass(40.f);
  g->AddComponent<AtomBomb>();
  return g;
}

}  // namespace

void RegisterBlastTemplates() {
  engine::World::RegisterPrefab(kBarrelBlastPrefab, [] { return Blast(kBarrelBlastPrefab, 4.5f, 100.f, 1.4f); });
  engine::World::RegisterPrefab(kRocketBlastPrefab, [] { return Blast(kRocketBlastPrefab, 3.5f, 100.f, 1.f); });
  // Zero damage skips the characters in DeliverBlast, but the default push on loose bodies and a
  // 0.042 m camera shake remain.
  engine::World::RegisterPrefab(kRocketPuffPrefab, [] { return Blast(kRocketPuffPrefab, 2.f, 0.f, 0.7f); });
  engine::World::RegisterPrefab(kBombletBlastPrefab, [] { return Blast(kBombletBlastPrefab, 2.5f, 40.f, 0.6f); });
  engine::World::RegisterPrefab(kRocketPrefab, BuildRocket);
  engine::World::RegisterPrefab(kSeekerRocketPrefab, BuildSeeker);
  engine::World::RegisterPrefab(kClusterRocketPrefab, BuildCluster);
  engine::World::RegisterPrefab(kBombletPrefab, BuildBomblet);
  engine::World::RegisterPrefab(kAtomBombPrefab, BuildAtomBomb);
}

// Returns null when there is no current world or the name is null or unregistered, so callers must
// check the result. The pose is passed by the address of the parameters, which are valid only
// during the call.
engine::GameObject* Launch(const char* prefab, engine::Vec3 at, engine::Quat rotation) {
  engine::World* w = engine::World::Current();
  if (!w || !prefab || !engine::World::PrefabExists(prefab)) return nullptr;
  return w->Instantiate(prefab, &at, &rotation);
}

}  // namespace outpost
