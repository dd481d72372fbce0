#pragma once
// Gets out of the line of fire for a while: finds cover from the threat (the one set,
// else the target its vision picks, else the last threat it knew), walks there, stays
// hidden for `coverTime` seconds (crouching when the cover is only crouch-high) and
// comes back out to fight through `returnBehaviour`. With no threat or no cover it
// hands back at once. After a stay it is not ready again for `cooldown` seconds, so a
// wounded enemy still comes out and shoots between stays.
//
// A stay behind cover also finishes the reload of `returnBehaviour` when that is a
// shooting behaviour: the magazine is full when it comes out.
#include <memory>
#include <optional>
#include <string>

#include "ai/awareness/ai_cover_finder.h"
#include "ai/controller/ai_behaviour.h"
#include "ai/vision/field_of_view.h"
#include "core/coroutines/coroutine_object.h"
#include "core/valuetypes/animator_state.h"
#include "engine/base/types.h"
#include "engine/scene/object.h"
#include "engine/scene/routine.h"

namespace engine {
class Animator;
class Transform;
}  // namespace engine

namespace VarnelFPSRuntime::AIModules::Behaviour {

class AITakeCoverBehaviour : public AIBehaviour {
 public:
  static constexpr const char* TAKE_COVER_BEHAVIOUR = "TakeCover";
  enum class Phase : int32_t { None = 0, Moving = 1, Hiding = 2, Done = 3 };

  // ---- tunables ----
  Awareness::AICoverFinder finder;
  std::string returnBehaviour = "Shoot";
  engine::Ref<engine::Transform> threat;  // unset: from the vision
  Vision::TargetSelection targetSelection = Vision::TargetSelection::Nearest;
  engine::Ref<Vision::FieldOfView> fieldOfView;  // unset: the one on the controller's object
  float threatEyeHeight = 1.6f;
  float coverTime = 3;       // seconds hidden
  float moveTimeout = 10;    // seconds: cover it cannot get to in this time is given up
  float cooldown = 5;        // seconds after a stay before the next
  bool reloadInCover = true;
  CoreModules::ValueTypes::AnimatorState crouchState{"Crouch"};
  engine::Ref<engine::Animator> animator;

  void Update() override {}

  const std::optional<Awareness::CoverPoint>& GetCoverPoint() const { return cover_; }
  Phase GetPhase() const { return phase_; }
  // False for `cooldown` seconds after the last stay ended.
  bool IsReady() const;
  engine::Transform* GetThreat() const { return lastThreat_.get(); }

 protected:
  void OnInitialize() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Routine CoverRoutine();
  engine::Transform* ResolveThreat();
  bool CanAct() const;
  void HandBack();

  std::unique_ptr<CoreModules::Coroutines::CoroutineObject<>> routine_;
  std::optional<Awareness::CoverPoint> cover_;
  engine::Ref<engine::Transform> lastThreat_;
  Phase phase_ = Phase::None;
  std::optional<double> leftAt_;
};

}  // namespace VarnelFPSRuntime::AIModules::Behaviour
