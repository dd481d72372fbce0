#pragma once
// Small pieces the combat behaviours share: picking a target by rule, turning the body
// towards it, flat distances, and keeping points on the navigation mesh.
#include <string>

#include "ai/vision/field_of_view.h"
#include "engine/base/types.h"

namespace engine {
class Collider;
class Transform;
class World;
}  // namespace engine

namespace VarnelFPSRuntime::AIModules {
class AIController;
}

namespace VarnelFPSRuntime::AIModules::Behaviour {

// Reads the vision by rule into `target`. A rule outside the enumeration leaves
// `target` as it was; no vision leaves it empty.
void SelectTarget(Vision::FieldOfView* vision, Vision::TargetSelection selection, Vision::VisionTarget& target);

// Distance on the ground plane (x and z only).
float FlatDistance(engine::Vec3 a, engine::Vec3 b);

// Turns `body` about the vertical towards `point` by clamp01(deltaTime * rate) of the
// remaining turn. Nothing happens when the point is straight above or below, or the
// frame has no time (time scale 0).
void FaceTowards(engine::Transform* body, engine::Vec3 point, float deltaTime, float rate = 5.f);

// The collider a shooter aims at: the target's own, else the first one below it.
engine::Collider* FindTargetCollider(engine::Transform* target);

// The point of `world`'s navigation mesh nearest `point`; `point` itself when the world
// has no mesh or nothing of it lies within maxDistance.
engine::Vec3 NearestOnNavMesh(engine::World& world, engine::Vec3 point);

// True while the controller may act: alive, enabled and awake.
bool ControllerCanAct(const AIController* controller);

// A time the routines may wait: NaN, infinite and negative values wait nothing.
float SafeSeconds(float seconds);

}  // namespace VarnelFPSRuntime::AIModules::Behaviour
