#include "inventory/items/items.h"

namespace VarnelFPSRuntime::SystemModules::InventoryModules {

void InventoryItem::InitializeEventFunctions(engine::Component* component) {
  for (auto& f : functions) f.Initialize(component);
}

void InventoryItem::InvokeEventFunctions() {
  for (auto& f : functions) f.Invoke();
}

}  // namespace VarnelFPSRuntime::SystemModules::InventoryModules
