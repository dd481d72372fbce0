/*
 * Starts, runs and ends ladder climbs for the body on the same object. While idle, Update probes
 * ahead for a ladder and then downward for a ladder's top, and a match goes to StartClimb, which
 * hands the body to the locomotion. After that each update checks the end conditions and, if none
 * holds, moves the body at the climb velocity, until StopClimb hands it back. isRecentlyClimbed
 * blocks both probes from starting a new climb until the forward one comes back empty.
 */
#include "player/ladder/ladder_climb_system.h"

#include <cmath>

#include "core/input/input_receiver.h"
#include "engine/base/mathx.h"
#include "engine/input/touch_controls.h"
#include "engine/physics/physics.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "player/ladder/interactive_ladder.h"

namespace VarnelFPSRuntime::SystemModules::ControllerModules {

namespace math = engine::math;
using CoreModules::InputSystem::InputReceiver;
using engine::Vec2;
using engine::Vec3;

namespace {
// How far ahead of the feet, and from how high above them, the probe for a ladder's
// top looks down.
constexpr float kTopProbeHeight = 0.5f;
constexpr float kTopProbeDepth = 1.f;

Vec3 FlatForward(const engine::Transform* t) {
  Vec3 f = t->forward();
  f.y = 0;
  return math::SafeNormalize(f);
}
}  // namespace

LadderClimbSystem::LadderClimbSystem() = default;
LadderClimbSystem::~LadderClimbSystem() = default;

void LadderClimbSystem::Awake() { FindBody(); }

bool LadderClimbSystem::FindBody() {
  // A live body is kept, because it holds the gravity and camera values saved at hand-over;
  // replacing it in mid-climb would lose them.
  if (body_ && body_->Alive()) return true;
  body_ = ClimbingBody::Find(gameObject());
  // The locomotion keeps a plain pointer to the body, so it has to be given the new one, or null,
  // whenever body_ is replaced.
  ladderClimbLocomotion.Initialize(body_.get());
  return body_ != nullptr;
}

void LadderClimbSystem::OnDisable() {
  // Switched off on a ladder: the player must not stay frozen on it.
  if (isClimbing) StopClimb();
}

void LadderClimbSystem::OnDestroy() {
  if (isClimbing) StopClimb();
}

void LadderClimbSystem::Update() {
  if (!climbEachFrame) return;
  if (!body_ || !body_->Alive()) {
    // The controller went away: nothing is held any more.
    if (isClimbing) {
      isClimbing = false;
      ladderClimbLocomotion.End();
    }
    if (!FindBody()) return;
  }
  if (!isClimbing) {
    if (!CheckLadder()) CheckLadderBelow();
    return;
  }
  if (!ladderClimbLocomotion.HasLadder()) {
    // The ladder was destroyed under the climber: let go.
    StopClimb();
    return;
  }
  // Runs before IsJumpDown, which reads checkGrounded in the same frame.
  CheckGroundHandler();
  if (IsJumpDown()) {
    StopClimb();
    return;
  }
  body_->Move(ladderClimbLocomotion.ClimbVelocity(body_->Input()));
}

InteractiveLadder* LadderClimbSystem::LadderOf(engine::Collider* c) const {
  if (!c || c->isTrigger()) return nullptr;
  return c->GetComponentInParent<InteractiveLadder>();
}

bool LadderClimbSystem::IsOwn(engine::Collider* c) const { return c && c->gameObject() == gameObject(); }

bool LadderClimbSystem::CheckLadder() {
  if (isClimbing || !body_ || !body_->Alive()) return false;
  if (!(body_->Input().y > 0.f)) return false;
  engine::Transform* root = body_->Root();
  const Vec3 fwd = root ? FlatForward(root) : Vec3(0);
  if (fwd == Vec3(0)) return false;
  // The cast starts at the capsule's centre, so the radius is added to count the range from its
  // surface: 0.2 with a radius of 0.3 casts 0.5.
  const float range = ladderCheckRange + body_->Radius();
  if (!std::isfinite(range) || range <= 0.f) return false;
  engine::RaycastHit hit;
  const bool found = engine::Physics::SphereCast(body_->Center(), ladderCheckRadius, fwd, &hit, range, cullingLayer,
                                                 engine::QueryTriggerInteraction::Ignore);
  // Only a probe that meets nothing, or the player's own collider, clears the flag. A wall or the
  // ladder just left keeps it set, so holding forward does not climb straight back on.
  if (!found || IsOwn(hit.collider)) {
    isRecentlyClimbed = false;
    return false;
  }
  InteractiveLadder* ladder = LadderOf(hit.collider);
  if (!ladder || isRecentlyClimbed) return false;
  StartClimb(ladder, hit.collider);
  return isClimbing;
}

bool LadderClimbSystem::CheckLadderBelow() {
  if (isClimbing || isRecentlyClimbed || !body_ || !body_->Alive()) return false;
  if (!(body_->Input().y > 0.f) || !body_->Grounded()) return false;
  engine::Transform* root = body_->Root();
  const Vec3 fwd = root ? FlatForward(root) : Vec3(0);
  if (fwd == Vec3(0)) return false;
  const Vec3 feet = root->position();
  const float ahead = body_->Radius() + ladderCheckRange + ladderCheckRadius;
  // With a radius of 0.3 and the default settings the sphere starts 0.6 ahead and 0.5 above the
  // feet, then sweeps 1.5 down, ending 1 below them.
  const Vec3 origin = feet + fwd * ahead + Vec3(0, kTopProbeHeight, 0);
  for (const engine::RaycastHit& hit :
       engine::Physics::SphereCastAll(origin, ladderCheckRadius, Vec3(0, -1, 0), kTopProbeHeight + kTopProbeDepth,
                                      cullingLayer, engine::QueryTriggerInteraction::Ignore)) {
    if (IsOwn(hit.collider)) continue;
    InteractiveLadder* ladder = LadderOf(hit.collider);
    if (!ladder) continue;
    const float top = hit.collider->bounds().max().y;
    // Begin uses the same reach to choose mounting from the top, so the two must agree. With feet
    // at 3.0, tops from 2.65 to 3.35 pass.
    if (std::abs(top - feet.y) > LadderClimbLocomotion::kTopReach) continue;
    StartClimb(ladder, hit.collider);
    return isClimbing;
  }
  return false;
}

void LadderClimbSystem::StartClimb(InteractiveLadder* ladder, engine::Collider* ladderCollider) {
  if (isClimbing || !ladder || !ladderCollider) return;
  if (!FindBody()) return;
  body_->NarrowCamera(cameraSensitivity, clampCameraVerticalRotation);
  // The yaw that looks at the ladder's face, and the window around it.
  const Vec3 face = -ladder->Facing();
  const float yaw = math::Rad2Deg(std::atan2(face.x, face.z)) + ladder->rotationOffset.y;
  storedHorizontalWindow = Vec2(yaw + clampCameraHorizontalRotation.x, yaw + clampCameraHorizontalRotation.y);
  body_->TakeOver();
  ladderClimbLocomotion.SetLadder(ladder, ladderCollider);
  // Begin measures the ladder, so it follows SetLadder; it also fixes the climber's side, which
  // GetTargetPosition depends on.
  ladderClimbLocomotion.Begin();
  storedTargetPosition = ladderClimbLocomotion.GetTargetPosition();
  isClimbing = true;
  // A climb from below begins with the feet on the ground, and that contact alone must not end it.
  checkGrounded = false;
  OnStartClimbCallback.Invoke();
}

void LadderClimbSystem::StopClimb() {
  // Kept because isClimbing is cleared before the callback runs: listeners already see the climb
  // as over, and a call outside a climb neither gives the body back nor notifies them.
  const bool was = isClimbing;
  if (body_ && body_->Alive()) {
    body_->RestoreCamera();
    if (was) body_->GiveBack();
  }
  ladderClimbLocomotion.End();
  ladderClimbLocomotion.SetLadder(nullptr, nullptr);
  isClimbing = false;
  isRecentlyClimbed = true;
  if (was) OnStopClimbCallback.Invoke();
}

void LadderClimbSystem::ResetLocomotion() {
  if (body_ && body_->Alive()) body_->GiveBack();
}

bool LadderClimbSystem::IsJumpDown() const {
  if (!isClimbing || !body_ || !body_->Alive()) return true;
  if (engine::input::touch::TouchControls::GetButtonDown("Jump")) return true;
  if (InputReceiver::IsInitialized() && InputReceiver::JumpAction().WasPerformedThisFrame()) return true;
  const LadderClimbLocomotion& l = ladderClimbLocomotion;
  using Phase = LadderClimbLocomotion::Phase;
  if (l.GetPhase() == Phase::Climbing) {
    // At the foot: back on the ground after having left it, or stepping down onto it.
    if (body_->Grounded() && (checkGrounded || l.HeadingDown(body_->Input()))) return true;
    // Covers a ladder whose foot hangs above the floor, where no ground contact would end the
    // descent.
    if (l.BelowFoot()) return true;
  }
  return l.ReachedTarget();
}

void LadderClimbSystem::CheckGroundHandler() {
  if (isClimbing && body_ && body_->Alive() && !body_->Grounded()) checkGrounded = true;
}

}  // namespace VarnelFPSRuntime::SystemModules::ControllerModules
