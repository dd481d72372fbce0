#pragma once
// A practice target: takes damage like any object, and on death tips over instead of
// vanishing at once, so the kill reads on screen before its death handler removes it.
#include "health/health.h"

namespace outpost {

class TargetDummy : public VarnelFPSRuntime::SystemModules::HealthModules::ObjectHealth {
 protected:
  void OnDead() override;

 private:
  bool fallen_ = false;
};

}  // namespace outpost
