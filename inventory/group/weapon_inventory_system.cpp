/*
 * Adds option-driven rules to the group inventory and lets the scroll input walk through its
 * slots. Awake fills the inventory or prepares the view models, then fixes the list of inputs that
 * scrolling cycles through. Adding and swapping first check uniqueness; removal and swapped-out
 * items go through DisposeObject, which destroys the view model only if the options ask for it.
 * ScrollBy starts from the last used input kept by the base class, so scrolling and direct
 * selection continue from each other.
 */
#include "inventory/group/weapon_inventory_system.h"

#include <algorithm>
#include <cmath>

#include "core/input/input_receiver.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace VarnelFPSRuntime::SystemModules::InventoryModules {

namespace {
using CoreModules::InputSystem::InputReceiver;
// Shared by all instances.
engine::Ref<ICurrentWeaponSource> gSource;
}  // namespace

void WeaponInventorySystem::SetCurrentWeaponSource(ICurrentWeaponSource* source) {
  gSource = engine::Ref<ICurrentWeaponSource>(source);
}

void WeaponInventorySystem::Awake() {
  // The base first records the view models already under the container; the loop below then skips
  // those items instead of making a second copy.
  InventorySystem::Awake();
  if (options & CreateAllEquppableItemsOnAwake) {
    for (const auto& item : Items()) {
      EquippablePtr eq = AsEquippable(item);
      if (eq && !ItemTransform(eq.get())) InstantiateItemObject(eq);
    }
  } else {
    for (const auto& item : initOnAwake)
      if (item) AddItem(item);
  }
  // A snapshot: slots added to a group later do not join the scroll cycle.
  inputList_ = Inputs();
}

void WeaponInventorySystem::Update() {
  if (scrollItems) OnScrollItem();
}

bool WeaponInventorySystem::AddItem(const ItemPtr& item) {
  if ((options & OnlyUniqueItem) && ContainsItem(item)) return false;
  return GroupInventorySystem::AddItem(item);
}

bool WeaponInventorySystem::RemoveItem(const ItemPtr& item) {
  // Checked up front so that the view model of an item not stored here is never destroyed.
  if (!item || !ContainsItem(item)) return false;
  DisposeObject(item);
  return GroupInventorySystem::RemoveItem(item);
}

bool WeaponInventorySystem::SwapItem(const ItemPtr& item) {
  if ((options & OnlyUniqueItem) && ContainsItem(item)) return false;
  return GroupInventorySystem::SwapItem(item);
}

void WeaponInventorySystem::OnItemLeft(const ItemPtr& item) { DisposeObject(item); }

void WeaponInventorySystem::DisposeObject(const ItemPtr& item) {
  // Without the option both the object and its entry stay, ready for the next draw.
  if (!(options & DisposeEquppableItem)) return;
  EquippablePtr eq = AsEquippable(item);
  if (!eq) return;
  if (engine::Transform* t = ItemTransform(eq.get())) {
    // The equipped state is dropped before the object is destroyed, so that it does not go on
    // referring to it.
    if (t == GetEquippedTransform()) ForgetEquipped(item);
    engine::Destroy(t->gameObject());
  }
  RemoveItemHash(eq);
}

std::optional<std::string> WeaponInventorySystem::StartupSlot() const {
  // The group the game keeps its guns in; without it (or without the game's answer)
  // the first slot there is.
  constexpr const char* kGameGroup = "Rifle";
  const InventoryGroup* g = TryGetGroup(kGameGroup);
  if (ICurrentWeaponSource* s = gSource.get(); s && g) {
    const std::string slot = s->CurrentWeaponSlot();
    if (g->ContainsInput(slot)) return slot;
  }
  // The fallback runs from the game's slot to the group's first slot, then to the first slot of
  // any group that has one. The slot returned may be empty, in which case SelectSlot draws
  // nothing.
  if (g && !g->slots().empty()) return g->slots().front().first;
  for (const auto& [name, group] : groups)
    if (!group.slots().empty()) return group.slots().front().first;
  return std::nullopt;
}

void WeaponInventorySystem::OnScrollItem() {
  ScrollBy(InputReceiver::ScrollItemsAction().ReadValue<float>());
}

void WeaponInventorySystem::ScrollBy(float v) {
  if (v == 0 || !std::isfinite(v)) return;
  const int count = static_cast<int>(inputList_.size());
  // With a single slot there is nothing to step to; a scroll of any strength then only draws that
  // slot if no weapon is out.
  if (count <= 1) {
    if (!IsEquipped() && !inputList_.empty())
      if (auto it = inputEventCache_.find(inputList_.front()); it != inputEventCache_.end()) it->second();
    return;
  }
  if (!(std::fabs(v) > scrollSensitivity)) return;
  // When nothing was used yet, or the last input is not in the list, counting starts at index 0,
  // so the first forward step lands on index 1.
  int a = 0;
  if (const auto& last = GetLastUsedInputKey()) {
    auto it = std::find(inputList_.begin(), inputList_.end(), *last);
    if (it != inputList_.end()) a = static_cast<int>(it - inputList_.begin());
  }
  const int step = v > 0 ? 1 : -1;
  int c = a;
  for (int tried = 0; tried < count; ++tried) {
    // The remainder of a negative number is negative in C++, hence the added count: stepping back
    // from 0 with 4 slots gives -1, then 3. Forwards from 3 gives 0.
    c = ((c + step) % count + count) % count;
    // A full round without a usable slot leaves the selection as it was.
    if (c == a) break;
    for (const auto& [name, group] : groups) {
      if (ignoreGroups.count(name) || !group.ContainsInput(inputList_[c])) continue;
      ItemPtr item;
      group.TryGetItem(inputList_[c], item);
      if (item) UseItem(item);
      // Recorded even when the slot is empty: the current weapon stays out, but the next scroll
      // goes on from here instead of stopping at the gap.
      RecordLastUsed(name, inputList_[c]);
      return;
    }
  }
}

}  // namespace VarnelFPSRuntime::SystemModules::InventoryModules
