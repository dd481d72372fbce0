/*
 * Maps slot inputs to items and swaps items between slots, on top of the base inventory's draw and
 * holster routines. An input leads to its group, then to the slot's item, which goes to UseItem;
 * the group and input are then remembered as last used. That memory stops a repeated press from
 * drawing the same slot again. Storage calls pick the group by the item's type, while lookups by
 * input take the first group that has such a slot. A swap runs as one more key of the base's item
 * routine.
 */
#include "inventory/group/group_inventory_system.h"

#include "core/input/input_receiver.h"
#include "engine/base/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace VarnelFPSRuntime::SystemModules::InventoryModules {

namespace {
using CoreModules::InputSystem::InputReceiver;
}  // namespace

void GroupInventorySystem::Start() {
  // The base registers the item callbacks first, since RegisterInputs may already draw and use an
  // item.
  InventorySystem::Start();
  RegisterInputs();
  // The cache is filled only when IstestWeapon is set; otherwise startInputKey finds nothing here
  // and StartupSlot decides.
  if (auto it = inputEventCache_.find(startInputKey); it != inputEventCache_.end()) it->second();
}

void GroupInventorySystem::OnDisable() {
  slotInputs_.Clear();
  InventorySystem::OnDisable();
}

void GroupInventorySystem::RegisterInputs() {
  inputEventCache_.clear();
  // Clearing first keeps a second call from subscribing the same slots twice.
  slotInputs_.Clear();
  if (IstestWeapon) {
    for (const auto& [groupName, group] : groups)
      for (const auto& slot : group.slots()) {
        const std::string input = slot.first;
        // If two groups name the same input, only the first is wired up. SelectSlot resolves the
        // input the same way, through GroupOfInput.
        if (inputEventCache_.count(input)) continue;
        engine::input::InputAction* action = InputReceiver::Asset().FindAction(input);
        if (!action) continue;
        // The lambdas copy the input name, because the loop's string is gone by the time they run.
        inputEventCache_[input] = [this, input] { SelectSlot(input); };
        slotInputs_.OnPerformed(*action, [this, input](const auto&) { SelectSlot(input); });
      }
    return;
  }
  // The game's player: no slot inputs; the weapon chosen outside the level is drawn.
  if (std::optional<std::string> slot = StartupSlot()) SelectSlot(*slot);
}

bool GroupInventorySystem::SelectSlot(const std::string& input) {
  // Compares with the last recorded slot, not with what is on screen, so selecting a holstered
  // weapon's slot again does not draw it.
  if (lastUsedInputKey_ && *lastUsedInputKey_ == input) return false;
  const std::string* group = GroupOfInput(input);
  if (!group) return false;
  ItemPtr item;
  TryGetItem(input, item);
  // An empty slot leaves the record untouched, so the previous slot still counts as selected.
  if (!item) return false;
  UseItem(item);
  RecordLastUsed(*group, input);
  return true;
}

void GroupInventorySystem::RecordLastUsed(const std::string& group, const std::string& input) {
  lastUsedGroupId_ = group;
  lastUsedInputKey_ = input;
}

// The result points at the key stored in groups and is valid only until groups is changed.
const std::string* GroupInventorySystem::GroupOfInput(const std::string& input) const {
  for (const auto& [name, group] : groups)
    if (group.ContainsInput(input)) return &name;
  return nullptr;
}

// ------------------------------------------------------------------ storage

bool GroupInventorySystem::AddItem(const ItemPtr& item) {
  // Fails for a null item, for a type without a group and for a full group.
  InventoryGroup* g = item ? TryGetGroup(item->itemType) : nullptr;
  return g && g->AddItem(item).has_value();
}

bool GroupInventorySystem::RemoveItem(const ItemPtr& item) {
  InventoryGroup* g = item ? TryGetGroup(item->itemType) : nullptr;
  if (!g || !g->RemoveItem(item)) return false;
  // Only after the slot has let go of the item, so a failed removal leaves the equipped state
  // alone.
  ForgetEquipped(item);
  return true;
}

std::vector<ItemPtr> GroupInventorySystem::Items() const {
  std::vector<ItemPtr> out;
  for (const auto& [name, group] : groups)
    for (const auto& i : group.Items()) out.push_back(i);
  return out;
}

std::vector<std::string> GroupInventorySystem::Inputs() const {
  std::vector<std::string> out;
  for (const auto& [name, group] : groups)
    for (const auto& s : group.Inputs()) out.push_back(s);
  return out;
}

bool GroupInventorySystem::HasSpace(const std::string& groupId) const {
  const InventoryGroup* g = TryGetGroup(groupId);
  return g && !g->FreeInputs().empty();
}

bool GroupInventorySystem::TryGetItem(const std::string& input, ItemPtr& item) const {
  for (const auto& [name, group] : groups)
    if (group.TryGetItem(input, item)) return item != nullptr;
  item = nullptr;
  return false;
}

InventoryGroup* GroupInventorySystem::TryGetGroup(const std::string& name) {
  for (auto& [n, g] : groups)
    if (n == name) return &g;
  return nullptr;
}

const InventoryGroup* GroupInventorySystem::TryGetGroup(const std::string& name) const {
  for (const auto& [n, g] : groups)
    if (n == name) return &g;
  return nullptr;
}

bool GroupInventorySystem::ContainsInput(const std::string& name) const { return GroupOfInput(name) != nullptr; }

bool GroupInventorySystem::ContainsInput(const std::string& groupId, const std::string& name) const {
  const InventoryGroup* g = TryGetGroup(groupId);
  return g && g->ContainsInput(name);
}

bool GroupInventorySystem::ContainsItem(const ItemPtr& item) const {
  for (const auto& [n, g] : groups)
    if (g.ContainsItem(item)) return true;
  return false;
}

bool GroupInventorySystem::ContainsItem(const std::string& groupId, const ItemPtr& item) const {
  const InventoryGroup* g = TryGetGroup(groupId);
  return g && g->ContainsItem(item);
}

// ------------------------------------------------------------------ swap

bool GroupInventorySystem::SwapItem(const ItemPtr& item) {
  // Drawn from no group it would be held but owned by no slot: lost at the next switch.
  if (!item || !AsEquippable(item) || !ContainsGroup(item->itemType)) return false;
  return StartItemProcessing("Swap", item, false);
}

engine::Routine GroupInventorySystem::ItemProcessing(std::string key, ItemPtr item) {
  // The base handles its own keys and does nothing for "Swap". Key and item are taken by value
  // because the coroutine still needs them after it has been suspended.
  co_await InventorySystem::ItemProcessing(key, item);
  if (key != "Swap") co_return;
  EquippablePtr eq = AsEquippable(item);
  if (!eq) co_return;
  // Holstering comes before any slot changes: it needs the equipped transform, which
  // ForgetEquipped clears and OnItemLeft may destroy.
  co_await HideCurrentItem();
  // A copy, because ForgetEquipped empties equippedItem_ while the old item is still needed below.
  EquippablePtr held = equippedItem_;
  if (held && held->itemType == eq->itemType) {
    InventoryGroup* g = TryGetGroup(held->itemType);
    if (g) {
      OnTossItem(held);
      if (std::optional<std::string> slot = g->ReplaceItem(held, eq)) {
        ForgetEquipped(held);
        OnItemLeft(held);
        RecordLastUsed(held->itemType, *slot);
      }
    }
  } else if (InventoryGroup* g = TryGetGroup(eq->itemType); g && !g->slots().empty()) {
    // Nothing of this type is in hand, so the first slot is taken even if a later one is free.
    // With slots 1 (full) and 2 (empty), the item in 1 leaves and the new one goes into 1.
    const auto& first = g->slots().front();
    if (first.second) {
      ItemPtr old = first.second;
      OnTossItem(old);
      ForgetEquipped(old);
      OnItemLeft(old);
    }
    const std::string slot = first.first;
    g->AddItem(slot, eq);
    RecordLastUsed(eq->itemType, slot);
  }
  co_await DrawItem(eq);
  // Using the item comes last: a non-reusable one is removed again here, which requires it to be
  // in its slot already.
  OnUseItem(item);
}

}  // namespace VarnelFPSRuntime::SystemModules::InventoryModules
