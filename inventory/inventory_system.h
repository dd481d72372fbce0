#pragma once
// The player's store of items and the flow that shows one held item at a time: equip
// (put the current one away, then draw the new one), hide/show, toss. Each step waits
// the item's hide or select time while its view model plays the holster or draw.
// Where items are kept is the subclass's business (groups of slots, say).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/coroutines/coroutine_object.h"
#include "engine/base/callback.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/routine.h"
#include "inventory/items/items.h"
#include "player/common/input_links.h"

namespace engine {
class Transform;
}

namespace VarnelFPSRuntime::SystemModules::InventoryModules {

class InventorySystem : public engine::Component {
 public:
  InventorySystem();
  ~InventorySystem() override;

  engine::Ref<engine::Transform> container;  // parent of every first-person object
  bool IstestWeapon = false;

  engine::CallbackList<const EquippablePtr&> OnEquipStartedCallback;
  engine::CallbackList<const EquippablePtr&> OnEquipPerformedCallback;
  engine::CallbackList<> OnHideCallback;
  engine::CallbackList<const ItemPtr&> OnTossItemCallback;

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

  virtual void UseItem(const ItemPtr& item);
  virtual void TossItem(const ItemPtr& item);
  virtual void TossItem();
  virtual void TossItemForce();
  virtual void TossAllItemsForce();
  virtual void HideItem(bool shown);
  virtual void HideItemForce(bool shown);
  virtual engine::Transform* InstantiateItemObject(const EquippablePtr& item);
  virtual void RegisterInputActions();
  virtual void RemoveInputActions();

  virtual bool AddItem(const ItemPtr& item) = 0;
  virtual bool RemoveItem(const ItemPtr& item) = 0;
  virtual std::vector<ItemPtr> Items() const = 0;

  virtual ItemPtr FindItem(const std::string& name) const;
  // Every item of that name; none (not an empty list) when there is no such item.
  virtual std::optional<std::vector<ItemPtr>> FindAllItem(const std::string& name) const;
  template <class T> std::shared_ptr<T> FindItem() const;
  template <class T> std::optional<std::vector<std::shared_ptr<T>>> FindAllItem() const;

  bool IsEquipped() const;
  bool IsProcessing() const { return itemProcessing_.IsProcessing(); }
  // Starts the item routine with any key; false when refused.
  bool StartItemProcessing(const std::string& key, const ItemPtr& item, bool force);

  bool AddItemHash(const EquippablePtr& item, engine::Transform* node);
  bool RemoveItemHash(const EquippablePtr& item);
  bool TryGetItemTransform(const EquippablePtr& item, engine::Transform*& node) const;
  // The view model of an item the player holds, when it was made.
  engine::Transform* ItemTransform(const InventoryItem* item) const;

  const EquippablePtr& GetEquippedItem() const { return equippedItem_; }
  engine::Transform* GetEquippedTransform() const { return equippedTransform_.get(); }

  static void RegisterItemCallback(engine::Component* owner, const ItemPtr& item);
  static void InvokeItemCallback(const ItemPtr& item);

 protected:
  // The routine behind equip, toss, hide and show; subclasses add keys.
  virtual engine::Routine ItemProcessing(std::string key, ItemPtr item);
  // Puts away what is shown, waiting its hide time; nothing to wait when nothing is out.
  engine::Routine HideCurrentItem();
  // Brings `item` out, waiting its select time.
  engine::Routine DrawItem(EquippablePtr item);
  // Runs a used item's calls; a used item that is not reusable leaves the inventory.
  void OnUseItem(const ItemPtr& item);
  // What a toss leaves in the world: nothing yet.
  virtual void OnTossItem(const ItemPtr& item);
  // Forgets the equipped item when it is `item` (it left the inventory).
  void ForgetEquipped(const ItemPtr& item);
  void HideShownNow();

  EquippablePtr equippedItem_;
  engine::Ref<engine::Transform> equippedTransform_;

 private:
  CoreModules::Coroutines::CoroutineObject<std::string, ItemPtr> itemProcessing_;
  // The item whose object is out (set when its draw begins, before it is equipped).
  EquippablePtr shownItem_;
  std::map<const EquippableItem*, std::pair<EquippablePtr, engine::Ref<engine::Transform>>> objects_;
  InputLinks::ActionSubscriptions inputs_;
};

template <class T>
std::shared_ptr<T> InventorySystem::FindItem() const {
  for (const auto& i : Items())
    if (auto t = std::dynamic_pointer_cast<T>(i)) return t;
  return nullptr;
}

template <class T>
std::optional<std::vector<std::shared_ptr<T>>> InventorySystem::FindAllItem() const {
  std::vector<std::shared_ptr<T>> out;
  for (const auto& i : Items())
    if (auto t = std::dynamic_pointer_cast<T>(i)) out.push_back(t);
  if (out.empty()) return std::nullopt;
  return out;
}

}  // namespace VarnelFPSRuntime::SystemModules::InventoryModules
