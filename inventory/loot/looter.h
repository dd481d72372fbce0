#pragma once
// Who is looting: the component of that kind on the looter's object, above it, or
// anywhere under the same root (the viewer sits on the camera, the inventory beside it).
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace VarnelFPSRuntime::SystemModules::InventoryModules {

template <class T>
T* FindLooterComponent(engine::Transform* other) {
  if (!other) return nullptr;
  if (T* t = other->gameObject()->GetComponentInParent<T>()) return t;
  engine::Transform* root = other->root();
  return root ? root->gameObject()->GetComponentInChildren<T>() : nullptr;
}

}  // namespace VarnelFPSRuntime::SystemModules::InventoryModules
