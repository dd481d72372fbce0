#pragma once
// A small level for the awareness tests: a floor (top at y = 0) with boxes standing on
// it that block both walking and sight, baked into a navigation mesh once per layout;
// enemies that walk it, see with a fixed vision, hear, and carry a health.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ai/awareness/ai_hearing.h"
#include "ai/awareness/ai_search_behaviour.h"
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
#include "tests/support/stepping.h"

namespace awareness_test {

using namespace engine;
using VarnelFPSRuntime::AIModules::AIController;
using VarnelFPSRuntime::AIModules::NavMeshAIController;
using VarnelFPSRuntime::AIModules::Awareness::AIHearing;
using VarnelFPSRuntime::AIModules::Awareness::AINoise;
using VarnelFPSRuntime::AIModules::Awareness::AlertReason;
using VarnelFPSRuntime::AIModules::Awareness::NoiseKind;
using VarnelFPSRuntime::AIModules::Behaviour::AIBehaviour;
using VarnelFPSRuntime::AIModules::Behaviour::AIIdleBehaviour;
using VarnelFPSRuntime::AIModules::Behaviour::AISearchBehaviour;
using VarnelFPSRuntime::AIModules::Vision::FixedFieldOfView;
using VarnelFPSRuntime::SystemModules::HealthModules::ObjectHealth;

inline constexpr float kDt = 0.02f;
inline constexpr float kEye = 1.6f;

struct Box {
  Vec3 center, size;
};

// Across the middle, 8 m wide and 2.5 m high: hides a standing man.
inline const Box kWall{{0, 1.25f, 0}, {8, 2.5f, 1}};
// Waist-high: hides a man only when he crouches.
inline const Box kCrate{{7, 0.6f, -6}, {1.4f, 1.2f, 1.4f}};

inline float Flat(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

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

struct Enemy {
  GameObject* go = nullptr;
  NavMeshAIController* controller = nullptr;
  NavMeshAgent* agent = nullptr;
  FixedFieldOfView* vision = nullptr;
  AIHearing* hearing = nullptr;
  ObjectHealth* health = nullptr;
  std::vector<AlertReason> alerts;
  Transform* body() const { return go->transform(); }
};

struct Field {
  World w;
  NavMeshSystem* nav = nullptr;
  std::vector<GameObject*> boxes;

  explicit Field(std::vector<Box> layout = {kWall}, float halfFloor = 14.f) {
    w.MakeCurrent();
    log::SetConsoleEnabled(false);
    Physics::SetGravity({0, -9.81f, 0});
    Physics::SetQueriesHitTriggers(false);
    nav = w.GetOrAddSystem<NavMeshSystem>();
    nav->SetNavMesh(Mesh(layout, halfFloor));
    for (const Box& b : layout) {
      GameObject* go = w.CreateGameObject("box");
      go->transform()->SetPosition(b.center);
      go->AddComponent<BoxCollider>(b.size);
      boxes.push_back(go);
    }
  }
  ~Field() { log::SetConsoleEnabled(true); }

  static NavMeshDataPtr Mesh(const std::vector<Box>& layout, float halfFloor) {
    static std::map<std::string, NavMeshDataPtr> baked;
    std::string key = std::to_string(halfFloor);
    for (const Box& b : layout)
      for (float v : {b.center.x, b.center.y, b.center.z, b.size.x, b.size.y, b.size.z}) key += "," + std::to_string(v);
    NavMeshDataPtr& mesh = baked[key];
    if (!mesh) {
      NavGeometry g;
      g.AddBox({0, -0.5f, 0}, {2 * halfFloor, 1, 2 * halfFloor});
      for (const Box& b : layout) g.AddBox(b.center, b.size);
      mesh = NavMesh::Bake(g);
    }
    return mesh;
  }

  // A soldier standing at `at` with a capsule body.
  GameObject* Player(Vec3 at) {
    GameObject* go = w.CreateGameObject("player");
    go->transform()->SetPosition(at);
    go->AddComponent<CapsuleCollider>(0.4f, 1.8f)->SetCenter({0, 0.9f, 0});
    return go;
  }

  // An enemy at `at` facing `yaw`, seeing `targets`, whose behaviours `setup` fills in
  // before the controller wakes. Every alert it raises is written down.
  Enemy MakeEnemy(Vec3 at, float yaw, std::vector<GameObject*> targets, const std::function<void(Enemy&)>& setup,
                  const char* name = "enemy") {
    Enemy e;
    e.go = w.CreateGameObject(name);
    e.go->SetActive(false);
    e.go->transform()->SetPositionAndRotation(at, math::Euler(0, yaw, 0));
    e.go->AddComponent<CapsuleCollider>(0.4f, 1.8f)->SetCenter({0, 0.9f, 0});
    e.agent = e.go->AddComponent<NavMeshAgent>();
    e.vision = e.go->AddComponent<FixedFieldOfView>();
    e.vision->heightOffset = kEye;
    e.vision->searchRate = 0;
    for (GameObject* t : targets) e.vision->targets.emplace_back(t->transform());
    e.health = e.go->AddComponent<ObjectHealth>();
    e.health->SetMaxHealth(100);
    e.health->SetHealth(100);
    e.controller = e.go->AddComponent<NavMeshAIController>();
    e.hearing = e.go->AddComponent<AIHearing>();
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
  bool Until(const std::function<bool()>& done, float seconds, float dt = kDt) {
    const int limit = testing_support::FramesIn(seconds, dt);
    return testing_support::TickUntil(w, dt, limit, done) < limit || done();
  }
  float OffMesh(Vec3 p) {
    NavMeshHit hit;
    if (!nav->SamplePosition(p, hit, 50.f)) return 1e9f;
    return math::Distance(hit.position, p);
  }
};

}  // namespace awareness_test
