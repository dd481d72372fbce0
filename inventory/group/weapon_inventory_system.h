#pragma once
// The player's weapons: the group inventory with unique items, view models made up
// front or on first draw and destroyed on removal if asked, and the scroll input
// stepping through the slots. On the game's player the weapon chosen outside the level
// (through the registered ICurrentWeaponSource) is drawn at start.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/scene/object.h"
#include "inventory/group/group_inventory_system.h"

namespace VarnelFPSRuntime::SystemModules::InventoryModules {

// The game's answer to "which weapon did the player pick": a slot name.
class ICurrentWeaponSource {
 public:
  virtual ~ICurrentWeaponSource() = default;
  virtual std::string CurrentWeaponSlot() = 0;
};

class WeaponInventorySystem : public GroupInventorySystem {
 public:
  enum Options : int32_t {
    None = 0,
    OnlyUniqueItem = 1,
    CreateAllEquppableItemsOnAwake = 4,
    DisposeEquppableItem = 8,
    Everything = -1,
  };

  int32_t options = OnlyUniqueItem;
  std::vector<EquippablePtr> initOnAwake;
  bool scrollItems = false;
  float scrollSensitivity = 0.5f;
  std::set<std::string> ignoreGroups;

  // The game registers its manager here (a scene object, followed weakly).
  static void SetCurrentWeaponSource(ICurrentWeaponSource* source);

  void Awake() override;
  void Update() override;

  bool AddItem(const ItemPtr& item) override;
  bool RemoveItem(const ItemPtr& item) override;
  // Refuses an item already held in any slot, so that no weapon sits in two.
  bool SwapItem(const ItemPtr& item) override;

  // Reads the scroll input and steps (see ScrollBy).
  virtual void OnScrollItem();
  // One step of the slot cycle for a scroll value: beyond the sensitivity, forwards
  // for positive values, backwards for negative ones, wrapping, skipping ignored groups.
  void ScrollBy(float value);

  int32_t GetOptions() const { return options; }
  void SetOptions(int32_t o) { options = o; }
  const std::vector<std::string>& inputList() const { return inputList_; }

 protected:
  std::optional<std::string> StartupSlot() const override;
  void OnItemLeft(const ItemPtr& item) override;

 private:
  void DisposeObject(const ItemPtr& item);
  std::vector<std::string> inputList_;
};

}  // namespace VarnelFPSRuntime::SystemModules::InventoryModules
