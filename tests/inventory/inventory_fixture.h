#pragma once
// A world with a player holding a weapon inventory under a container, items whose view
// models record their draws and holsters, and a log of the inventory's events with the
// game time they came at.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "inventory/group/weapon_inventory_system.h"
#include "inventory/items/equippable_object.h"
#include "tests/support/stepping.h"

namespace inventory_test {

namespace inv = VarnelFPSRuntime::SystemModules::InventoryModules;

// Exact in binary: waits end on whole frames.
inline constexpr float kDt = 1.f / 16.f;

struct Journal {
  std::vector<std::string> entries;
  void Add(const std::string& e) { entries.push_back(e); }
};

// A view model that notes its pull and push in the journal.
class RecordingAnimation : public inv::EquippableObjectAnimationSystem {
 public:
  Journal* journal = nullptr;
  std::string name;
  void PlayPullAnimation() override {
    if (journal) journal->Add("pull " + name);
  }
  void PlayPushAnimation() override {
    if (journal) journal->Add("push " + name);
  }
};

// A behaviour the animation switches off while the view model moves.
class Trigger : public engine::Component {};

class InventoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::log::SetConsoleEnabled(false);
    world = std::make_unique<engine::World>();
    world->MakeCurrent();
  }
  void TearDown() override {
    inv::WeaponInventorySystem::SetCurrentWeaponSource(nullptr);
    world.reset();
  }

  // An item with a registered view model that carries the identifier (unless told
  // not to) and a recording animation whose behaviour list holds one Trigger.
  inv::EquippablePtr MakeItem(const std::string& name, const std::string& type = "Rifle", float select = 0.5f,
                              float hide = 0.25f, bool identifier = true) {
    auto item = std::make_shared<inv::EquippableItem>();
    item->itemName = name;
    item->itemType = type;
    item->selectTime = select;
    item->hideTime = hide;
    item->reusable = true;
    item->firstPersonObject = "inventory-test-" + name + std::to_string(++serial_);
    std::weak_ptr<inv::EquippableItem> weak = item;
    Journal* j = &journal;
    engine::World::RegisterPrefab(item->firstPersonObject, [weak, j, name, identifier] {
      engine::GameObject* go = engine::CreateGameObject(name);
      if (identifier) go->AddComponent<inv::EquippableObjectIdentifier>()->item = weak.lock();
      auto* anim = go->AddComponent<RecordingAnimation>();
      anim->journal = j;
      anim->name = name;
      anim->behaviours.emplace_back(go->AddComponent<Trigger>());
      return go;
    });
    return item;
  }

  // The player: a root with a "Guns" container holding the inventory's view models.
  inv::WeaponInventorySystem* MakeInventory(const std::vector<std::pair<std::string, std::vector<std::string>>>& groups,
                                            bool testMode = true) {
    player = world->CreateGameObject("Player");
    player->SetActive(false);
    engine::GameObject* guns = world->CreateGameObject("Guns", player->transform());
    auto* w = player->AddComponent<inv::WeaponInventorySystem>();
    w->container = engine::Ref<engine::Transform>(guns->transform());
    w->IstestWeapon = testMode;
    w->options = inv::WeaponInventorySystem::OnlyUniqueItem | inv::WeaponInventorySystem::DisposeEquppableItem;
    for (const auto& [name, slots] : groups) {
      inv::InventoryGroup g;
      for (const auto& s : slots) g.AddSlot(s);
      w->groups.emplace_back(name, std::move(g));
    }
    Listen(w);
    return w;
  }
  void Listen(inv::WeaponInventorySystem* w) {
    w->OnEquipStartedCallback.Add([this](const inv::EquippablePtr& i) { Note("started " + i->itemName); });
    w->OnEquipPerformedCallback.Add([this](const inv::EquippablePtr& i) { Note("performed " + i->itemName); });
    w->OnHideCallback.Add([this] { Note("hide"); });
  }
  void Note(const std::string& what) { events.push_back(what + " @" + std::to_string(Now())); }
  float Now() const { return world->time().time; }
  void Frames(int n) { testing_support::TickFrames(*world, n, kDt); }
  void Seconds(float s) { testing_support::TickSeconds(*world, s, kDt); }

  // The view models under the container that are out.
  std::vector<std::string> Shown() const {
    std::vector<std::string> out;
    for (engine::Transform* c : player->transform()->Find("Guns")->children())
      if (c->gameObject()->activeSelf() && !c->gameObject()->IsDestroyPending()) out.push_back(c->gameObject()->name());
    return out;
  }
  int Copies(const std::string& name) const {
    int n = 0;
    for (engine::Transform* c : player->transform()->Find("Guns")->children())
      n += c->gameObject()->name() == name && !c->gameObject()->IsDestroyPending();
    return n;
  }

  std::unique_ptr<engine::World> world;
  engine::GameObject* player = nullptr;
  Journal journal;
  std::vector<std::string> events;
  int serial_ = 0;
};

}  // namespace inventory_test
