#pragma once
// Goes to have a look: turns towards a point it was told of (a noise, a hit), walks
// there over the navigation mesh, looks left and right, and hands back to
// `returnBehaviour`. The point comes from SetSearchPoint, else from the enemy's
// hearing (its last alert not yet taken); with neither it looks around where it stands.
//
// Seeing someone on the way ends the search when `targetFoundBehaviour` is set;
// otherwise that is left to the behaviour graph's transitions.
#include <memory>
#include <optional>
#include <string>

#include "ai/controller/ai_behaviour.h"
#include "core/coroutines/coroutine_object.h"
#include "engine/base/types.h"
#include "engine/scene/object.h"
#include "engine/scene/routine.h"

namespace VarnelFPSRuntime::AIModules::Vision {
class FieldOfView;
}

namespace VarnelFPSRuntime::AIModules::Behaviour {

class AISearchBehaviour : public AIBehaviour {
 public:
  static constexpr const char* SEARCH_BEHAVIOUR = "Search";
  enum class Phase : int32_t { None = 0, Turning = 1, Walking = 2, LookingAround = 3, Done = 4 };

  // ---- tunables ----
  std::string returnBehaviour = "Idle";  // after the search; empty stays here
  std::string targetFoundBehaviour;      // on sight of someone; empty leaves it to transitions
  float turnRate = 6;          // as FaceTowards
  float turnTime = 0.6f;       // seconds at most spent turning before it sets off
  float lookAroundAngle = 70;  // degrees each way
  float lookAroundTime = 2.5f; // seconds for the sweep
  float walkTimeout = 20;      // seconds: a point it cannot get to is given up
  engine::Ref<Vision::FieldOfView> fieldOfView;  // unset: the one on the controller's object

  void SetSearchPoint(engine::Vec3 point);
  std::optional<engine::Vec3> GetSearchPoint() const { return point_; }
  Phase GetPhase() const { return phase_; }
  bool IsSearching() const { return routine_ && routine_->IsProcessing(); }

  void Update() override;

 protected:
  void OnInitialize() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Routine SearchRoutine();
  bool SeesSomeone() const;
  bool CanAct() const;

  std::unique_ptr<CoreModules::Coroutines::CoroutineObject<>> routine_;
  std::optional<engine::Vec3> point_;
  bool pointFresh_ = false;
  Phase phase_ = Phase::None;
};

}  // namespace VarnelFPSRuntime::AIModules::Behaviour
