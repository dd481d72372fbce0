/*
 * Carries out an item's configured calls and guards its custom data by type, so a caller never
 * receives or overwrites a value of another type than the one it named.
 */
#include "inventory/items/items.h"

namespace VarnelFPSRuntime::SystemModules::InventoryModules {

void InventoryItem::InitializeEventFunctions(engine::Component* component) {
  for (auto& f : functions) f.Initialize(component);
}

void InventoryItem::InvokeEventFunctions() {
  for (auto& f : functions) f.Invoke();
}

// On a missing key or another type, `value` keeps what the caller had in it.
bool InventoryItem::TryGetCustomData(const std::string& key, CustomValue::ValueType type, CustomValue& value) const {
  const CustomValue* stored = customDatas.Find(key);
  if (!stored || stored->valueType != type) return false;
  value = *stored;
  return true;
}

bool InventoryItem::TrySetCustomData(const std::string& key, const CustomValue& value) {
  const CustomValue* stored = customDatas.Find(key);
  if (!stored || stored->valueType != value.valueType) return false;
  // Add refuses a key that is already there, so the old entry has to go first.
  customDatas.Remove(key);
  return customDatas.Add(key, value);
}

bool InventoryItem::AddCustomData(const std::string& key, CustomValue::ValueType type, CustomValue value) {
  // The `type` argument overrides the tag inside `value`; later typed lookups compare against this
  // one.
  value.valueType = type;
  return customDatas.Add(key, std::move(value));
}

}  // namespace VarnelFPSRuntime::SystemModules::InventoryModules
