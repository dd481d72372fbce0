#pragma once
// The conditions transitions are built from.
#include <memory>
#include <string>

#include "ai/controller/condition.h"
#include "ai/vision/field_of_view.h"
#include "core/coroutines/coroutine_object.h"
#include "engine/base/callback.h"
#include "engine/scene/object.h"
#include "engine/scene/routine.h"

namespace engine {
class NavMeshAgent;
class Transform;
}  // namespace engine
namespace VarnelFPSRuntime::SystemModules::HealthModules {
class ObjectHealth;
}

namespace VarnelFPSRuntime::AIModules::Conditions {

// Measured value against the configured one: Greater means measured > configured.
enum class DistanceComparison : int32_t { Equal = 0, NotEqual = 1, Greater = 2, Less = 3, GreaterOrEqual = 4, LessOrEqual = 5 };
enum class HealthComparison : int32_t { Equal = 0, NotEqual = 1, Greater = 2, Less = 3 };
bool Compare(DistanceComparison comparison, float measured, float configured);
bool Compare(HealthComparison comparison, float measured, float configured);

// Holds once `delay` seconds of game time have passed since its behaviour became
// active (again).
class DelayCondition : public Condition {
 public:
  DelayCondition() = default;
  explicit DelayCondition(float seconds) : delay(seconds) {}
  float delay = 0;
  float startTime = 0;

  float GetDealy() const { return delay; }
  void SetDelay(float seconds) { delay = seconds; }

  void OnEnable() override;
  void OnDisable() override;
  bool IsExecuted() override;
};

// Distance from the enemy to the nearest target its vision has announced. The target
// is kept after it leaves sight (a nearer announced one replaces it) until it is
// destroyed; with no target the condition does not hold.
class DistanceTargetCondition : public Condition {
 public:
  using Comparison = DistanceComparison;
  DistanceTargetCondition() = default;
  DistanceTargetCondition(Comparison c, float metres) : comparison(c), distance(metres) {}
  ~DistanceTargetCondition() override;

  Comparison comparison = Comparison::Equal;
  float distance = 0;
  engine::Ref<engine::Transform> transform;
  Vision::VisionTarget targetReference;
  engine::Ref<Vision::IVisionCallback> vision;

  void OnInitialize(AIController* owner) override;
  void OnEnable() override;
  void OnDisable() override;
  bool IsExecuted() override;
  void OnFindTargetCallback(const Vision::VisionTarget& target);

 private:
  void Unsubscribe();
  engine::CallbackToken token_ = 0;
};

// Distance from the enemy to a tagged object, found by tag (and looked for again once
// a second while none is held).
class DistanceTransformCondition : public Condition {
 public:
  using Comparison = DistanceComparison;
  enum class Target : int32_t { Automatically = 0, Manual = 1 };
  DistanceTransformCondition() = default;
  DistanceTransformCondition(std::string tag, Comparison c, float metres)
      : targetTag(std::move(tag)), comparison(c), distance(metres) {}

  Target target = Target::Automatically;  // for scene set-up only
  std::string targetTag;
  engine::Ref<engine::Transform> targetReference;
  Comparison comparison = Comparison::Equal;
  float distance = 0;
  engine::Ref<engine::Transform> transform;
  std::unique_ptr<CoreModules::Coroutines::CoroutineObject<>> searchCoroutine;

  void OnInitialize(AIController* owner) override;
  bool IsExecuted() override;

 private:
  engine::Routine SearchTarget();
};

// The enemy's current health against `value`.
class HealthCompareCondition : public Condition {
 public:
  using Comparison = HealthComparison;
  HealthCompareCondition() = default;
  HealthCompareCondition(Comparison c, int v) : comparison(c), value(v) {}

  Comparison comparison = Comparison::Equal;
  int value = 0;
  engine::Ref<SystemModules::HealthModules::ObjectHealth> health;

  void OnInitialize(AIController* owner) override;
  bool IsExecuted() override;
};

// The navigation agent has arrived where it was sent: no path pending, it has been
// given a path, and the distance left is within `tolerance` of the stopping distance
// or anywhere inside it (an agent sent somewhere already within its stopping distance
// stops at once, well inside the band).
class OnDestinationReachCondition : public Condition {
 public:
  OnDestinationReachCondition() = default;
  explicit OnDestinationReachCondition(float metres) : tolerance(metres) {}

  float tolerance = 0.1f;
  engine::Ref<engine::NavMeshAgent> navMeshAgent;

  void OnInitialize(AIController* owner) override;
  bool IsExecuted() override;
};

// Holds in the frame the enemy took damage (a hit of 0 points too), whether its
// behaviour was active at the time of the hit or not.
class OnTakeDamageCondition : public Condition {
 public:
  OnTakeDamageCondition() = default;
  ~OnTakeDamageCondition() override;

  bool isExecuted = false;
  engine::Ref<SystemModules::HealthModules::ObjectHealth> health;

  void OnInitialize(AIController* owner) override;
  bool IsExecuted() override;

 protected:
  virtual void RegisterCallbackFunction();
  virtual void InvokeDefaultCallback(float amount);
  virtual engine::Routine ResetExecutedValue();
  void Unsubscribe();

  engine::CallbackToken token_ = 0;
  std::unique_ptr<CoreModules::Coroutines::CoroutineObject<>> resetCoroutine_;

 private:
  int hitFrame_ = -1;
};

// The same, carrying a threshold the scene may set; no hit is filtered by it.
class OnTakeDamageIntCondition : public OnTakeDamageCondition {
 public:
  int value = 0;

 protected:
  void RegisterCallbackFunction() override;
};

}  // namespace VarnelFPSRuntime::AIModules::Conditions
