#pragma once
// Item assets of the inventory: what an item is called, which group it goes into, what
// using it does and, for things held in first person, the view model and its timings.
// Items are shared assets: every holder keeps the same object, so identity is the
// pointer (two rifles of the same kind lying in the level are two assets only when the
// level made two).
#include <memory>
#include <string>
#include <vector>

#include "core/events/custom_event.h"
#include "core/valuetypes/custom_datas.h"
#include "engine/base/types.h"

namespace engine {
class Component;
}

namespace VarnelFPSRuntime::SystemModules::InventoryModules {

class BaseItem {
 public:
  virtual ~BaseItem() = default;
  std::string itemName;

  const std::string& GetItemName() const { return itemName; }
  void SetItemName(std::string name) { itemName = std::move(name); }
};

class InventoryItem : public BaseItem {
 public:
  std::string itemType;
  std::string dropObject;  // prefab name of the world object of a dropped item
  engine::Vec3 dropRotation{0, 0, 0};
  float dropForwardMultiplier = 0;
  float dropForce = 0;
  float dropTorque = 0;
  bool reusable = false;
  std::string itemImage;
  CoreModules::ValueTypes::CustomDatas customDatas;
  std::vector<CoreModules::ValueTypes::CustomEvent> functions;

  bool CompareType(const InventoryItem& other) const { return itemType == other.itemType; }
  // Binds the item's calls to `component`'s object; again for each new holder.
  void InitializeEventFunctions(engine::Component* component);
  void InvokeEventFunctions();

  // Typed custom data: a stored value is handed out only when it is of the type asked.
  using CustomValue = CoreModules::ValueTypes::CustomValue;
  bool TryGetCustomData(const std::string& key, CustomValue::ValueType type, CustomValue& value) const;
  // Replaces a stored value of the same type; false for a missing key or another type.
  bool TrySetCustomData(const std::string& key, const CustomValue& value);
  // False when the key is already there.
  bool AddCustomData(const std::string& key, CustomValue::ValueType type, CustomValue value);
  bool RemoveCustomData(const std::string& key) { return customDatas.Remove(key); }
  bool ContainsCustomData(const std::string& key) const { return customDatas.ContainsKey(key); }

  const std::string& GetItemType() const { return itemType; }
  void SetItemType(std::string t) { itemType = std::move(t); }
  bool Reusable() const { return reusable; }
  void Reusable(bool value) { reusable = value; }
  const std::vector<CoreModules::ValueTypes::CustomEvent>& GetEventFunction() const { return functions; }
  void SetEventFunction(std::vector<CoreModules::ValueTypes::CustomEvent> f) { functions = std::move(f); }
};

// Something held in first person. `firstPersonObject` names the prefab of the view
// model; its root carries an EquippableObjectIdentifier naming this item.
class EquippableItem : public InventoryItem {
 public:
  std::string firstPersonObject;
  engine::Vec3 firstPersonPosition{0, 0, 0};
  engine::Vec3 firstPersonRotation{0, 0, 0};
  float selectTime = 0;
  float hideTime = 0;
};

using ItemPtr = std::shared_ptr<InventoryItem>;
using EquippablePtr = std::shared_ptr<EquippableItem>;

inline EquippablePtr AsEquippable(const ItemPtr& item) { return std::dynamic_pointer_cast<EquippableItem>(item); }

}  // namespace VarnelFPSRuntime::SystemModules::InventoryModules
