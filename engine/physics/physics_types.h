#pragma once
// Plain value types of the physics module: materials, hits, contacts, modes. No Bullet
// here: the rest of the game includes this.
#include "engine/base/bounds.h"
#include "engine/base/ray.h"
#include <cstdint>
#include <vector>

#include "engine/base/types.h"

namespace engine {

class Collider;
class Rigidbody;
class CharacterController;
class GameObject;
class Transform;

enum class ForceMode : uint8_t { Force, Impulse, Acceleration, VelocityChange };

// UseGlobal follows Physics::queriesHitTriggers (false by default).
enum class QueryTriggerInteraction : uint8_t { UseGlobal, Ignore, Collide };

// When two colliders ask for different modes the later one in this list wins
// (Average < Minimum < Multiply < Maximum).
enum class PhysicMaterialCombine : uint8_t { Average = 0, Minimum = 1, Multiply = 2, Maximum = 3 };

struct PhysicMaterial {
  float dynamicFriction = 0.6f;
  float staticFriction = 0.6f;
  float bounciness = 0.f;  // 0..1
  PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
  PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;
};

// Combines two material values the way a contact between them does.
float CombineMaterialValue(float a, PhysicMaterialCombine modeA, float b, PhysicMaterialCombine modeB);



struct RaycastHit {
  Vec3 point{0.f};
  Vec3 normal{0.f};
  float distance = 0.f;
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;  // the collider's attached body, if any
  Transform* transform = nullptr;  // of the rigid body when there is one, else the collider's
  GameObject* gameObject = nullptr;  // of the collider
  int triangleIndex = -1;  // mesh and terrain hits; -1 otherwise
  Vec3 barycentricCoordinate{0.f};  // mesh hits only
};

struct ContactPoint {
  Vec3 point{0.f};
  Vec3 normal{0.f};   // points from the other collider towards this one
  float separation = 0.f;  // negative when penetrating
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

// What OnCollisionEnter/Stay/Exit receive. "Other" is the collider that was hit; it is
// null in an exit caused by destroying that collider.
struct Collision {
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;
  GameObject* gameObject = nullptr;
  Transform* transform = nullptr;
  Vec3 relativeVelocity{0.f};  // this body's velocity minus the other's
  Vec3 impulse{0.f};           // total impulse applied on this side during the step
  std::vector<ContactPoint> contacts;
  int contactCount() const { return static_cast<int>(contacts.size()); }
};

enum CollisionFlags : uint8_t {
  kCollisionNone = 0,
  kCollisionSides = 1,
  kCollisionAbove = 2,
  kCollisionBelow = 4,
};
inline CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
  return static_cast<CollisionFlags>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
inline CollisionFlags& operator|=(CollisionFlags& a, CollisionFlags b) { return a = a | b; }

struct ControllerColliderHit {
  CharacterController* controller = nullptr;
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;
  GameObject* gameObject = nullptr;
  Transform* transform = nullptr;
  Vec3 point{0.f};
  Vec3 normal{0.f};
  Vec3 moveDirection{0.f};
  float moveLength = 0.f;
};

enum class CollisionDetectionMode : uint8_t { Discrete, Continuous };
enum class RigidbodyInterpolation : uint8_t { None, Interpolate };

enum RigidbodyConstraints : uint32_t {
  kFreezeNone = 0,
  kFreezePositionX = 1u << 1,
  kFreezePositionY = 1u << 2,
  kFreezePositionZ = 1u << 3,
  kFreezeRotationX = 1u << 4,
  kFreezeRotationY = 1u << 5,
  kFreezeRotationZ = 1u << 6,
  kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
  kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
  kFreezeAll = kFreezePosition | kFreezeRotation,
};

}  // namespace engine
