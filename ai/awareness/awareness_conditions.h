#pragma once
// Conditions for behaviour graphs that use the enemy's hearing and cover.
#include "ai/awareness/ai_hearing.h"
#include "ai/controller/condition.h"
#include "engine/base/callback.h"
#include "engine/base/types.h"
#include "engine/scene/object.h"

#include <string>

namespace VarnelFPSRuntime::SystemModules::HealthModules {
class ObjectHealth;
}

namespace VarnelFPSRuntime::AIModules::Conditions {

// Holds from an alert of the enemy's hearing (of the kinds switched on) to the end of
// the next frame, whether its behaviour was active at the time or not: the graph sees
// a noise posted after this frame's transition check too, and never an old one.
class OnHeardNoiseCondition : public Condition {
 public:
  OnHeardNoiseCondition() = default;
  ~OnHeardNoiseCondition() override;

  bool shots = true;
  bool deaths = true;
  bool hits = true;
  engine::Ref<Awareness::AIHearing> hearing;

  void OnInitialize(AIController* owner) override;
  bool IsExecuted() override;
  // Where the last alert counted here came from.
  engine::Vec3 GetNoisePosition() const { return position_; }

 private:
  void OnAlert(engine::Vec3 point, Awareness::AlertReason reason);
  void Unsubscribe();
  engine::CallbackToken token_ = 0;
  int heardFrame_ = -1;
  engine::Vec3 position_{0, 0, 0};
};

// Time to get out of the line of fire: the active shooting behaviour is reloading
// (with `onReload`), or health has dropped below `healthFraction` of its maximum. It
// does not hold while the cover behaviour named `coverBehaviour` is resting after its
// last stay (so an enemy low on health still comes out to fight for a while).
class TakeCoverCondition : public Condition {
 public:
  bool onReload = true;
  float healthFraction = 0.5f;
  std::string coverBehaviour = "TakeCover";
  engine::Ref<SystemModules::HealthModules::ObjectHealth> health;

  void OnInitialize(AIController* owner) override;
  bool IsExecuted() override;
};

}  // namespace VarnelFPSRuntime::AIModules::Conditions
