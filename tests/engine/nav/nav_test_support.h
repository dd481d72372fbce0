#pragma once
// Shared level and helpers for the navigation tests.
//
// The test level: a 20 x 20 m floor (top at y = 0), a wall 8 m wide, 2 m high and
// 1 m thick across the middle (x in [-4, 4], z in [-0.5, 0.5]), and a 1 m high
// platform with no ramp at (7, -7), whose top is an island no agent can reach.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/mathx.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_system.h"
#include "engine/scene/world.h"
#include "tests/support/log_capture.h"
#include "tests/support/stepping.h"
#include "tests/support/temp_folder.h"

namespace nav_test {

using engine::Vec3;

inline constexpr float kWallHalfX = 4.f, kWallHalfZ = 0.5f;
inline const Vec3 kPlatformCenter{7.f, 1.f, -7.f};

inline engine::NavGeometry LevelGeometry() {
  engine::NavGeometry g;
  g.AddBox({0, -0.5f, 0}, {20, 1, 20});
  g.AddBox({0, 1, 0}, {2 * kWallHalfX, 2, 2 * kWallHalfZ});
  g.AddBox({7, 0.5f, -7}, {4, 1, 4});
  return g;
}

// Baked once per process: every test that needs the level shares it.
inline engine::NavMeshDataPtr LevelMesh() {
  static engine::NavMeshDataPtr mesh = engine::NavMesh::Bake(LevelGeometry());
  return mesh;
}

inline float FlatDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// True when a body of `radius` at p would cut into the wall (less `slack`).
inline bool InsideWall(Vec3 p, float radius, float slack = 0.05f) {
  return std::abs(p.x) < kWallHalfX + radius - slack && std::abs(p.z) < kWallHalfZ + radius - slack;
}

// A world holding the level's mesh, current for the NavMesh:: queries.
struct LevelWorld {
  engine::World world;
  engine::NavMeshSystem* nav = nullptr;
  LevelWorld() {
    world.MakeCurrent();
    nav = world.GetOrAddSystem<engine::NavMeshSystem>();
    nav->SetNavMesh(LevelMesh());
  }
  engine::NavMeshAgent* Spawn(Vec3 at, const char* name = "agent") {
    engine::GameObject* go = world.CreateGameObject(name);
    go->transform()->SetPosition(at);
    return go->AddComponent<engine::NavMeshAgent>();
  }
  bool OnMesh(Vec3 p, float within = 0.25f) {
    engine::NavMeshHit hit;
    return nav->SamplePosition(p, hit, within) && FlatDistance(hit.position, p) < 0.05f;
  }
  // Ticks at 50 Hz until `done` holds or maxFrames pass; returns the frames run.
  int RunUntil(const std::function<bool()>& done, int maxFrames, const std::function<void(int)>& each = {}) {
    return testing_support::TickUntil(world, 0.02f, maxFrames, done, each);
  }
};

using LogCapture = testing_support::WarningCapture;
using testing_support::TempFolder;

}  // namespace nav_test
