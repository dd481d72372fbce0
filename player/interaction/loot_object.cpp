/*
 * Takes an object out of the level once its loot step succeeds: Execute runs OnLoot first, and a
 * null looter or a failed OnLoot leaves the object where it is.
 */
#include "player/interaction/loot_object.h"

#include "core/pool/pool.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace VarnelFPSRuntime::SystemModules {

bool LootObject::Execute(engine::Transform* other) {
  if (!other || !OnLoot(other)) return false;
  Dispose();
  return true;
}

void LootObject::Dispose() {
  Diactivate();
  switch (disposeMode) {
    case DisposeMode::Hide: gameObject()->SetActive(false); break;
    case DisposeMode::Destroy: engine::Destroy(gameObject()); break;
    case DisposeMode::PushInPool: {
      PoolObject* p = poolObject.get();
      // The component lookup is only a fallback for when poolObject gives nothing.
      if (!p) p = GetComponent<PoolObject>();
      if (p) p->Push();
      else gameObject()->SetActive(false);  // no pool to go back to: at least it is gone
      break;
    }
  }
}

}  // namespace VarnelFPSRuntime::SystemModules
