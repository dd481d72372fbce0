// The equip, hide and toss flow: the order and timing of its events, what pre-empts
// what, the single view model on screen, the cache of view models, and forced tosses.
#include <gtest/gtest.h>

#include "tests/inventory/inventory_fixture.h"
#include "tests/support/log_capture.h"

using namespace inventory_test;

namespace {

// One group with four slots. MakeItem gives its items the type "Rifle" by default, so AddItem puts
// them here, one slot each, in the order they are added.
const std::vector<std::pair<std::string, std::vector<std::string>>> kRifleGroup = {
    {"Rifle", {"Rifle_Key", "SubMac_key", "Shotgun_Key", "Macgun_Key"}}};

// The four times all differ, so a wait taken from the wrong item or the wrong field would shift a
// logged time. The first second covers A's own draw, and both logs are cleared after it so that
// only the change to B is compared.
TEST_F(InventoryTest, EquippingBOverAHidesAForItsTimeThenDrawsBForItsTime) {
  auto* w = MakeInventory(kRifleGroup);
  auto a = MakeItem("A", "Rifle", /*select=*/0.5f, /*hide=*/0.25f);
  auto b = MakeItem("B", "Rifle", /*select=*/0.75f, /*hide=*/0.125f);
  ASSERT_TRUE(w->AddItem(a));
  ASSERT_TRUE(w->AddItem(b));
  player->SetActive(true);
  Frames(1);
  w->UseItem(a);
  Seconds(1);
  ASSERT_EQ(w->GetEquippedItem(), a);
  events.clear();
  journal.entries.clear();

  const float t0 = Now();
  w->UseItem(b);
  // Gives null when the inventory has no view model for B. It is asked straight after UseItem,
  // before a frame has run, while A still has its whole hide time ahead.
  auto* bTrigger = [&]() -> Trigger* {
    engine::Transform* t = nullptr;
    return w->TryGetItemTransform(b, t) ? t->gameObject()->GetComponent<Trigger>() : nullptr;
  }();
  EXPECT_EQ(bTrigger, nullptr) << "B's view model is made only once A is away";
  Seconds(2);
  // Times are whole frames of 1/16 s: A's hide time, then B's select time on top.
  const std::vector<std::string> want = {"hide @" + std::to_string(t0 + 0.25f),
                                         "started B @" + std::to_string(t0 + 0.25f),
                                         "performed B @" + std::to_string(t0 + 0.25f + 0.75f)};
  // Whole strings can be compared because 1/16 s is exact in binary: 0.25 s is 4 frames and 0.75 s
  // is 12, so B is ready 16 frames after t0.
  EXPECT_EQ(events, want);
  EXPECT_EQ(journal.entries, (std::vector<std::string>{"push A", "pull B"}));
  EXPECT_EQ(w->GetEquippedItem(), b);
  EXPECT_EQ(Shown(), std::vector<std::string>{"B"});
}

// The Trigger stands in the animation's behaviour list, and its enabled flag is sampled 0.25 s
// into a 0.5 s draw, again 0.25 s after that draw is due to end, and one frame into a 0.25 s
// holster.
TEST_F(InventoryTest, BehavioursAreOffWhileTheViewModelMoves) {
  auto* w = MakeInventory(kRifleGroup);
  auto a = MakeItem("A", "Rifle", 0.5f, 0.25f);
  w->AddItem(a);
  player->SetActive(true);
  Frames(1);
  w->UseItem(a);
  engine::Transform* t = nullptr;
  // This holds before any frame has run: with nothing in hand to put away first, UseItem creates
  // the view model within the call.
  ASSERT_TRUE(w->TryGetItemTransform(a, t));
  auto* trigger = t->gameObject()->GetComponent<Trigger>();
  Seconds(0.25f);
  EXPECT_FALSE(trigger->enabled()) << "mid-draw";
  Seconds(0.5f);
  EXPECT_TRUE(trigger->enabled());
  w->HideItem(true);
  Frames(1);
  EXPECT_FALSE(trigger->enabled()) << "mid-holster";
}

// Switching the player off stops the routine before it reaches the step that turns the behaviours
// back on, so they have to be restored some other way. Both routines are cut, since each switches
// the behaviours off.
TEST_F(InventoryTest, ARoutineEndedByDeactivationLeavesTheBehavioursOn) {
  struct Case {
    const char* name;
    bool holster;  // else cut short mid-draw
  };
  for (const Case& c : {Case{"mid-draw", false}, Case{"mid-holster", true}}) {
    SCOPED_TRACE(c.name);
    auto* w = MakeInventory(kRifleGroup);
    auto a = MakeItem("A", "Rifle", 0.5f, 0.5f);
    w->AddItem(a);
    player->SetActive(true);
    Frames(1);
    w->UseItem(a);
    // The holster case first lets the 0.5 s draw finish, so the routine cut short below is the
    // hide and not the draw.
    if (c.holster) {
      Seconds(1);
      w->HideItem(true);
    }
    engine::Transform* t = nullptr;
    ASSERT_TRUE(w->TryGetItemTransform(a, t));
    auto* trigger = t->gameObject()->GetComponent<Trigger>();
    // Half of the 0.5 s that either routine takes, which leaves it under way when the player is
    // switched off.
    Seconds(0.25f);
    ASSERT_FALSE(trigger->enabled());
    // The player's object goes away with the routine half done, and comes back.
    player->SetActive(false);
    Frames(1);
    player->SetActive(true);
    Frames(1);
    EXPECT_FALSE(w->IsProcessing());
    EXPECT_TRUE(trigger->enabled()) << "the gun must not stay unable to shoot";
    // The next pass builds another player in the same world, so this one is destroyed and a frame
    // is run to let it go.
    engine::Destroy(w->gameObject());
    Frames(1);
  }
}

// Only an equip may replace a routine that is running. The first half tries a swap, a hide and a
// toss during A's draw and finds A still held and owned; the second half equips C during A's toss.
TEST_F(InventoryTest, EquipPreemptsARunningRoutineOtherKeysAreRefused) {
  auto* w = MakeInventory(kRifleGroup);
  auto a = MakeItem("A"), b = MakeItem("B"), c = MakeItem("C");
  for (auto& i : {a, b, c}) w->AddItem(i);
  player->SetActive(true);
  Frames(1);
  w->UseItem(a);
  // Two of the eight frames of A's 0.5 s draw, so the requests that follow arrive while it is
  // busy.
  Frames(2);
  ASSERT_TRUE(w->IsProcessing());
  EXPECT_FALSE(w->SwapItem(b)) << "a swap waits for the draw";
  EXPECT_FALSE(w->StartItemProcessing("Hide", a, false));
  w->TossItem(a);
  w->HideItem(true);
  Seconds(1);
  EXPECT_EQ(w->GetEquippedItem(), a) << "neither the toss nor the hide ran";
  EXPECT_TRUE(w->ContainsItem(a));

  // A toss under way is cancelled by an equip.
  w->TossItem(a);
  // The toss removes the item only after A's 0.25 s hide time, which is four frames. The equip
  // comes after one, so A is still in its slot when the toss is dropped.
  Frames(1);
  w->UseItem(c);
  Seconds(2);
  EXPECT_TRUE(w->ContainsItem(a)) << "the toss was cancelled";
  EXPECT_EQ(w->GetEquippedItem(), c);
}

// The count is checked on every frame, since two models shown together for a moment would leave no
// trace in the final state. Zero is allowed as well: between a holster and the next draw nothing
// need be out.
TEST_F(InventoryTest, CuttingAnyDrawShortLeavesOneViewModelOnScreen) {
  auto* w = MakeInventory(kRifleGroup);
  auto a = MakeItem("A"), b = MakeItem("B"), c = MakeItem("C");
  for (auto& i : {a, b, c}) w->AddItem(i);
  player->SetActive(true);
  Frames(1);
  // The very first draw, cut short, then a second draw cut short in turn.
  w->UseItem(a);
  Frames(2);
  w->UseItem(b);
  // A's hide time is 0.25 s, or four frames, so six frames cover the change from A to B and stop
  // before B's eight-frame draw can have finished.
  for (int f = 0; f < 6; ++f) {
    Frames(1);
    EXPECT_LE(Shown().size(), 1u) << "frame " << f;
  }
  w->UseItem(c);
  // Putting B away takes 4 frames and drawing C takes 8, so 40 leave ample room for a late second
  // model to show up.
  for (int f = 0; f < 40; ++f) {
    Frames(1);
    EXPECT_LE(Shown().size(), 1u) << "frame " << f;
  }
  EXPECT_EQ(Shown(), std::vector<std::string>{"C"});
  EXPECT_EQ(w->GetEquippedItem(), c);
}

// HideItem(true) puts the held item away and HideItem(false) brings it back. IsEquipped tells
// whether the item is out, while GetEquippedItem keeps naming it when hidden, which is how the
// second call knows what to draw.
TEST_F(InventoryTest, HidingTwiceHidesThenShowsTheSameItem) {
  auto* w = MakeInventory(kRifleGroup);
  auto a = MakeItem("A", "Rifle", 0.5f, 0.25f);
  w->AddItem(a);
  player->SetActive(true);
  Frames(1);
  w->UseItem(a);
  Seconds(1);
  events.clear();
  w->HideItem(true);
  // Half of the 0.25 s hide time; the next wait brings the total to 0.375 s, past its end.
  Seconds(0.125f);
  EXPECT_TRUE(w->IsEquipped()) << "still on its way down";
  Seconds(0.25f);
  EXPECT_FALSE(w->IsEquipped());
  EXPECT_EQ(w->GetEquippedItem(), a) << "hidden, still the equipped item";
  w->HideItem(false);
  Seconds(1);
  EXPECT_TRUE(w->IsEquipped());
  ASSERT_EQ(events.size(), 3u);
  // rfind with position 0 can match only at the start of the string, so this checks the event's
  // name and leaves out the time after it.
  EXPECT_EQ(events[0].rfind("hide", 0), 0u);
  EXPECT_EQ(events[1].rfind("started A", 0), 0u);
  EXPECT_EQ(events[2].rfind("performed A", 0), 0u);
}

TEST_F(InventoryTest, ViewModelsAreMadeOnceAndKeptHidden) {
  auto* w = MakeInventory(kRifleGroup);
  auto a = MakeItem("A"), b = MakeItem("B");
  w->AddItem(a);
  w->AddItem(b);
  player->SetActive(true);
  Frames(1);
  // Five draws of two items. Each change needs 0.25 s to hide and 0.5 s to draw, so one second
  // lets it finish before the next.
  for (auto& i : {a, b, a, b, a}) {
    w->UseItem(i);
    Seconds(1);
  }
  // Copies also counts inactive view models, so 1 means that the hidden one was used again and not
  // replaced.
  EXPECT_EQ(Copies("A"), 1);
  EXPECT_EQ(Copies("B"), 1);
  EXPECT_EQ(Shown(), std::vector<std::string>{"A"});
}

// A view model without an identifier does not say which item it belongs to, so a search by
// identifier alone would miss it and make another on each draw. Bare is drawn three times here and
// must give one copy and one log line.
TEST_F(InventoryTest, AViewModelWithoutIdentifierIsReportedOnceAndNotCopiedPerDraw) {
  testing_support::LogCapture log;
  auto* w = MakeInventory(kRifleGroup);
  auto bare = MakeItem("Bare", "Rifle", 0.25f, 0.25f, /*identifier=*/false);
  auto b = MakeItem("B");
  w->AddItem(bare);
  w->AddItem(b);
  player->SetActive(true);
  Frames(1);
  for (auto& i : {bare, b, bare, b, bare}) {
    w->UseItem(i);
    Seconds(1);
  }
  EXPECT_EQ(Copies("Bare"), 1);
  EXPECT_EQ(Shown(), std::vector<std::string>{"Bare"});
  EXPECT_EQ(log.Count("no item identifier"), 1);
}

// The player is put together by hand because MakeInventory would create its own empty container.
// The placed model comes from A's own prefab, so its identifier names A, and that is what lets the
// inventory match the two.
TEST_F(InventoryTest, ViewModelsPlacedBeforehandAreUsedNotMadeAgain) {
  auto a = MakeItem("A");
  player = world->CreateGameObject("Player");
  player->SetActive(false);
  engine::GameObject* guns = world->CreateGameObject("Guns", player->transform());
  engine::GameObject* placed = world->Instantiate(a->firstPersonObject, nullptr, nullptr, guns->transform());
  placed->SetActive(false);
  auto* w = player->AddComponent<inv::WeaponInventorySystem>();
  w->container = engine::Ref<engine::Transform>(guns->transform());
  inv::InventoryGroup g;
  // The item goes straight into the slot of the group, without AddItem of the inventory.
  g.AddSlot("Rifle_Key", a);
  w->groups.emplace_back("Rifle", std::move(g));
  player->SetActive(true);
  Frames(1);
  w->UseItem(a);
  Seconds(1);
  EXPECT_EQ(Copies("A"), 1);
  EXPECT_EQ(w->GetEquippedTransform(), placed->transform());
}

TEST_F(InventoryTest, RemovingTheEquippedItemLeavesNoHandleBehind) {
  auto* w = MakeInventory(kRifleGroup);
  auto a = MakeItem("A");
  w->AddItem(a);
  player->SetActive(true);
  Frames(1);
  w->UseItem(a);
  Seconds(1);
  ASSERT_TRUE(w->IsEquipped());
  EXPECT_TRUE(w->RemoveItem(a));
  // The item and its transform are both cleared within RemoveItem, before a frame has run. A
  // transform kept any longer would point at a view model that is going away.
  EXPECT_EQ(w->GetEquippedItem(), nullptr);
  EXPECT_EQ(w->GetEquippedTransform(), nullptr);
  Frames(1);
  EXPECT_EQ(Copies("A"), 0) << "its view model went with it";
  // The inputs on the next frames find nothing to hide or toss.
  w->HideItem(true);
  w->TossItem();
  Frames(2);
  EXPECT_FALSE(w->IsProcessing());
}

TEST_F(InventoryTest, ForcedTossesHideAtOnceAndForgetTheEquippedItem) {
  struct Case {
    const char* name;
    bool all;
    size_t left;
  };
  for (const Case c : {Case{"equipped only", false, 1}, Case{"everything", true, 0}}) {
    SCOPED_TRACE(c.name);
    // Each pass needs a new world and player. SetUp replaces the world but leaves the event log as
    // it was, which is why the log is cleared before the toss.
    SetUp();
    auto* w = MakeInventory(kRifleGroup);
    auto a = MakeItem("A"), b = MakeItem("B");
    w->AddItem(a);
    w->AddItem(b);
    player->SetActive(true);
    Frames(1);
    w->UseItem(a);
    Seconds(1);
    events.clear();
    if (c.all) w->TossAllItemsForce();
    else w->TossItemForce();
    // No frame runs between the toss and these checks, so all of this must happen inside the call.
    // One event is expected even when two items are tossed, as only one of them was out.
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(w->GetEquippedItem(), nullptr);
    EXPECT_EQ(w->GetEquippedTransform(), nullptr);
    EXPECT_EQ(w->Items().size(), c.left);
    EXPECT_TRUE(Shown().empty());
  }
}

// With a hide time of 0.5 s the item is still owned after 0.25 s and gone by 0.75 s. TossItem
// without an argument takes the equipped item.
TEST_F(InventoryTest, TossWaitsTheHideThenRemoves) {
  auto* w = MakeInventory(kRifleGroup);
  auto a = MakeItem("A", "Rifle", 0.25f, 0.5f);
  w->AddItem(a);
  player->SetActive(true);
  Frames(1);
  w->UseItem(a);
  Seconds(1);
  w->TossItem();
  Seconds(0.25f);
  EXPECT_TRUE(w->ContainsItem(a));
  Seconds(0.5f);
  EXPECT_FALSE(w->ContainsItem(a));
  EXPECT_EQ(w->GetEquippedItem(), nullptr);
}

// These are plain items with no view model, so using them starts no timed routine and the result
// can be checked without running a frame. The second item leaves reusable at its default, and that
// is enough for it to be removed.
TEST_F(InventoryTest, NonReusableItemsLeaveAfterUseReusableOnesStay) {
  auto* w = MakeInventory({{"Consumable", {"One", "Two"}}});
  auto keep = std::make_shared<inv::InventoryItem>();
  keep->itemName = "Map";
  keep->itemType = "Consumable";
  keep->reusable = true;
  auto once = std::make_shared<inv::InventoryItem>();
  once->itemName = "Bandage";
  once->itemType = "Consumable";
  w->AddItem(keep);
  w->AddItem(once);
  player->SetActive(true);
  Frames(1);
  w->UseItem(keep);
  w->UseItem(once);
  EXPECT_TRUE(w->ContainsItem(keep));
  EXPECT_FALSE(w->ContainsItem(once));
}

TEST_F(InventoryTest, FindingByName) {
  auto* w = MakeInventory({{"Rifle", {"1", "2", "3"}}, {"Pistol", {"4"}}});
  auto a = MakeItem("A"), a2 = MakeItem("A"), p = MakeItem("P", "Pistol");
  // A and A2 share a name and land in slots "1" and "2"; P goes to the other group. A search for
  // one item gives the first match in slot order.
  for (auto& i : {a, p, a2}) w->AddItem(i);
  EXPECT_EQ(w->FindItem("A"), a);
  EXPECT_EQ(w->FindItem("Z"), nullptr);
  ASSERT_TRUE(w->FindAllItem("A").has_value());
  EXPECT_EQ(*w->FindAllItem("A"), (std::vector<inv::ItemPtr>{a, a2}));
  EXPECT_FALSE(w->FindAllItem("Z").has_value()) << "none, not an empty list";
  EXPECT_EQ(w->FindItem<inv::EquippableItem>(), a);
}

TEST(InventoryItemTest, CustomDataIsHandedOutOnlyAsItsOwnType) {
  using CV = inv::InventoryItem::CustomValue;
  inv::InventoryItem item;
  EXPECT_TRUE(item.AddCustomData("rounds", CV::ValueType::Integer, CV::FromInteger(30)));
  EXPECT_FALSE(item.AddCustomData("rounds", CV::ValueType::Integer, CV::FromInteger(5))) << "the key is taken";
  struct Case {
    const char* key;
    CV::ValueType asked;
    bool found;
  };
  for (const Case c : {Case{"rounds", CV::ValueType::Integer, true}, Case{"rounds", CV::ValueType::Float, false},
                       Case{"missing", CV::ValueType::Integer, false}}) {
    SCOPED_TRACE(c.key);
    // The output starts as a string, a type that no lookup here asks for, so a failed call that
    // wrote to it would be noticed.
    CV out = CV::FromString("untouched");
    EXPECT_EQ(item.TryGetCustomData(c.key, c.asked, out), c.found);
    if (c.found) EXPECT_EQ(out.GetInteger(), 30);
    else EXPECT_EQ(out.GetString(), "untouched");
  }
  EXPECT_FALSE(item.TrySetCustomData("rounds", CV::FromFloat(2.5f))) << "another type";
  EXPECT_FALSE(item.TrySetCustomData("missing", CV::FromInteger(1)));
  // A set succeeds only for a key that exists and a value of the type it was added with; the
  // refused calls above leave the 30 in place.
  EXPECT_TRUE(item.TrySetCustomData("rounds", CV::FromInteger(12)));
  CV out;
  ASSERT_TRUE(item.TryGetCustomData("rounds", CV::ValueType::Integer, out));
  EXPECT_EQ(out.GetInteger(), 12);
  EXPECT_TRUE(item.RemoveCustomData("rounds"));
  EXPECT_FALSE(item.ContainsCustomData("rounds"));
}

}  // namespace
