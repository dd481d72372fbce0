#pragma once
// A small level for the combat behaviour tests: a 24 x 24 m floor (top at y = 0) with a
// wall 8 m wide, 2.5 m high and 1 m thick across the middle (x in [-4, 4], z in
// [-0.5, 0.5]) that blocks both walking and sight; enemies that walk it with a
// navigation agent and see with a fixed vision; and targets with a health.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ai/controller/ai_controller.h"
#include "ai/controller/nav_mesh_ai_controller.h"
#include "ai/vision/fixed_field_of_view.h"
#include "engine/base/log.h"
#include "engine/base/mathx.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_system.h"
#include "engine/physics/physics.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "health/health.h"
#include "health/hitbox/hitbox.h"
#include "tests/support/stepping.h"

namespace behaviours_test {

using namespace engine;
using VarnelFPSRuntime::AIModules::AIController;
using VarnelFPSRuntime::AIModules::NavMeshAIController;
using VarnelFPSRuntime::AIModules::Behaviour::AIBehaviour;
using VarnelFPSRuntime::AIModules::Behaviour::AIIdleBehaviour;
using VarnelFPSRuntime::AIModules::Vision::FixedFieldOfView;
using VarnelFPSRuntime::SystemModules::HealthModules::Hitbox;
using VarnelFPSRuntime::SystemModules::HealthModules::ObjectHealth;

inline constexpr float kHalfFloor = 12.f;
inline constexpr float kWallHalfX = 4.f, kWallHalfZ = 0.5f, kWallHeight = 2.5f;
inline constexpr float kDt = 0.02f;

inline NavMeshDataPtr LevelMesh() {
  static NavMeshDataPtr mesh = [] {
    NavGeometry g;
    g.AddBox({0, -0.5f, 0}, {2 * kHalfFloor, 1, 2 * kHalfFloor});
    g.AddBox({0, kWallHeight / 2, 0}, {2 * kWallHalfX, kWallHeight, 2 * kWallHalfZ});
    return NavMesh::Bake(g);
  }();
  return mesh;
}

inline float Flat(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Yaw of a rotation's forward, degrees.
inline float Yaw(const Transform* t) {
  const Vec3 f = t->forward();
  return math::Rad2Deg(std::atan2(f.x, f.z));
}

// A state that stands still and counts how often it was entered.
class Counting : public AIBehaviour {
 public:
  int enables = 0;
  void Update() override {}

 protected:
  void OnEnable() override { ++enables; }
};

// The parts of one enemy.
struct Enemy {
  GameObject* go = nullptr;
  NavMeshAIController* controller = nullptr;
  NavMeshAgent* agent = nullptr;
  FixedFieldOfView* vision = nullptr;
  Transform* muzzle = nullptr;
  Transform* body() const { return go->transform(); }
};

struct Level {
  World w;
  NavMeshSystem* nav = nullptr;

  Level() {
    w.MakeCurrent();
    log::SetConsoleEnabled(false);
    Physics::SetGravity({0, -9.81f, 0});
    Physics::SetQueriesHitTriggers(false);
    for (int a = 0; a < 32; ++a)
      for (int b = 0; b < 32; ++b) Physics::IgnoreLayerCollision(a, b, false);
    nav = w.GetOrAddSystem<NavMeshSystem>();
    nav->SetNavMesh(LevelMesh());
    GameObject* wall = w.CreateGameObject("wall");
    wall->transform()->SetPosition({0, kWallHeight / 2, 0});
    wall->AddComponent<BoxCollider>(Vec3(2 * kWallHalfX, kWallHeight, 2 * kWallHalfZ));
  }
  ~Level() { log::SetConsoleEnabled(true); }

  // A soldier standing at `at`: a capsule body with a health and, when `hitbox`, a
  // chest box that takes the hits and forwards them (plus 5) to that health.
  GameObject* Target(Vec3 at, float health = 1000, bool hitbox = false, const char* name = "player") {
    GameObject* go = w.CreateGameObject(name);
    go->transform()->SetPosition(at);
    auto* h = go->AddComponent<ObjectHealth>();
    h->SetMaxHealth(health);
    h->SetHealth(health);
    if (!hitbox) {
      go->AddComponent<CapsuleCollider>(0.4f, 1.8f)->SetCenter({0, 0.9f, 0});
      return go;
    }
    GameObject* chest = w.CreateGameObject("chest", go->transform());
    chest->transform()->SetLocalPosition({0, 1.2f, 0});
    chest->AddComponent<BoxCollider>(Vec3(0.6f, 0.8f, 0.4f));
    auto* box = chest->AddComponent<Hitbox>();
    box->targetHealth = Ref<VarnelFPSRuntime::SystemModules::HealthModules::HealthComponent>(h);
    box->protection = 0;
    box->multiplier = 5;
    return go;
  }

  // An enemy at `at` facing `yaw`, seeing `targets`, whose behaviours `setup` fills in
  // before the controller wakes. Its muzzle sits ahead of its capsule at chest height.
  Enemy MakeEnemy(Vec3 at, float yaw, std::vector<GameObject*> targets,
                  const std::function<void(Enemy&)>& setup, const char* name = "enemy") {
    Enemy e;
    e.go = w.CreateGameObject(name);
    e.go->SetActive(false);
    e.go->transform()->SetPositionAndRotation(at, math::Euler(0, yaw, 0));
    e.go->AddComponent<CapsuleCollider>(0.4f, 1.8f)->SetCenter({0, 0.9f, 0});
    GameObject* muzzle = w.CreateGameObject("muzzle", e.go->transform());
    muzzle->transform()->SetLocalPosition({0, 1.3f, 0.6f});
    e.muzzle = muzzle->transform();
    e.agent = e.go->AddComponent<NavMeshAgent>();
    e.vision = e.go->AddComponent<FixedFieldOfView>();
    e.vision->heightOffset = 1.5f;
    e.vision->searchRate = 0;  // every frame
    for (GameObject* t : targets) e.vision->targets.emplace_back(t->transform());
    e.controller = e.go->AddComponent<NavMeshAIController>();
    setup(e);
    e.go->SetActive(true);
    return e;
  }

  static void Set(AIController& c, std::vector<std::pair<std::string, std::shared_ptr<AIBehaviour>>> list,
                  const std::string& start) {
    c.behaviours.Clear();
    for (auto& [name, b] : list) c.behaviours.Add(name, b);
    c.startBehaviour = start;
  }

  void Frames(int n, float dt = kDt) { testing_support::TickFrames(w, n, dt); }
  void Seconds(float s, float dt = kDt) { testing_support::TickFor(w, s, dt); }
  // Frames until `done`, at most `seconds`; false when it never held.
  bool Until(const std::function<bool()>& done, float seconds, float dt = kDt) {
    const int limit = testing_support::FramesIn(seconds, dt);
    return testing_support::TickUntil(w, dt, limit, done) < limit || done();
  }
  // How far the nearest mesh point is from `p` on the ground.
  float OffMesh(Vec3 p) {
    NavMeshHit hit;
    if (!nav->SamplePosition(p, hit, 50.f)) return 1e9f;
    return Flat(hit.position, p);
  }
};

}  // namespace behaviours_test
