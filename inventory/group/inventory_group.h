#pragma once
// One group of the group inventory: named slots in a fixed order, each holding one
// item or none. Slots are named after the input that selects them.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "inventory/items/items.h"

namespace VarnelFPSRuntime::SystemModules::InventoryModules {

class InventoryGroup {
 public:
  using Slot = std::pair<std::string, ItemPtr>;

  bool AddSlot(const std::string& name, ItemPtr item = nullptr);
  bool RemoveSlot(const std::string& name);

  // Into the first empty slot; the slot's name, or none when the item is none or the
  // group is full.
  std::optional<std::string> AddItem(const ItemPtr& item);
  // Into the named slot, replacing what is there.
  bool AddItem(const std::string& name, const ItemPtr& item);
  std::optional<std::string> RemoveItem(const ItemPtr& item);
  bool RemoveItem(const std::string& name);
  // `b` into the first slot holding `a`.
  std::optional<std::string> ReplaceItem(const ItemPtr& a, const ItemPtr& b);

  bool ContainsInput(const std::string& name) const { return Find(name) != nullptr; }
  bool ContainsItem(const ItemPtr& item) const;
  // True when the slot exists, even if empty.
  bool TryGetItem(const std::string& name, ItemPtr& item) const;
  ItemPtr operator[](const std::string& name) const;

  std::vector<std::string> Inputs() const;
  std::vector<std::string> FreeInputs() const;
  std::vector<std::string> AssignedInputs() const;
  std::vector<ItemPtr> Items() const;
  const std::vector<Slot>& slots() const { return slots_; }

 private:
  const Slot* Find(const std::string& name) const;
  Slot* Find(const std::string& name);
  std::vector<Slot> slots_;
};

// Group name to group, in a stored order.
using GroupDictionary = std::vector<std::pair<std::string, InventoryGroup>>;

}  // namespace VarnelFPSRuntime::SystemModules::InventoryModules
