#pragma once
// The inventory of named groups of slots. An item always goes into the group named by
// its type; each slot is named after the input that selects it.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "inventory/group/inventory_group.h"
#include "inventory/inventory_system.h"
#include "player/common/input_links.h"

namespace VarnelFPSRuntime::SystemModules::InventoryModules {

class GroupInventorySystem : public InventorySystem {
 public:
  GroupDictionary groups;
  std::string startInputKey;

  void Start() override;
  void OnDisable() override;

  bool AddItem(const ItemPtr& item) override;
  bool RemoveItem(const ItemPtr& item) override;
  std::vector<ItemPtr> Items() const override;
  std::vector<std::string> Inputs() const;

  // Puts `item` where the held one of its type is (or the first slot of its group) and
  // draws it. Refused while a routine runs, and for a type no group takes.
  virtual bool SwapItem(const ItemPtr& item);
  bool HasSpace(const std::string& groupId) const;
  bool TryGetItem(const std::string& input, ItemPtr& item) const;
  InventoryGroup* TryGetGroup(const std::string& name);
  const InventoryGroup* TryGetGroup(const std::string& name) const;
  bool ContainsGroup(const std::string& name) const { return TryGetGroup(name) != nullptr; }
  bool ContainsInput(const std::string& name) const;
  bool ContainsInput(const std::string& groupId, const std::string& name) const;
  bool ContainsItem(const ItemPtr& item) const;
  bool ContainsItem(const std::string& groupId, const ItemPtr& item) const;

  // What a slot's input does: draws the slot's item unless that slot is already the
  // selected one, and records it as selected. False when nothing was drawn.
  bool SelectSlot(const std::string& input);

  const GroupDictionary& GetGroups() const { return groups; }
  void SetGroups(GroupDictionary g) { groups = std::move(g); }
  const std::optional<std::string>& GetLastUsedGroupName() const { return lastUsedGroupId_; }
  void SetLastUsedGroupName(std::optional<std::string> g) { lastUsedGroupId_ = std::move(g); }
  const std::optional<std::string>& GetLastUsedInputKey() const { return lastUsedInputKey_; }
  void SetLastUsedInputKey(std::optional<std::string> k) { lastUsedInputKey_ = std::move(k); }

 protected:
  virtual void RegisterInputs();
  engine::Routine ItemProcessing(std::string key, ItemPtr item) override;
  // The group of the first slot of that name.
  const std::string* GroupOfInput(const std::string& input) const;
  void RecordLastUsed(const std::string& group, const std::string& input);
  // An item a swap pushed out of its slot.
  virtual void OnItemLeft(const ItemPtr&) {}
  // The slot the game's current weapon names (test mode off).
  virtual std::optional<std::string> StartupSlot() const { return std::nullopt; }

  std::map<std::string, std::function<void()>> inputEventCache_;
  InputLinks::ActionSubscriptions slotInputs_;

 private:
  std::optional<std::string> lastUsedGroupId_;
  std::optional<std::string> lastUsedInputKey_;
};

}  // namespace VarnelFPSRuntime::SystemModules::InventoryModules
