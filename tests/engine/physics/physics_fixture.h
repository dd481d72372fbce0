/*
 * Builds small physics scenes and records what happens in them. Tests derive from PhysicsTest,
 * whose world `w` is passed to the free builder functions; these return raw pointers so a test can
 * adjust the object further. A Recorder added to an object turns engine callbacks into counters
 * and last-seen values that the test reads after stepping or moving things.
 */
#pragma once
// Small scene builders shared by the physics tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/mathx.h"
#include "engine/physics/physics.h"
#include "engine/scene/world.h"
#include "tests/support/stepping.h"

namespace physics_test {

using namespace engine;

// `pos` is the box's centre and `size` its full edge lengths, so a box of height 1 at y = -0.5 has
// its top at y = 0.
inline GameObject* Box(World& w, Vec3 pos, Vec3 size, Quat rot = QuatIdentity(), int layer = 0,
                       const char* name = "box") {
  GameObject* g = w.CreateGameObject(name);
  g->SetLayer(layer);
  g->transform()->SetPositionAndRotation(pos, rot);
  g->AddComponent<BoxCollider>(size);
  return g;
}

inline GameObject* DynamicBox(World& w, Vec3 pos, Vec3 size, float mass = 1.f, const char* name = "crate") {
  GameObject* g = Box(w, pos, size, QuatIdentity(), 0, name);
  g->AddComponent<Rigidbody>()->SetMass(mass);
  return g;
}

inline GameObject* DynamicSphere(World& w, Vec3 pos, float radius, const char* name = "ball") {
  GameObject* g = w.CreateGameObject(name);
  g->transform()->SetPosition(pos);
  g->AddComponent<SphereCollider>(radius);
  g->AddComponent<Rigidbody>();
  return g;
}

// A 40 x 40 m floor whose top is at y = 0.
inline GameObject* Floor(World& w) { return Box(w, {0, -0.5f, 0}, {40, 1, 40}, QuatIdentity(), 0, "floor"); }

inline void Simulate(World& w, float seconds, float frame = 0.02f) { testing_support::TickFor(w, seconds, frame); }

// Counts physics messages and remembers the last "other" seen.
struct Recorder : Component {
  int collisionEnter = 0, collisionStay = 0, collisionExit = 0;
  int triggerEnter = 0, triggerStay = 0, triggerExit = 0;
  int controllerHits = 0;
  // Shared by the collision and trigger callbacks, so the latest of either kind wins. Exit
  // callbacks set it too, so a non-null value does not mean contact still exists; controller hits
  // leave it alone.
  Collider* lastOther = nullptr;
  Collision lastCollision;
  ControllerColliderHit lastHit;
  // Only enter stores the whole Collision; stay and exit leave `lastCollision` as it was.
  void OnCollisionEnter(const Collision& c) override { ++collisionEnter; lastOther = c.collider; lastCollision = c; }
  void OnCollisionStay(const Collision& c) override { ++collisionStay; lastOther = c.collider; }
  void OnCollisionExit(const Collision& c) override { ++collisionExit; lastOther = c.collider; }
  void OnTriggerEnter(Collider* o) override { ++triggerEnter; lastOther = o; }
  void OnTriggerStay(Collider* o) override { ++triggerStay; lastOther = o; }
  void OnTriggerExit(Collider* o) override { ++triggerExit; lastOther = o; }
  void OnControllerColliderHit(const ControllerColliderHit& h) override { ++controllerHits; lastHit = h; }
};

// Every physics test gets a fresh world and the default global settings back.
class PhysicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // These settings are static and outlive each test's world, so a change made by one test would
    // carry into the next. A fixture overriding SetUp must call this one first.
    Physics::SetGravity({0, -9.81f, 0});
    Physics::SetQueriesHitTriggers(false);
    for (int a = 0; a < 32; ++a)
      for (int b = 0; b < 32; ++b) Physics::IgnoreLayerCollision(a, b, false);
  }
  void TearDown() override { log::SetConsoleEnabled(true); }
  World w;
};

}  // namespace physics_test
