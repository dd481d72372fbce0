#pragma once
// What behaviours, the animation bridge and the statistics panel may ask of an enemy's
// controller, without knowing how it moves.
#include <memory>
#include <string>
#include <vector>

#include "engine/base/types.h"

namespace VarnelFPSRuntime::AIModules {

namespace Behaviour {
class AIBehaviour;
}

class IBehaviourCollections {
 public:
  virtual ~IBehaviourCollections() = default;
  virtual std::vector<std::string> GetBehaviourNames() const = 0;
  virtual std::vector<std::shared_ptr<Behaviour::AIBehaviour>> GetBehaviours() const = 0;
};

class IControllerVelocity {
 public:
  virtual ~IControllerVelocity() = default;
  virtual engine::Vec3 GetVelocity() const = 0;
};

class IControllerOrientation {
 public:
  virtual ~IControllerOrientation() = default;
  // Whether the body turns along its path by itself.
  virtual void UpdateOrientation(bool value) = 0;
};

class IControllerDestination {
 public:
  virtual ~IControllerDestination() = default;
  virtual void SetDestination(engine::Vec3 position) = 0;
  virtual bool IsReachDestination() const = 0;
};

class IControllerMovement {
 public:
  virtual ~IControllerMovement() = default;
  // False holds the body where it is without forgetting where it was going.
  virtual void IsMoving(bool value) = 0;
};

}  // namespace VarnelFPSRuntime::AIModules
