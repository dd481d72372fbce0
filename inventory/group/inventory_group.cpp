/*
 * Stores items in an ordered list of named slots and finds them by linear search. AddSlot refuses
 * a name already present, so a name matches one slot at most; an item, however, may sit in
 * several, and then the first in order is the one changed. Removing an item empties its slot but
 * keeps the slot, whereas RemoveSlot drops both. Methods that return an optional name report which
 * slot was touched, so the caller can record it.
 */
#include "inventory/group/inventory_group.h"

#include <algorithm>

namespace VarnelFPSRuntime::SystemModules::InventoryModules {

const InventoryGroup::Slot* InventoryGroup::Find(const std::string& name) const {
  for (const auto& s : slots_)
    if (s.first == name) return &s;
  return nullptr;
}

InventoryGroup::Slot* InventoryGroup::Find(const std::string& name) {
  for (auto& s : slots_)
    if (s.first == name) return &s;
  return nullptr;
}

bool InventoryGroup::AddSlot(const std::string& name, ItemPtr item) {
  if (Find(name)) return false;
  slots_.emplace_back(name, std::move(item));
  return true;
}

bool InventoryGroup::RemoveSlot(const std::string& name) {
  auto it = std::find_if(slots_.begin(), slots_.end(), [&](const Slot& s) { return s.first == name; });
  if (it == slots_.end()) return false;
  // Later slots move up, and pointers from Find or references into slots() no longer hold.
  slots_.erase(it);
  return true;
}

std::optional<std::string> InventoryGroup::AddItem(const ItemPtr& item) {
  if (!item) return std::nullopt;
  for (auto& s : slots_)
    if (!s.second) {
      s.second = item;
      return s.first;
    }
  return std::nullopt;
}

bool InventoryGroup::AddItem(const std::string& name, const ItemPtr& item) {
  Slot* s = name.empty() ? nullptr : Find(name);
  if (!s) return false;
  // A null item is accepted and empties the slot; the result is still true.
  s->second = item;
  return true;
}

std::optional<std::string> InventoryGroup::RemoveItem(const ItemPtr& item) {
  // Without this check null would match the first empty slot and be reported as a removal.
  if (!item) return std::nullopt;
  for (auto& s : slots_)
    if (s.second == item) {
      s.second.reset();
      return s.first;
    }
  return std::nullopt;
}

bool InventoryGroup::RemoveItem(const std::string& name) {
  Slot* s = name.empty() ? nullptr : Find(name);
  if (!s) return false;
  s->second.reset();
  return true;
}

std::optional<std::string> InventoryGroup::ReplaceItem(const ItemPtr& a, const ItemPtr& b) {
  // Null is refused for the same reason as in RemoveItem; a null replacement is allowed and leaves
  // the slot empty.
  if (!a) return std::nullopt;
  for (auto& s : slots_)
    if (s.second == a) {
      s.second = b;
      return s.first;
    }
  return std::nullopt;
}

bool InventoryGroup::ContainsItem(const ItemPtr& item) const {
  return item && std::any_of(slots_.begin(), slots_.end(), [&](const Slot& s) { return s.second == item; });
}

bool InventoryGroup::TryGetItem(const std::string& name, ItemPtr& item) const {
  const Slot* s = Find(name);
  // The output is always overwritten. True together with a null item means an empty slot, so
  // callers have to test the item as well.
  item = s ? s->second : nullptr;
  return s != nullptr;
}

ItemPtr InventoryGroup::operator[](const std::string& name) const {
  // Unlike a map's operator, an unknown name adds nothing and yields null.
  const Slot* s = Find(name);
  return s ? s->second : nullptr;
}

std::vector<std::string> InventoryGroup::Inputs() const {
  std::vector<std::string> out;
  for (const auto& s : slots_) out.push_back(s.first);
  return out;
}

std::vector<std::string> InventoryGroup::FreeInputs() const {
  std::vector<std::string> out;
  for (const auto& s : slots_)
    if (!s.second) out.push_back(s.first);
  return out;
}

std::vector<std::string> InventoryGroup::AssignedInputs() const {
  std::vector<std::string> out;
  for (const auto& s : slots_)
    if (s.second) out.push_back(s.first);
  return out;
}

std::vector<ItemPtr> InventoryGroup::Items() const {
  std::vector<ItemPtr> out;
  for (const auto& s : slots_)
    if (s.second) out.push_back(s.second);
  return out;
}

}  // namespace VarnelFPSRuntime::SystemModules::InventoryModules
