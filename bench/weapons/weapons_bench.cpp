// What one shot costs through the whole game path, against the bare physics work it
// rests on:
//   ray shot     aim ray from the camera, physics ray, a mark from the pool, damage on
//                a health, hit events  vs  the same engine ray query alone;
//   bullet shot  pop a pooled bullet, aim, launch, step the world until it hits the
//                target, damage, mark, back to the pool  vs  a raw Bullet sphere given
//                the same impulse and stepped until it touches the same box, plus the
//                aim ray. An engine body stepped by the world sits in between.
// Each world is a target box on the view axis among 50 static crates off the lane.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/common/ratio_reporter.h"
#include "core/pool/pool.h"
#include "engine/base/log.h"
#include "engine/base/mathx.h"
#include "engine/base/random.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "health/health.h"
#include "weapons/decals/decal.h"
#include "weapons/decals/decal_object.h"
#include "weapons/projectiles/physics_collision_matrix.h"
#include "weapons/projectiles/physics_shooting.h"
#include "weapons/projectiles/ray_shooting.h"

using namespace engine;
using namespace VarnelFPSRuntime::WeaponModules;
using VarnelFPSRuntime::PoolObjectStorage;
using VarnelFPSRuntime::SystemModules::PoolContainer;
using VarnelFPSRuntime::SystemModules::PoolManager;
using VarnelFPSRuntime::SystemModules::PoolObject;
using VarnelFPSRuntime::SystemModules::HealthModules::ObjectHealth;

namespace {

constexpr int kEnemyLayer = 10;
constexpr int kShellLayer = 12;
constexpr float kHealth = 1000.f;
constexpr float kStep = 0.02f;
constexpr int kMaxSteps = 200;  // a bullet that never lands ends the run, not the machine
// The bullet: 5 cm, 1 kg, no gravity, 25 m/s plus the gun's 1.15 bonus; the target's
// near face 5 m ahead, 2 m deep so no step jumps through it.
constexpr float kBulletRadius = 0.05f;
constexpr float kBulletSpeed = 25.f;
constexpr float kGunBonus = 1.15f;
constexpr float kTargetNearZ = 5.f;
const Vec3 kTargetSize{2, 2, 2};
const Vec3 kMuzzle{0, -0.2f, 0.5f};

struct Crate {
  Vec3 position, size;
  float yaw;
};

// 50 crates around the range, none in the 3 m lane down the view axis.
std::vector<Crate> Clutter() {
  Random rng(4242);
  auto range = [&](float a, float b) { return a + (b - a) * rng.Value(); };
  std::vector<Crate> out;
  while (out.size() < 50) {
    const Vec3 size(range(0.5f, 2.5f), range(0.5f, 3.f), range(0.5f, 2.5f));
    const Vec3 p(range(-30, 30), size.y * 0.5f - 1.f, range(-10, 40));
    if (std::fabs(p.x) < 3.f + size.x) continue;
    out.push_back({p, size, range(0, 90)});
  }
  return out;
}

PhysicMaterial Metal() {
  PhysicMaterial m;
  m.dynamicFriction = 0.25f;
  m.staticFriction = 0.3f;
  return m;
}

struct RayGun : WeaponRayShootingSystem {
  using WeaponRayShootingSystem::MakeShoot;
};
struct BulletGun : WeaponPhysicsShootingSystem {
  using WeaponPhysicsShootingSystem::MakeShoot;
};

// The engine range: camera, pool, a metal mark, the target with a health, the crates
// and a gun whose muzzle sits under and ahead of the eye. Built per run and current
// while it lives (the pool and camera are found through the current world).
struct Range {
  std::unique_ptr<World> w = std::make_unique<World>();
  PoolManager* pool = nullptr;
  DecalObject* mark = nullptr;
  std::shared_ptr<DecalMapping> mapping = std::make_shared<DecalMapping>();
  GameObject* target = nullptr;
  ObjectHealth* health = nullptr;

  Range() {
    w->MakeCurrent();
    Physics::SetGravity({0, -9.81f, 0});
    Layers::SetName(kEnemyLayer, "Enemy");
    Layers::SetName(kShellLayer, WeaponPhysicsShootingSystem::kBulletLayerName);
    Physics::IgnoreLayerCollision(kShellLayer, kShellLayer, true);
    PhysicsCollisionMatrix::Rebuild();
    pool = PoolManager::GetRuntimeInstance();
    Decal::SetPoolManager(pool);

    GameObject* cam = w->CreateGameObject("camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<Camera>();

    GameObject* hole = w->CreateGameObject("hole");
    hole->SetActive(false);
    mark = hole->AddComponent<DecalObject>();
    mapping->SetMaterialDecals(Metal(), PoolObjectStorage{{Ref<PoolObject>(mark)}});

    target = w->CreateGameObject("target");
    target->SetLayer(kEnemyLayer);
    target->transform()->SetPosition({0, 0, kTargetNearZ + kTargetSize.z * 0.5f});
    target->AddComponent<BoxCollider>(kTargetSize)->SetMaterial(Metal());
    health = target->AddComponent<ObjectHealth>();
    health->SetMaxHealth(kHealth);
    health->SetHealth(kHealth);

    for (const Crate& c : Clutter()) {
      GameObject* g = w->CreateGameObject("crate");
      g->transform()->SetPositionAndRotation(c.position, math::Euler(0, c.yaw, 0));
      g->AddComponent<BoxCollider>(c.size);
    }
  }
  ~Range() { Decal::SetPoolManager(nullptr); }

  template <class Gun>
  Gun* MakeGun() {
    GameObject* g = w->CreateGameObject("gun");
    GameObject* muzzle = w->CreateGameObject("muzzle", g->transform());
    muzzle->transform()->SetLocalPosition(kMuzzle);
    Gun* gun = g->AddComponent<Gun>();
    gun->firePoint = Ref<Transform>(muzzle->transform());
    return gun;
  }

  // The mark the next shot will take from the pool (null before the first one exists).
  PoolObject* NextMark() const {
    PoolObject* next = nullptr;
    if (PoolContainer* c = pool->GetPoolContainer(mark)) c->TryPeek(next);
    return next;
  }

  void PushLiveMarks() {
    for (auto* d : w->FindObjectsOfType<DecalObject>())
      if (d != mark && !d->IsPooled()) d->Push();
  }

  // Copies of the mark in existence: stays 1 when every shot reuses the pooled one.
  double MarkCopies() const {
    int n = 0;
    for (auto* d : w->FindObjectsOfType<DecalObject>(true)) n += d != mark;
    return n;
  }

  void Settle() {
    for (int i = 0; i < 3; ++i) w->Tick(kStep);
  }
};

// ------------------------------------------------------------------ ray shot

void BM_RayShot_Chain(benchmark::State& state) {
  log::SetConsoleEnabled(false);
  Range r;
  auto* gun = r.MakeGun<RayGun>();
  auto item = std::make_shared<BulletItem>();
  item->damage = 10;
  item->decalMapping = r.mapping;
  gun->SetBulletItem(item);
  int64_t hits = 0, healthHits = 0;
  gun->OnFireHitCallback.Add([&](const RaycastHit&) { ++hits; });
  gun->OnHealthHitCallback.Add([&](GameObject*) { ++healthHits; });
  r.Settle();
  gun->MakeShoot();  // the pool makes its one mark here, outside the timing
  r.PushLiveMarks();
  hits = healthHits = 0;
  for (auto _ : state) {
    PoolObject* next = r.NextMark();
    gun->MakeShoot();
    // The mark goes back, as its timer would send it: the pool stays at one copy.
    if (next) next->Push();
    r.health->SetHealth(kHealth);
  }
  state.counters["hit%"] = 100.0 * static_cast<double>(hits) / static_cast<double>(state.iterations());
  state.counters["healthHit%"] = 100.0 * static_cast<double>(healthHits) / static_cast<double>(state.iterations());
  state.counters["marks"] = r.MarkCopies();
}
BENCHMARK(BM_RayShot_Chain);

void BM_RayShot_BareQuery(benchmark::State& state) {
  log::SetConsoleEnabled(false);
  Range r;
  auto* gun = r.MakeGun<RayGun>();
  r.Settle();
  const Ray ray = gun->CalculateShootRay();  // the very ray the chain traces
  const uint32_t mask = gun->GetCullingLayer();
  const float range = gun->GetFireRange();
  int64_t hits = 0;
  RaycastHit hit;
  for (auto _ : state) {
    hits += Physics::Raycast(ray.origin, ray.direction, &hit, range, mask, QueryTriggerInteraction::Ignore);
    benchmark::DoNotOptimize(hit);
  }
  state.counters["hit%"] = 100.0 * static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RayShot_BareQuery);

// ------------------------------------------------------------------ physics bullet

void BM_PhysicsBulletShot_Chain(benchmark::State& state) {
  log::SetConsoleEnabled(false);
  Range r;
  GameObject* b = r.w->CreateGameObject("bullet");
  b->SetActive(false);
  b->SetLayer(kShellLayer);
  b->AddComponent<SphereCollider>(kBulletRadius);
  auto* body = b->AddComponent<Rigidbody>();
  body->SetMass(1.f);
  body->SetUseGravity(false);
  auto* templ = b->AddComponent<PhysicsBullet>();
  templ->bulletSpeed = kBulletSpeed;
  auto item = std::make_shared<BulletItem>();
  item->damage = 10;
  item->decalMapping = r.mapping;
  templ->bulletItem = item;
  auto* gun = r.MakeGun<BulletGun>();
  gun->SetBullet(templ);
  gun->SetImpulseAmplifier(kGunBonus);
  PhysicsBullet* fired = nullptr;
  int64_t hits = 0;
  gun->OnFireBulletCallback.Add([&](PhysicsBullet* p) { fired = p; });
  gun->OnBulletHealthCollisionCallback.Add([&](GameObject*) { ++hits; });
  r.Settle();

  auto shoot = [&]() {
    fired = nullptr;
    gun->MakeShoot();
    int steps = 0;
    while (fired && !fired->IsPooled() && steps < kMaxSteps) {
      r.w->Tick(kStep);
      ++steps;
    }
    return steps;
  };
  shoot();  // the pool makes its bullet and mark here, outside the timing
  r.PushLiveMarks();
  hits = 0;
  int64_t steps = 0;
  for (auto _ : state) {
    PoolObject* next = r.NextMark();
    steps += shoot();
    if (next) next->Push();
    r.health->SetHealth(kHealth);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["steps/shot"] = static_cast<double>(steps) / n;
  state.counters["hit%"] = 100.0 * static_cast<double>(hits) / n;
  state.counters["marks"] = r.MarkCopies();
}
BENCHMARK(BM_PhysicsBulletShot_Chain)->Unit(benchmark::kMicrosecond);

// The same flight with a plain engine body stepped by the world: no pool, no gun, no
// damage or mark. Tells the world's own share from the game's.
struct ContactFlag : Component {
  bool touched = false;
  void OnCollisionEnter(const Collision&) override { touched = true; }
};

void BM_PhysicsBullet_EngineBody(benchmark::State& state) {
  log::SetConsoleEnabled(false);
  Range r;
  GameObject* b = r.w->CreateGameObject("ball");
  b->SetLayer(kShellLayer);
  b->AddComponent<SphereCollider>(kBulletRadius);
  auto* body = b->AddComponent<Rigidbody>();
  body->SetMass(1.f);
  body->SetUseGravity(false);
  auto* flag = b->AddComponent<ContactFlag>();
  Camera* cam = Camera::main();
  r.Settle();
  const Ray aim = cam->ViewportPointToRay({0.5f, 0.5f, 0});
  const Vec3 dir = math::SafeNormalize(Vec3(0, 0, kTargetNearZ) - kMuzzle, axis::Forward);
  int64_t steps = 0, hits = 0;
  RaycastHit hit;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Physics::Raycast(aim.origin, aim.direction, &hit, Physics::kMaxQueryDistance));
    body->SetPosition(kMuzzle);
    body->SetVelocity(Vec3(0));
    body->SetAngularVelocity(Vec3(0));
    body->AddForce(dir * (kBulletSpeed + kGunBonus), ForceMode::Impulse);
    flag->touched = false;
    int n = 0;
    while (!flag->touched && n < kMaxSteps) {
      r.w->Tick(kStep);
      ++n;
    }
    steps += n;
    hits += flag->touched;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["steps/shot"] = static_cast<double>(steps) / n;
  state.counters["hit%"] = 100.0 * static_cast<double>(hits) / n;
}
BENCHMARK(BM_PhysicsBullet_EngineBody)->Unit(benchmark::kMicrosecond);

// Raw Bullet: the same boxes as static objects, a sphere given the same impulse and
// stepped until its first contact with the target, then taken out and put back.
void BM_PhysicsBullet_BareBullet(benchmark::State& state) {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
  world.setGravity(btVector3(0, -9.81f, 0));
  world.setForceUpdateAllAabbs(false);
  std::vector<std::unique_ptr<btBoxShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> statics;
  auto addBox = [&](Vec3 p, Vec3 size, float yaw) {
    shapes.push_back(std::make_unique<btBoxShape>(btVector3(size.x, size.y, size.z) * 0.5f));
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(shapes.back().get());
    const Quat q = math::Euler(0, yaw, 0);
    o->setWorldTransform(btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z)));
    // Static and asleep, as the engine keeps colliders without a body.
    o->setCollisionFlags(o->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
    o->setActivationState(ISLAND_SLEEPING);
    world.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                             btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    statics.push_back(std::move(o));
    return statics.back().get();
  };
  btCollisionObject* target = addBox({0, 0, kTargetNearZ + kTargetSize.z * 0.5f}, kTargetSize, 0);
  for (const Crate& c : Clutter()) addBox(c.position, c.size, c.yaw);

  btSphereShape sphere(kBulletRadius);
  btVector3 inertia(0, 0, 0);
  sphere.calculateLocalInertia(1.f, inertia);
  const btTransform start(btQuaternion::getIdentity(), btVector3(kMuzzle.x, kMuzzle.y, kMuzzle.z));
  btRigidBody::btRigidBodyConstructionInfo ci(1.f, nullptr, &sphere, inertia);
  ci.m_startWorldTransform = start;
  btRigidBody ball(ci);
  world.addRigidBody(&ball);
  ball.setGravity(btVector3(0, 0, 0));

  auto touching = [&]() {
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
      const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      const bool pair = (m->getBody0() == &ball && m->getBody1() == target) ||
                        (m->getBody1() == &ball && m->getBody0() == target);
      if (pair && m->getNumContacts() > 0) return true;
    }
    return false;
  };
  const Vec3 d = math::SafeNormalize(Vec3(0, 0, kTargetNearZ) - kMuzzle, axis::Forward);
  const btVector3 impulse = btVector3(d.x, d.y, d.z) * (kBulletSpeed + kGunBonus);
  const btVector3 eye(0, 0, 0), far(0, 0, Physics::kMaxQueryDistance);
  int64_t steps = 0, hits = 0;
  for (auto _ : state) {
    btCollisionWorld::ClosestRayResultCallback aim(eye, far);
    world.rayTest(eye, far, aim);
    benchmark::DoNotOptimize(aim.m_hitPointWorld);
    ball.setWorldTransform(start);
    ball.setInterpolationWorldTransform(start);
    ball.setLinearVelocity(btVector3(0, 0, 0));
    ball.setAngularVelocity(btVector3(0, 0, 0));
    ball.clearForces();
    ball.activate(true);
    ball.applyCentralImpulse(impulse);
    int n = 0;
    bool hit = false;
    while (!hit && n < kMaxSteps) {
      world.stepSimulation(kStep, 0, kStep);
      ++n;
      hit = touching();
    }
    steps += n;
    hits += hit;
    // Out of the world and back, as a pooled bullet leaves and returns.
    world.removeRigidBody(&ball);
    world.addRigidBody(&ball);
    ball.setGravity(btVector3(0, 0, 0));
  }
  world.removeRigidBody(&ball);
  for (auto& o : statics) world.removeCollisionObject(o.get());
  const double n = static_cast<double>(state.iterations());
  state.counters["steps/shot"] = static_cast<double>(steps) / n;
  state.counters["hit%"] = 100.0 * static_cast<double>(hits) / n;
}
BENCHMARK(BM_PhysicsBullet_BareBullet)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunWithRatios(
      argc, argv,
      {{"ray shot: chain / bare ray query", "BM_RayShot_Chain", "BM_RayShot_BareQuery"},
       {"physics bullet: chain / bare Bullet", "BM_PhysicsBulletShot_Chain", "BM_PhysicsBullet_BareBullet"},
       {"physics bullet: chain / engine body", "BM_PhysicsBulletShot_Chain", "BM_PhysicsBullet_EngineBody"},
       {"physics bullet: engine body / bare Bullet", "BM_PhysicsBullet_EngineBody", "BM_PhysicsBullet_BareBullet"}});
}
