#pragma once
// Locomotions that move a player's body in place of its controller, and the ladder's:
// onto the climbing line in front of the ladder's face, up and down it at a steady
// speed, and off over its top onto what it leads to (or, coming from the top, out
// over the top and down).
#include <cstdint>

#include "engine/base/types.h"
#include "engine/scene/object.h"

namespace engine {
class Collider;
}

namespace VarnelFPSRuntime::SystemModules::ControllerModules {

class ClimbingBody;
class InteractiveLadder;

class CustomLocomotion {
 public:
  virtual ~CustomLocomotion() = default;
  // The body the locomotion moves (owned by whoever owns the locomotion).
  virtual void Initialize(ClimbingBody* body) { controller = body; }
  virtual float CalculateSpeed() const = 0;
  // The direction to move in for this (smoothed) input, as long as the input is
  // strong (at most 1); zero for none.
  virtual engine::Vec3 CalculateDirection(engine::Vec2 smoothInput) = 0;
  virtual engine::Vec3 CalculateMoveVector(engine::Vec3 /*current*/, engine::Vec3 next) { return next; }
  virtual bool UseGravity() const { return false; }
  virtual bool CheckGround() const { return false; }

 protected:
  ClimbingBody* controller = nullptr;
};

class LadderClimbLocomotion : public CustomLocomotion {
 public:
  // Vertical: the stick climbs up and down only. Free: it also moves sideways along
  // the rungs, within the ladder's width.
  enum class ClimbDirection : int32_t { Vertical = 0, Free = 1 };
  // Mounting: coming from the top, out over it onto the line. Climbing: on the line.
  // Dismounting: from the top onto what the ladder leads to.
  enum class Phase : int32_t { None = 0, Mounting = 1, Climbing = 2, Dismounting = 3 };

  ClimbDirection climbDirection = ClimbDirection::Vertical;
  float speed = 1.25f;  // m/s along the ladder
  // How far behind the ladder's top (away from its face) a climber gets off.
  float offset = 0.25f;

  // A climber whose feet are within this of the ladder's top mounts from the top.
  static constexpr float kTopReach = 0.35f;
  // Getting off, the climber lets go within this distance of the target position.
  static constexpr float kLetGoReach = 0.5f;
  // Feet held this far above the top while crossing it, clear of its edge.
  static constexpr float kTopClearance = 0.08f;

  // Null for either drops the ladder.
  void SetLadder(InteractiveLadder* ladder, engine::Collider* collider);
  // Both the ladder and its collider still there.
  bool HasLadder() const;
  InteractiveLadder* GetLadder() const { return ladder_.get(); }
  engine::Collider* GetLadderCollider() const { return collider_.get(); }

  // Starts on the ladder from where the body is: from below onto its face, or (feet at
  // its top) out over the top.
  void Begin();
  void End() { phase_ = Phase::None; }
  Phase GetPhase() const { return phase_; }

  float CalculateSpeed() const override;
  engine::Vec3 CalculateDirection(engine::Vec2 smoothInput) override;
  // The body's velocity for this frame: the climb along the ladder for this input,
  // plus what keeps the body on the climbing line (or carries it over the top).
  engine::Vec3 ClimbVelocity(engine::Vec2 input);

  // The top centre of the ladder's collider moved `offset` back from its face (at
  // least far enough for the body to stand clear of the ladder once it lets go): where
  // a climber stands after getting off. The body's position without a ladder.
  engine::Vec3 GetTargetPosition() const;
  // Whether getting off the top has brought the body to the target.
  bool ReachedTarget() const;
  // Whether climbing down has taken the body below the ladder's foot.
  bool BelowFoot() const;
  // Whether the input heads down the ladder now.
  bool HeadingDown(engine::Vec2 input) const;

 private:
  struct Frame {
    engine::Vec3 center{0, 0, 0};  // the face's centre, world
    engine::Vec3 out{0, 0, 1};     // horizontal, from the ladder toward the climber
    engine::Vec3 side{1, 0, 0};    // horizontal, along the rungs
    engine::Vec3 line{0, 0, 0};    // a point of the climbing line (y unused)
    float halfWidth = 0;
    float top = 0, bottom = 0;
  };
  Frame Measure() const;
  engine::Vec3 Feet() const;
  // +1 when the body faces the ladder's face (forward climbs), −1 when it looks away.
  float FacingSign(const Frame& f) const;

  engine::Ref<InteractiveLadder> ladder_;
  engine::Ref<engine::Collider> collider_;
  Phase phase_ = Phase::None;
  // Which side of the ladder the climber is on, fixed when the climb begins.
  float sideSign_ = 1.f;
  float lateral_ = 0.f;  // Free: the offset along the rungs
};

}  // namespace VarnelFPSRuntime::SystemModules::ControllerModules
