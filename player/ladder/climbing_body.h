#pragma once
// What a ladder needs of the player it carries, whichever controller family moves the
// player: where the capsule is, the movement input, whether it stands on ground, and
// the hand-over of the body (the controller stops moving it, the ladder moves it, the
// controller takes it back). Made for the object's controller by Find.
#include <memory>

#include "engine/base/types.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace VarnelFPSRuntime::SystemModules::ControllerModules {

class ClimbingBody {
 public:
  virtual ~ClimbingBody() = default;

  // False once the controller or its capsule is gone.
  virtual bool Alive() const = 0;
  // The player's root transform (its position is the feet).
  virtual engine::Transform* Root() const = 0;
  virtual float Radius() const = 0;
  // The capsule centre, world space.
  virtual engine::Vec3 Center() const = 0;
  // x strafe, y forward, as the controller reads them (keys, pad, touch joystick).
  virtual engine::Vec2 Input() const = 0;
  virtual bool Grounded() const = 0;

  // The controller stops moving the body; the body carries no gravity.
  virtual void TakeOver() = 0;
  // The controller moves the body again, from rest.
  virtual void GiveBack() = 0;
  // Moves the body at `velocity` (m/s) for this frame.
  virtual void Move(engine::Vec3 velocity) = 0;

  // The look while climbing: slower turning and a narrower pitch; Restore puts back
  // what Narrow found. Bodies whose camera the ladder cannot reach ignore both.
  virtual void NarrowCamera(engine::Vec2 /*sensitivity*/, engine::Vec2 /*pitchLimits*/) {}
  virtual void RestoreCamera() {}

  // The body of the controller on `go` (either family, character body or rigid body);
  // null when there is none.
  static std::unique_ptr<ClimbingBody> Find(engine::GameObject* go);
};

}  // namespace VarnelFPSRuntime::SystemModules::ControllerModules
