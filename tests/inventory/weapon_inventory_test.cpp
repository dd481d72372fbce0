// Groups and slots of the weapon inventory: adding into the item's group, the start-up
// draw from the game's choice, slot selection by input and by scroll, swaps, the weapon
// and ammunition pickups.
#include <gtest/gtest.h>

#include "core/input/input_receiver.h"
#include "engine/input/devices.h"
#include "inventory/loot/loot_ammo.h"
#include "inventory/loot/loot_weapon.h"
#include "tests/inventory/inventory_fixture.h"
#include "tests/support/input/input_test_support.h"
#include "weapons/ammo/reload_system.h"

using namespace inventory_test;

namespace {

using VarnelFPSRuntime::CoreModules::InputSystem::InputReceiver;
using VarnelFPSRuntime::SystemModules::LootObject;
namespace wm = VarnelFPSRuntime::WeaponModules;

// Slot names, used both as input keys and for building the items. Their order matters: the first
// is the fallback of the start-up draw, and guns[i] sits in slot kKeys[i].
const std::vector<std::string> kKeys = {"Rifle_Key", "SubMac_key", "Shotgun_Key", "Macgun_Key"};

// Plays the game's part in the start-up draw by answering with whatever slot name the test set.
// The inventory keeps a static pointer to it, so the fixture's TearDown clears that pointer before
// the world that owns this component is destroyed.
class Source : public engine::Component, public inv::ICurrentWeaponSource {
 public:
  std::string slot;
  std::string CurrentWeaponSlot() override { return slot; }
};

struct WeaponInventory : InventoryTest {
  // The four guns of the game's player, one in each slot of the group "Rifle".
  inv::WeaponInventorySystem* FourGuns(bool testMode = false) {
    auto* w = MakeInventory({{"Rifle", kKeys}}, testMode);
    for (const auto& k : kKeys) {
      // The item's name is the key up to the underscore: "Shotgun_Key" gives a gun called
      // "Shotgun". Slot names and item names therefore differ in the tests that use these guns.
      guns.push_back(MakeItem(k.substr(0, k.find('_')), "Rifle", 0.25f, 0.125f));
      w->AddItem(guns.back());
    }
    return w;
  }
  // In slot order. SetUp does not empty it, so a test that calls SetUp again for each case has to
  // clear it as well.
  std::vector<inv::EquippablePtr> guns;
};

// Walks one group of two slots through its whole life, so each check depends on the ones before
// it. The overloads that choose a slot themselves return its name, or nullopt when they did
// nothing; those that are given a slot name return a bool.
TEST(InventoryGroupTest, SlotsTable) {
  auto a = std::make_shared<inv::InventoryItem>(), b = std::make_shared<inv::InventoryItem>();
  inv::InventoryGroup g;
  EXPECT_TRUE(g.AddSlot("1"));
  EXPECT_TRUE(g.AddSlot("2"));
  EXPECT_FALSE(g.AddSlot("1")) << "names are unique";
  EXPECT_EQ(g.AddItem(nullptr), std::nullopt);
  EXPECT_EQ(g.AddItem(a), "1");
  EXPECT_EQ(g.FreeInputs(), std::vector<std::string>{"2"});
  EXPECT_EQ(g.AddItem(b), "2");
  EXPECT_EQ(g.AddItem(a), std::nullopt) << "full";
  // Slot "1" now holds b, and so does slot "2": the group itself does not keep items unique. The
  // second call finds no a left to replace.
  EXPECT_EQ(g.ReplaceItem(a, b), "1");
  EXPECT_EQ(g.ReplaceItem(a, b), std::nullopt);
  EXPECT_FALSE(g.AddItem("", a));
  EXPECT_FALSE(g.AddItem("9", a));
  // Slot "2" still held b, so adding by name overwrites what is there, unlike adding without a
  // name, which needs a free slot.
  EXPECT_TRUE(g.AddItem("2", a));
  EXPECT_EQ(g.RemoveItem(a), "2");
  // Starts as a so that the null expected below must have been written by the call. A true result
  // says that the slot exists, not that it is filled.
  inv::ItemPtr out = a;
  EXPECT_TRUE(g.TryGetItem("2", out)) << "an empty slot still exists";
  EXPECT_EQ(out, nullptr);
  EXPECT_FALSE(g.TryGetItem("3", out));
  EXPECT_EQ(g.AssignedInputs(), std::vector<std::string>{"1"});
  EXPECT_TRUE(g.RemoveItem("1"));
  EXPECT_FALSE(g.RemoveItem(""));
  EXPECT_TRUE(g.Items().empty());
}

TEST_F(WeaponInventory, ItemsGoIntoTheirTypesGroupOnlyOnce) {
  auto* w = MakeInventory({{"Rifle", {"1", "2"}}, {"Pistol", {"3"}}});
  auto r = MakeItem("R"), p = MakeItem("P", "Pistol"), q = MakeItem("Q", "Pistol"), x = MakeItem("X", "Laser");
  EXPECT_TRUE(w->AddItem(r));
  // The group still has slot "2" free, so it is the OnlyUniqueItem option set by the fixture that
  // refuses R here, not a lack of space.
  EXPECT_FALSE(w->AddItem(r)) << "unique items";
  EXPECT_TRUE(w->AddItem(p));
  EXPECT_FALSE(w->AddItem(q)) << "its group is full";
  EXPECT_FALSE(w->AddItem(x)) << "no group takes its type";
  EXPECT_FALSE(w->RemoveItem(x));
  EXPECT_TRUE(w->ContainsItem("Pistol", p));
  EXPECT_FALSE(w->ContainsItem("Rifle", p));
  EXPECT_EQ(w->Items(), (std::vector<inv::ItemPtr>{r, p}));
  // Inputs lists all slots, filled or not, group by group, while Items skips the empty ones.
  EXPECT_EQ(w->Inputs(), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_TRUE(w->HasSpace("Rifle"));
  EXPECT_FALSE(w->HasSpace("Pistol"));
  EXPECT_FALSE(w->HasSpace("Laser"));
}

// One start-up situation and the slot that should be drawn in it. The items are named after their
// whole slot key, so drawn is compared with both the item's name and the last used key.
struct StartCase {
  const char* name;
  bool source;          // a game manager answers
  const char* slot;     // what it answers
  bool rifleGroup;      // the guns sit in the group "Rifle"
  const char* drawn;
};

class StartUp : public WeaponInventory, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartUp, DrawsTheGamesWeaponOrTheFirstSlot) {
  const StartCase& c = GetParam();
  // Test mode is off, as the start-up draw is what is under test: nothing below calls UseItem or
  // SelectSlot.
  auto* w = MakeInventory({{c.rifleGroup ? "Rifle" : "Guns", kKeys}}, /*testMode=*/false);
  for (const auto& k : kKeys) {
    guns.push_back(MakeItem(k, c.rifleGroup ? "Rifle" : "Guns"));
    w->AddItem(guns.back());
  }
  // The source must be in place before the player is activated, because the choice is made as the
  // inventory starts.
  if (c.source) {
    auto* s = world->CreateGameObject("GameManager")->AddComponent<Source>();
    s->slot = c.slot;
    inv::WeaponInventorySystem::SetCurrentWeaponSource(s);
  }
  player->SetActive(true);
  Seconds(1);
  ASSERT_NE(w->GetEquippedItem(), nullptr);
  EXPECT_EQ(w->GetEquippedItem()->itemName, c.drawn);
  EXPECT_EQ(w->GetLastUsedInputKey(), std::optional<std::string>(c.drawn));
  EXPECT_EQ(Shown(), std::vector<std::string>{c.drawn});
}

// The first two cases follow the source's answer; the other three fall back to the first slot. In
// the last one a slot called "Shotgun_Key" does exist, but in the group "Guns", and the answer is
// looked up only in "Rifle".
INSTANTIATE_TEST_SUITE_P(Cases, StartUp,
                         ::testing::Values(StartCase{"gun_2_is_the_shotgun", true, "Shotgun_Key", true, "Shotgun_Key"},
                                           StartCase{"machine_gun", true, "Macgun_Key", true, "Macgun_Key"},
                                           StartCase{"no_manager", false, "", true, "Rifle_Key"},
                                           StartCase{"unknown_slot", true, "Pistol_Key", true, "Rifle_Key"},
                                           StartCase{"no_rifle_group", true, "Shotgun_Key", false, "Rifle_Key"}),
                         [](const auto& i) { return std::string(i.param.name); });

struct ScrollCase {
  const char* name;
  const char* from;
  float value;
  const char* to;  // the slot selected after
};

class Scroll : public WeaponInventory, public ::testing::WithParamInterface<ScrollCase> {};

// With the grenades ignored the scroll runs round three slots: Rifle_Key, SubMac_key, Pistol_Key.
// Each case selects its starting slot, scrolls once and looks at where it ended.
TEST_P(Scroll, StepsStrictlyBeyondTheSensitivityAndWraps) {
  const ScrollCase& c = GetParam();
  // Two groups; the scroll skips the grenades.
  auto* w = MakeInventory({{"Rifle", {"Rifle_Key", "SubMac_key"}}, {"Grenade", {"Grenade_Key"}}, {"Pistol", {"Pistol_Key"}}});
  w->ignoreGroups = {"Grenade"};
  for (auto [n, t] : {std::pair{"Rifle_Key", "Rifle"}, {"SubMac_key", "Rifle"}, {"Grenade_Key", "Grenade"},
                      {"Pistol_Key", "Pistol"}}) {
    guns.push_back(MakeItem(n, t, 0.125f, 0.125f));
    w->AddItem(guns.back());
  }
  player->SetActive(true);
  Frames(1);
  w->SelectSlot(c.from);
  // Covers the starting draw. After the scroll the same wait covers 0.125 s to hide the old item
  // and 0.125 s to draw the new one.
  Seconds(1);
  ASSERT_EQ(w->GetLastUsedInputKey(), std::optional<std::string>(c.from));
  w->ScrollBy(c.value);
  Seconds(1);
  EXPECT_EQ(w->GetLastUsedInputKey(), std::optional<std::string>(c.to));
  EXPECT_EQ(w->GetEquippedItem()->itemName, c.to);
}

// The sensitivity is 0.5 by default, and the value must go beyond it in either direction: 0.5 and
// -0.5 do nothing, 0.51 moves one slot. The size of the value adds no further steps.
INSTANTIATE_TEST_SUITE_P(Cases, Scroll,
                         ::testing::Values(ScrollCase{"at_the_threshold_nothing", "Rifle_Key", 0.5f, "Rifle_Key"},
                                           ScrollCase{"below_backwards_nothing", "SubMac_key", -0.5f, "SubMac_key"},
                                           ScrollCase{"just_over_forwards", "Rifle_Key", 0.51f, "SubMac_key"},
                                           ScrollCase{"backwards", "SubMac_key", -1.f, "Rifle_Key"},
                                           ScrollCase{"forwards_skips_ignored_group", "SubMac_key", 1.f, "Pistol_Key"},
                                           ScrollCase{"last_wraps_to_first", "Pistol_Key", 1.f, "Rifle_Key"},
                                           ScrollCase{"first_wraps_to_last", "Rifle_Key", -1.f, "Pistol_Key"},
                                           ScrollCase{"backwards_skips_ignored_group", "Pistol_Key", -1.f, "SubMac_key"}),
                         [](const auto& i) { return std::string(i.param.name); });

// Sends the scroll through the input devices instead of calling ScrollBy. Device and receiver
// state is global, so it is reset before the test and again after it, to keep it away from other
// tests.
TEST_F(WeaponInventory, TheScrollInputSteps) {
  engine::input::ResetDevices();
  InputReceiver::Initialize();
  auto* w = FourGuns(true);
  w->scrollItems = true;
  player->SetActive(true);
  Frames(1);
  // Starts on the last slot, so that one step forward has to wrap. A notch counted twice would end
  // on SubMac_key.
  w->SelectSlot("Macgun_Key");
  Seconds(1);
  engine::input::Script::MouseScroll({0, 1});
  // The devices are updated before each world tick, so the inventory reads that frame's input.
  // Twenty frames are 1.25 s, far more than the 0.375 s needed to change guns, and would also
  // expose a notch that goes on stepping.
  for (int f = 0; f < 20; ++f) {
    engine::input::Update();
    world->Tick(kDt);
  }
  EXPECT_EQ(w->GetLastUsedInputKey(), std::optional<std::string>("Rifle_Key")) << "one notch, one step, wrapping";
  InputReceiver::Shutdown();
  engine::input::ResetDevices();
}

TEST_F(WeaponInventory, SlotInputsSelectAndTheSelectedSlotIsLeftAlone) {
  engine::input::ResetDevices();
  // Slots named after actions of the asset answer to them in test mode.
  auto asset = std::make_shared<engine::input::InputActionAsset>();
  auto* map = asset->AddMap("Weapons");
  for (const char* k : {"Rifle_Key", "SubMac_key"}) map->AddAction(k, engine::input::ActionType::Button);
  map->FindAction("Rifle_Key")->AddBinding("<Keyboard>/1");
  map->FindAction("SubMac_key")->AddBinding("<Keyboard>/2");
  InputReceiver::Initialize();
  InputReceiver::SetAsset(asset);
  auto* w = FourGuns(true);
  player->SetActive(true);
  Frames(1);
  // One frame with the key down and one with it up. Without the release, the second press of the
  // same key would not count as a new one.
  auto press = [&](engine::input::Key k) {
    engine::input::Script::KeyDown(k);
    engine::input::Update();
    world->Tick(kDt);
    engine::input::Script::KeyUp(k);
    engine::input::Update();
    world->Tick(kDt);
  };
  press(engine::input::Key::Digit2);
  Seconds(1);
  EXPECT_EQ(w->GetEquippedItem(), guns[1]);
  events.clear();
  // Digit2 again, with its gun already in hand. Drawing it again would log at least a start event.
  press(engine::input::Key::Digit2);
  Seconds(1);
  EXPECT_TRUE(events.empty()) << "the slot already selected draws nothing";
  press(engine::input::Key::Digit1);
  Seconds(1);
  EXPECT_EQ(w->GetEquippedItem(), guns[0]);
  // "Shotgun" is the name of the gun; its slot is "Shotgun_Key".
  EXPECT_FALSE(w->SelectSlot("Shotgun")) << "no such slot";
  InputReceiver::Shutdown();
  engine::input::ResetDevices();
}

// FourGuns leaves test mode off, so the first second goes to the start-up draw, and only then is
// the shotgun selected. The found gun shares its type, so it takes over the slot of the one in
// hand.
TEST_F(WeaponInventory, ASwapPutsTheNewWeaponInTheHeldOnesSlot) {
  auto* w = FourGuns();
  player->SetActive(true);
  Seconds(1);
  w->SelectSlot("Shotgun_Key");
  Seconds(1);
  ASSERT_EQ(w->GetEquippedItem(), guns[2]);
  auto found = MakeItem("Found", "Rifle", 0.25f, 0.125f);
  EXPECT_TRUE(w->SwapItem(found));
  Seconds(1);
  EXPECT_EQ(w->GetEquippedItem(), found);
  inv::ItemPtr inSlot;
  w->TryGetItem("Shotgun_Key", inSlot);
  EXPECT_EQ(inSlot, found);
  EXPECT_FALSE(w->ContainsItem(guns[2])) << "the held one is gone";
  // Copies counts hidden view models too, so 0 means that it was destroyed and not just put away.
  EXPECT_EQ(Copies("Shotgun"), 0) << "and its view model with it";
  EXPECT_EQ(w->GetLastUsedInputKey(), std::optional<std::string>("Shotgun_Key"));
  EXPECT_EQ(Shown(), std::vector<std::string>{"Found"});
}

// The held gun is a rifle and the new one a pistol, so the slot in hand cannot take it. Both
// pistol slots are full: P3 goes into the first, P1 is dropped, and the rifle stays although it
// was the one being held.
TEST_F(WeaponInventory, ASwapOfAnotherTypeFillsTheFirstSlotOfItsGroup) {
  auto* w = MakeInventory({{"Rifle", {"Rifle_Key"}}, {"Pistol", {"P1", "P2"}}});
  auto r = MakeItem("R"), p1 = MakeItem("P1", "Pistol"), p2 = MakeItem("P2", "Pistol"), p3 = MakeItem("P3", "Pistol");
  for (auto& i : {r, p1, p2}) w->AddItem(i);
  player->SetActive(true);
  Frames(1);
  w->SelectSlot("Rifle_Key");
  Seconds(1);
  ASSERT_EQ(w->GetEquippedItem(), r);
  EXPECT_TRUE(w->SwapItem(p3));
  Seconds(1);
  inv::ItemPtr first;
  w->TryGetItem("P1", first);
  EXPECT_EQ(first, p3);
  EXPECT_TRUE(w->ContainsItem(r));
  EXPECT_FALSE(w->ContainsItem(p1));
  EXPECT_EQ(w->GetEquippedItem(), p3);
}

// Either refusal has to come before anything is changed. The wait afterwards would bring out a
// hide or a draw that had been started all the same, and the count of four shows that no slot was
// emptied or filled.
TEST_F(WeaponInventory, SwapsNeverDoubleAWeaponOrDrawOneNoGroupHolds) {
  auto* w = FourGuns();
  player->SetActive(true);
  Seconds(1);
  ASSERT_EQ(w->GetEquippedItem(), guns[0]);
  EXPECT_FALSE(w->SwapItem(guns[2])) << "already in a slot";
  auto laser = MakeItem("Laser", "Laser");
  EXPECT_FALSE(w->SwapItem(laser)) << "no group for its type";
  Seconds(1);
  EXPECT_EQ(w->GetEquippedItem(), guns[0]);
  EXPECT_EQ(w->Items().size(), 4u);
  EXPECT_EQ(Copies("Laser"), 0);
}

// ------------------------------------------------------------------ pickups

struct Looter : WeaponInventory {
  // Puts a pickup on an object of its own. The world owns it, so the pointer is good only until
  // the pickup is looted and a frame has run.
  template <class T>
  T* Loot(const char* name) {
    engine::GameObject* go = world->CreateGameObject(name);
    return go->AddComponent<T>();
  }
  // The transform handed to the pickups as the looter. It is the player's root, the same object
  // that holds the inventory.
  engine::Transform* Eye() { return player->transform(); }
};

// The code tells beforehand what the pickup would do: 0 for nothing, 1 for a free slot, 2 for a
// swap with the gun in hand. Each case reads the code, runs the pickup and checks that the two
// agree.
TEST_F(Looter, WeaponPickupCodesAndOutcomes) {
  struct Case {
    const char* name;
    int slots;         // of the group "Rifle"; -1: the looter has no inventory
    bool owned;        // the pickup's weapon is one the looter carries
    int code;
    bool looted;
  };
  const Case cases[] = {
      {"no inventory", -1, false, 0, false},
      {"free slot", 3, false, 1, true},
      {"full group swaps", 2, false, 2, true},
      {"already carried", 2, true, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh world for each case. The guns of the last case are dropped here too, so that guns[0]
    // and guns[1] are the ones made in this pass.
    SetUp();
    guns.clear();
    inv::WeaponInventorySystem* w = nullptr;
    if (c.slots >= 0) {
      std::vector<std::string> slots(kKeys.begin(), kKeys.begin() + c.slots);
      w = MakeInventory({{"Rifle", slots}});
      // Two guns in any case: with three slots one stays free, with two the group is full.
      for (int i = 0; i < 2; ++i) {
        guns.push_back(MakeItem(kKeys[i]));
        w->AddItem(guns.back());
      }
    } else {
      player = world->CreateGameObject("Player");
    }
    player->SetActive(true);
    Frames(1);
    if (w) w->SelectSlot(kKeys[0]);
    Seconds(1);
    auto* loot = Loot<inv::LootWeapon>("Dropped");
    loot->item = c.owned ? guns[1] : MakeItem("Dropped");
    // A value that no case expects, so a call that leaves the code alone cannot pass for a 0.
    int32_t code = -1;
    loot->CalculateMessageCode(Eye(), code);
    EXPECT_EQ(code, c.code);
    // Kept because the pickup's object is destroyed once looted, and the item is compared after
    // more frames have run.
    const inv::EquippablePtr offered = loot->item;
    EXPECT_EQ(loot->Execute(Eye()), c.looted);
    EXPECT_EQ(loot->gameObject()->IsDestroyPending(), c.looted);
    Seconds(1);
    if (w && c.looted) EXPECT_EQ(w->GetEquippedItem(), offered);
    // Only the free slot adds a third gun. A swap trades one for another, and a refusal changes
    // nothing.
    if (w) EXPECT_EQ(w->Items().size(), static_cast<size_t>(c.code == 1 ? 3 : 2));
  }
}

// Null stands for a looter that is not there. Both entry points of both pickups must return false,
// and the box must keep its five rounds and stay active.
TEST_F(Looter, ExecutingForNobodyTakesNothing) {
  auto* ammo = Loot<inv::LootAmmo>("Box");
  auto* weapon = Loot<inv::LootWeapon>("Gun");
  ammo->count = 5;
  EXPECT_FALSE(ammo->Execute(nullptr));
  EXPECT_FALSE(ammo->OnLoot(nullptr));
  EXPECT_FALSE(weapon->Execute(nullptr));
  EXPECT_FALSE(weapon->OnLoot(nullptr));
  EXPECT_EQ(ammo->count, 5);
  Frames(1);
  EXPECT_TRUE(ammo->gameObject()->activeSelf());
}

// Each case lists the rounds stored and offered before the loot and after it. In the first, 80 of
// 100 leaves room for 20, so 20 of the 50 move and 30 remain. The empty box shows that code and
// result can differ: its code is 0, yet Execute returns true.
TEST_F(Looter, AmmunitionTakesWhatFitsAndKeepsTheRest) {
  struct Case {
    const char* name;
    bool reserve;            // the weapon has a reload system (else a magazine only)
    int stored, capacity;    // reserve (or magazine) now and at most
    int offered;
    bool owned;
    int code;                // before the loot
    bool looted;
    int storedAfter, leftAfter;
  };
  const Case cases[] = {
      {"50 into 20 free takes 20", true, 80, 100, 50, true, 1, true, 100, 30},
      {"all fits", true, 10, 100, 50, true, 1, true, 60, 0},
      {"full reserve takes nothing and stays", true, 100, 100, 50, true, 0, false, 100, 50},
      {"magazine only", false, 5, 30, 10, true, 1, true, 15, 0},
      {"magazine only, partly", false, 25, 30, 10, true, 1, true, 30, 5},
      {"weapon not carried", true, 10, 100, 50, false, 0, false, 10, 50},
      {"empty box", true, 10, 100, 0, true, 0, true, 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    guns.clear();
    auto* w = MakeInventory({{"Rifle", {"Rifle_Key"}}});
    auto gun = MakeItem("Gun");
    w->AddItem(gun);
    player->SetActive(true);
    Frames(1);
    // The gun has to be drawn first, because the ammunition component goes on its view model and
    // that exists only after a draw.
    w->SelectSlot("Rifle_Key");
    Seconds(1);
    engine::GameObject* model = w->GetEquippedTransform()->gameObject();
    wm::AmmoSystem* store = nullptr;
    // Rounds go into the clip count where there is a reload system and into the magazine where
    // there is only an AmmoSystem. One pointer of the base type holds either.
    if (c.reserve) {
      auto* r = model->AddComponent<wm::WeaponStandardReloadSystem>();
      r->SetMaxClipCount(c.capacity);
      r->SetClipCount(c.stored);
      store = r;
    } else {
      store = model->AddComponent<wm::AmmoSystem>();
      store->SetMaxAmmoCount(c.capacity);
      store->SetAmmoCount(c.stored);
    }
    auto* box = Loot<inv::LootAmmo>("Box");
    // The other gun is never added to the inventory, so the box finds no weapon to fill.
    box->weaponItem = c.owned ? gun : MakeItem("Other");
    box->count = c.offered;
    int32_t code = -1;
    box->CalculateMessageCode(Eye(), code);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(box->Execute(Eye()), c.looted);
    // The cast down is valid only because reserve says that the store was created as a reload
    // system above.
    const int after = c.reserve ? static_cast<wm::WeaponReloadSystem*>(store)->GetClipCount() : store->GetAmmoCount();
    EXPECT_EQ(after, c.storedAfter);
    EXPECT_EQ(box->count, c.leftAfter);
    // Rounds only move between box and gun: 80 + 50 before is 100 + 30 after. This would catch a
    // wrong pair of numbers in the table as well.
    EXPECT_EQ(after + box->count, c.stored + c.offered) << "no round lost or made";
    EXPECT_EQ(box->gameObject()->IsDestroyPending(), c.looted);
  }
}

}  // namespace
