#pragma once
// The physics facade for game code: queries, layers, gravity, on the current world's
// physics (created on demand). Everything the physics module offers is reachable from
// this header.
#include <cstdint>
#include <vector>

#include "engine/base/types.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/joints.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/layers.h"

namespace engine {

namespace Physics {

// Distances above this (or infinite ones) are clamped to it: Bullet misses rays that
// are astronomically long.
inline constexpr float kMaxQueryDistance = 1e5f;
inline constexpr float kUnlimited = 1e30f;

Vec3 gravity();
void SetGravity(Vec3 g);  // non-finite refused
// Whether UseGlobal queries hit triggers (default false).
bool queriesHitTriggers();
void SetQueriesHitTriggers(bool hit);

void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
bool GetIgnoreLayerCollision(int layerA, int layerB);
void IgnoreCollision(Collider* a, Collider* b, bool ignore = true);
bool GetIgnoreCollision(Collider* a, Collider* b);

// Pushes moved transforms into the physics world now. Queries do this themselves for
// colliders that moved recently; call it after moving long-still colliders if you need
// a query in the same frame to see them.
void SyncTransforms();

bool Raycast(Vec3 origin, Vec3 direction, RaycastHit* hit = nullptr, float maxDistance = kUnlimited,
             uint32_t layerMask = kDefaultRaycastLayers,
             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
inline bool Raycast(const Ray& ray, RaycastHit* hit = nullptr, float maxDistance = kUnlimited,
                    uint32_t layerMask = kDefaultRaycastLayers,
                    QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) {
  return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, triggers);
}
// Every hit along the ray, nearest first.
std::vector<RaycastHit> RaycastAll(Vec3 origin, Vec3 direction, float maxDistance = kUnlimited,
                                   uint32_t layerMask = kDefaultRaycastLayers,
                                   QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
bool Linecast(Vec3 start, Vec3 end, RaycastHit* hit = nullptr, uint32_t layerMask = kDefaultRaycastLayers,
              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

// Sweeps a sphere; colliders it overlaps at the start are not reported.
bool SphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit* hit = nullptr,
                float maxDistance = kUnlimited, uint32_t layerMask = kDefaultRaycastLayers,
                QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
std::vector<RaycastHit> SphereCastAll(Vec3 origin, float radius, Vec3 direction, float maxDistance = kUnlimited,
                                      uint32_t layerMask = kDefaultRaycastLayers,
                                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
// point1/point2: centres of the capsule's end spheres.
bool CapsuleCast(Vec3 point1, Vec3 point2, float radius, Vec3 direction, RaycastHit* hit = nullptr,
                 float maxDistance = kUnlimited, uint32_t layerMask = kDefaultRaycastLayers,
                 QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

std::vector<Collider*> OverlapSphere(Vec3 position, float radius, uint32_t layerMask = kAllLayers,
                                     QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
bool CheckSphere(Vec3 position, float radius, uint32_t layerMask = kDefaultRaycastLayers,
                 QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
std::vector<Collider*> OverlapCapsule(Vec3 point1, Vec3 point2, float radius, uint32_t layerMask = kAllLayers,
                                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
bool CheckCapsule(Vec3 point1, Vec3 point2, float radius, uint32_t layerMask = kDefaultRaycastLayers,
                  QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

// Ray from a perspective camera through a viewport point ((0,0) bottom left, (1,1) top
// right). fovDeg is the vertical field of view; the ray starts at the camera.
Ray ViewportRay(Vec3 camPos, Quat camRot, float fovDeg, float aspect, Vec2 viewport01);
// Same through a pixel, (0,0) at the bottom left of a screenSize screen.
Ray ScreenPointRay(Vec3 camPos, Quat camRot, float fovDeg, Vec2 screenSize, Vec2 screenPoint);

}  // namespace Physics

}  // namespace engine
