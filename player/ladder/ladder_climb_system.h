#pragma once
// Ladder climbing for the player, whichever controller family moves it. Each frame,
// pushing forward while facing a ladder (keys, pad or the touch joystick) hands the
// body over to the climbing locomotion; so does walking forward at a ladder's top.
// The climb ends at the top (the player is set down behind it), at the foot, on a
// jump press, when the ladder goes away, or when this component is switched off; the
// controller then moves the body again. While climbing the camera turns slower and
// pitches within narrower limits (first-person family).
#include <cstdint>
#include <memory>

#include "engine/base/callback.h"
#include "engine/base/types.h"
#include "engine/scene/component.h"
#include "engine/scene/layers.h"
#include "player/ladder/climbing_body.h"
#include "player/ladder/custom_locomotion.h"

namespace engine {
class Collider;
}

namespace VarnelFPSRuntime::SystemModules::ControllerModules {

class InteractiveLadder;

class LadderClimbSystem : public engine::Component {
 public:
  LadderClimbSystem();
  ~LadderClimbSystem() override;

  // ---- settings ----
  LadderClimbLocomotion ladderClimbLocomotion;
  float ladderCheckRange = 0.2f;   // probe length beyond the capsule radius
  float ladderCheckRadius = 0.1f;  // probe sphere radius
  uint32_t cullingLayer = engine::kAllLayers;
  engine::Vec2 cameraSensitivity{10, 10};
  engine::Vec2 clampCameraVerticalRotation{-10, 75};
  // The yaw window around the ladder's facing; worked out on every climb, for a camera
  // that wants to hold the view on the ladder.
  engine::Vec2 clampCameraHorizontalRotation{-15, 15};
  bool hideOnLadder = false, getBackOnStop = false, clampHorizontalRotation = false;  // kept with the scene
  // Off: nothing happens by itself; a caller drives CheckLadder, IsJumpDown and the rest.
  bool climbEachFrame = true;

  engine::CallbackList<> OnStartClimbCallback;
  engine::CallbackList<> OnStopClimbCallback;

  // ---- engine calls ----
  void Awake() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

  // ---- operations ----
  // Hands the body to the ladder (nothing without a body, ladder or collider).
  void StartClimb(InteractiveLadder* ladder, engine::Collider* ladderCollider);
  // Gives the body back to its controller and the camera its settings. Safe to call
  // when not climbing.
  void StopClimb();
  // The controller moves the body again; the climb's bookkeeping stays.
  void ResetLocomotion();
  // Pushing forward while facing a ladder: starts climbing (unless just off one).
  // Returns whether a climb started.
  bool CheckLadder();
  // Walking forward at a ladder's top: starts down it. Returns whether it started.
  bool CheckLadderBelow();
  // Whether the climb should end now.
  bool IsJumpDown() const;
  // While climbing, notes the body leaving the ground it started from.
  void CheckGroundHandler();

  // ---- queries ----
  bool IsClimbing() const { return isClimbing; }
  bool IsRecentlyClimbed() const { return isRecentlyClimbed; }
  InteractiveLadder* GetLadder() const { return ladderClimbLocomotion.GetLadder(); }
  engine::Vec3 GetStoredTargetPosition() const { return storedTargetPosition; }
  // (min, max) yaw in degrees around the ladder, of the last climb.
  engine::Vec2 GetHorizontalRotationWindow() const { return storedHorizontalWindow; }
  ClimbingBody* GetBody() const { return body_.get(); }

 private:
  bool FindBody();
  InteractiveLadder* LadderOf(engine::Collider* c) const;
  // A ladder probe hit on the player's own object does not count.
  bool IsOwn(engine::Collider* c) const;

  std::unique_ptr<ClimbingBody> body_;
  bool isClimbing = false;
  bool isRecentlyClimbed = false;
  bool checkGrounded = false;
  engine::Vec2 storedHorizontalWindow{0, 0};
  engine::Vec3 storedTargetPosition{0, 0, 0};
};

}  // namespace VarnelFPSRuntime::SystemModules::ControllerModules
