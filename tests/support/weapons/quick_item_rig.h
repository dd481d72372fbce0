#pragma once
// A weapon inventory on a holder object with a rifle in slot "1" and one more item in
// slot "2" (a grenade, a knife), both made from registered templates: what a quick
// throw or quick attack switches between. Frames are 0.05 s; the items draw in 0.1 s
// and go away in 0.1 s.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/input/input_receiver.h"
#include "engine/base/log.h"
#include "engine/input/devices.h"
#include "engine/input/touch_controls.h"
#include "engine/physics/physics.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "inventory/group/weapon_inventory_system.h"
#include "inventory/items/equippable_object.h"
#include "tests/support/stepping.h"

namespace quick_item_rig {

namespace inv = VarnelFPSRuntime::SystemModules::InventoryModules;

inline inv::EquippablePtr MakeItem(const std::string& name) {
  auto item = std::make_shared<inv::EquippableItem>();
  item->itemName = name;
  item->itemType = "Rifle";
  item->reusable = true;
  item->firstPersonObject = "FP test " + name;
  item->selectTime = 0.1f;
  item->hideTime = 0.1f;
  return item;
}

class QuickItemRig : public ::testing::Test {
 protected:
  static constexpr float kFrame = 0.05f;

  // `build` adds the second item's components to its view model (made active; the
  // inventory puts it away).
  void Build(const std::string& name, std::function<void(engine::GameObject*)> build) {
    engine::log::SetConsoleEnabled(false);
    engine::input::ResetDevices();
    engine::input::touch::TouchControls::Reset();
    VarnelFPSRuntime::CoreModules::InputSystem::InputReceiver::Initialize();
    world = std::make_unique<engine::World>();
    world->MakeCurrent();
    rifle = MakeItem("rifle");
    item = MakeItem(name);
    for (const auto& it : {rifle, item}) {
      auto make = it == item ? build : std::function<void(engine::GameObject*)>{};
      engine::World::RegisterPrefab(it->firstPersonObject, [it, make] {
        engine::GameObject* g = engine::CreateGameObject(it->itemName);
        g->AddComponent<inv::EquippableObjectIdentifier>()->item = it;
        if (make) make(g);
        return g;
      });
    }
    player = world->CreateGameObject("player");
    player->SetTag("Player");
    holder = world->CreateGameObject("holder", player->transform());
    holder->SetActive(false);  // set up before it wakes and makes the view models
    inventory = holder->AddComponent<inv::WeaponInventorySystem>();
    inventory->container = engine::Ref<engine::Transform>(holder->transform());
    inventory->options = inv::WeaponInventorySystem::OnlyUniqueItem |
                         inv::WeaponInventorySystem::CreateAllEquppableItemsOnAwake;
    inv::InventoryGroup group;
    group.AddSlot("1", rifle);
    group.AddSlot("2", item);
    inventory->groups.emplace_back("Rifle", std::move(group));
    holder->SetActive(true);
    Frames(2);
    inventory->UseItem(rifle);
    Settle();
  }
  void TearDown() override {
    world.reset();
    VarnelFPSRuntime::CoreModules::InputSystem::InputReceiver::Shutdown();
    engine::input::ResetDevices();
    engine::log::SetConsoleEnabled(true);
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      engine::input::Update();
      world->Tick(kFrame);
    }
  }
  void Seconds(float s) { Frames(static_cast<int>(s / kFrame + 0.5f)); }
  void Settle() {
    for (int i = 0; i < 100 && inventory->IsProcessing(); ++i) Frames(1);
  }
  engine::GameObject* ViewOf(const inv::EquippablePtr& it) const {
    engine::Transform* t = inventory->ItemTransform(it.get());
    return t ? t->gameObject() : nullptr;
  }

  std::unique_ptr<engine::World> world;
  inv::EquippablePtr rifle, item;
  engine::GameObject* player = nullptr;
  engine::GameObject* holder = nullptr;
  inv::WeaponInventorySystem* inventory = nullptr;
};

}  // namespace quick_item_rig
