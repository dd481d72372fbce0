#pragma once
// A small shooting range: a camera, a gun with a muzzle below and ahead of the eye, and
// a target box on the enemy layer carrying a health and a metal surface with a mark.
#include <gtest/gtest.h>

#include "core/pool/pool.h"
#include "engine/base/log.h"
#include "engine/base/mathx.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "health/health.h"
#include "tests/support/stepping.h"
#include "weapons/decals/decal.h"
#include "weapons/decals/decal_object.h"
#include "weapons/projectiles/physics_collision_matrix.h"

namespace weapons_fx_test {

using namespace engine;
using namespace VarnelFPSRuntime::WeaponModules;
using VarnelFPSRuntime::PoolObjectStorage;
using VarnelFPSRuntime::SystemModules::PoolManager;
using VarnelFPSRuntime::SystemModules::PoolObject;
using VarnelFPSRuntime::SystemModules::HealthModules::ObjectHealth;

inline constexpr int kEnemyLayer = 10;
inline constexpr int kShellLayer = 12;

inline PhysicMaterial Metal() {
  PhysicMaterial m;
  m.dynamicFriction = 0.25f;
  m.staticFriction = 0.3f;
  return m;
}

class RangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w.MakeCurrent();
    log::SetConsoleEnabled(false);
    Physics::SetGravity({0, -9.81f, 0});
    Physics::SetQueriesHitTriggers(false);
    for (int a = 0; a < 32; ++a)
      for (int b = 0; b < 32; ++b) Physics::IgnoreLayerCollision(a, b, false);
    Layers::SetName(kEnemyLayer, "Enemy");
    Layers::SetName(kShellLayer, "Physics Shell");
    PhysicsCollisionMatrix::Rebuild();
    pool = PoolManager::GetRuntimeInstance();
    Decal::SetPoolManager(pool);

    GameObject* cam = w.CreateGameObject("camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<Camera>();

    GameObject* mark = w.CreateGameObject("hole");
    mark->SetActive(false);  // templates sit inactive
    decalTemplate = mark->AddComponent<DecalObject>();
    mapping = std::make_shared<DecalMapping>();
    mapping->SetMaterialDecals(Metal(), PoolObjectStorage{{Ref<PoolObject>(decalTemplate)}});
  }
  void TearDown() override {
    Decal::SetPoolManager(nullptr);
    log::SetConsoleEnabled(true);
  }

  // A box whose near face is at z = nearZ, centred on the view axis.
  GameObject* Target(float nearZ, float health, Vec3 size = {2, 2, 0.5f}) {
    GameObject* g = w.CreateGameObject("target");
    g->SetLayer(kEnemyLayer);
    g->transform()->SetPosition({0, 0, nearZ + size.z * 0.5f});
    g->AddComponent<BoxCollider>(size)->SetMaterial(Metal());
    auto* h = g->AddComponent<ObjectHealth>();
    h->SetMaxHealth(std::max(health, 1.f));
    h->SetHealth(health);
    return g;
  }

  // The gun's muzzle sits 0.2 m under and 0.5 m ahead of the eye.
  template <class Gun>
  Gun* MakeGun() {
    GameObject* g = w.CreateGameObject("gun");
    GameObject* muzzle = w.CreateGameObject("muzzle", g->transform());
    muzzle->transform()->SetLocalPosition({0, -0.2f, 0.5f});
    Gun* gun = g->AddComponent<Gun>();
    gun->firePoint = Ref<Transform>(muzzle->transform());
    return gun;
  }

  void Simulate(float seconds, float frame = 0.02f) { testing_support::TickFor(w, seconds, frame); }

  int LiveDecals() const {
    auto* c = pool->GetPoolContainer(decalTemplate);
    if (!c) return 0;
    int n = 0;
    for (auto* d : w.FindObjectsOfType<DecalObject>())
      if (d != decalTemplate && !d->IsPooled()) ++n;
    return n;
  }

  World w;
  PoolManager* pool = nullptr;
  DecalObject* decalTemplate = nullptr;
  std::shared_ptr<DecalMapping> mapping;
};

}  // namespace weapons_fx_test
