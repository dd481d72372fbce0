#pragma once
// An interactive object that is taken: when its loot step succeeds it leaves the level
// (hidden, destroyed or back in its pool).
#include "engine/scene/object.h"
#include "player/interaction/interactive_object.h"

namespace VarnelFPSRuntime::SystemModules {

class PoolObject;

class LootObject : public InteractiveObject {
 public:
  enum class DisposeMode { Hide = 0, Destroy = 1, PushInPool = 2 };

  DisposeMode disposeMode = DisposeMode::Destroy;
  engine::Ref<PoolObject> poolObject;  // its own copy's when unset

  // False for nobody: there is no one to give the loot to.
  virtual bool OnLoot(engine::Transform* other) = 0;
  bool Execute(engine::Transform* other) override;

 private:
  void Dispose();
};

}  // namespace VarnelFPSRuntime::SystemModules
