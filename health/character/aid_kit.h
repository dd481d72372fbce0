#pragma once
// A first-aid kit lying in the level: whoever takes it, alive and with a health of
// their own, gets `healthPoint` back, and the kit is gone.
#include "engine/scene/component.h"

namespace VarnelFPSRuntime::SystemModules {

class AidKit : public engine::Component {
 public:
  float healthPoint = 100.f;

  // Heals the looter's health (its object's) when it has one and is alive; false,
  // and the kit stays, otherwise. A kit already taken gives nothing.
  bool OnLoot(engine::Component* other);
  // 1 while the looter is alive and below its maximum (worth taking), else 0.
  void CalculateMessageCode(engine::Component* other, int& messageCode) const;
  // OnLoot, and on success the kit removes itself (at the end of the frame).
  bool Execute(engine::Component* other);
  bool IsLooted() const { return looted_; }

 private:
  bool looted_ = false;
};

}  // namespace VarnelFPSRuntime::SystemModules
