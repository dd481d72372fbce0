/*
 * Checks how EventSystem finds the UI element under a point and how it turns pointer phases into
 * enter, down, up, click and drag events. The HitTest cases build canvases and boxes, then query
 * the raycast or tap and count button clicks. The PointerEvents cases share one canvas with two
 * Probe boxes, inject phases through Send and read back what the probes logged. EventSystem keeps
 * state per pointer id between calls, so the order of phases matters: a Move or Up means something
 * only after the Down that it follows.
 */
#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/text.h"
#include "tests/support/ui/ui_test_support.h"

namespace ui_test {
namespace {

using HitTest = UIFixture;

TEST_F(HitTest, TopmostTargetWinsBySortingOrderThenSiblingOrder) {
  Canvas* low = MakeCanvas("low", 0);
  Canvas* high = MakeCanvas("high", 5);
  Image* under = MakeBox(high->transform(), "under", 100, 100, 200, 200);
  Image* over = MakeBox(high->transform(), "over", 150, 150, 200, 200);  // later sibling: drawn on top
  Image* bottomCanvasBox = MakeBox(low->transform(), "lowbox", 0, 0, 1280, 720);
  EventSystem* es = EventSystem::Current();

  // "over" spans 150 to 350 and "under" 100 to 300, so (200, 200) lies in both and the later
  // sibling wins, while (120, 120) is inside "under" alone. (1000, 600) misses both and falls
  // through to the lower canvas.
  EXPECT_EQ(es->RaycastTop({200, 200}), over->gameObject());
  EXPECT_EQ(es->RaycastTop({120, 120}), under->gameObject());
  EXPECT_EQ(es->RaycastTop({1000, 600}), bottomCanvasBox->gameObject());
  // RaycastAll also reports the covered elements, across canvases: over, under and lowbox.
  EXPECT_EQ(es->RaycastAll({200, 200}).size(), 3u);

  // Sibling order is draw order: moving "under" last puts it on top.
  under->transform()->SetAsLastSibling();
  EXPECT_EQ(es->RaycastTop({200, 200}), under->gameObject());
  // Sorting order beats hierarchy: raise the low canvas above the other.
  low->sortingOrder = 10;
  EXPECT_EQ(es->RaycastTop({200, 200}), bottomCanvasBox->gameObject());
}

// A full-screen background target on the top canvas (a touch zone) yields to whatever
// else is under the point, on any canvas; what a press would go to skips it.
TEST_F(HitTest, BackgroundTargetsYieldToEveryOtherTarget) {
  // The kit canvas sorts above the game canvas, 100 against 10, so by sorting order alone the
  // full-screen zone would win over the button and the panel.
  Canvas* game = MakeCanvas("game", 10);
  Canvas* kit = MakeCanvas("kit", 100);
  Image* zone = MakeBox(kit->transform(), "zone", 0, 0, 1280, 720);
  zone->raycastBackground = true;
  Image* kitButton = MakeBox(kit->transform(), "kitButton", 1000, 100, 100, 100);
  kitButton->gameObject()->AddComponent<Button>();
  Image* button = MakeBox(game->transform(), "button", 100, 100, 100, 100);
  button->gameObject()->AddComponent<Button>();
  // With no Button on it, the panel still stops the raycast but gives a press nowhere to go, hence
  // the null press target in its case below.
  Image* panel = MakeBox(game->transform(), "panel", 400, 100, 100, 100);  // takes no pointer events
  EventSystem* es = EventSystem::Current();
  struct Case {
    Vec2 at;
    GameObject* top;
    GameObject* press;
  };
  const Case cases[] = {
      {{150, 150}, button->gameObject(), button->gameObject()},
      {{1050, 150}, kitButton->gameObject(), kitButton->gameObject()},
      {{450, 150}, panel->gameObject(), nullptr},
      {{700, 500}, zone->gameObject(), nullptr},  // the bare screen
  };
  for (const Case& c : cases) {
    // Each case has a different x, so printing it is enough to tell which one failed.
    EXPECT_EQ(es->RaycastTop(c.at), c.top) << c.at.x;
    EXPECT_EQ(es->PressTarget(c.at), c.press) << c.at.x;
  }
  // Yielding means being moved to the end of the hit list, not being dropped from it: the zone is
  // still reported, behind a button whose canvas sorts lower.
  EXPECT_EQ(es->RaycastAll({150, 150}).back().gameObject, zone->gameObject());
  int clicks = 0;
  button->gameObject()->GetComponent<Button>()->onClick.Add([&] { ++clicks; });
  Tap(kMousePointerId, {150, 150});
  EXPECT_EQ(clicks, 1);
}

TEST_F(HitTest, WhatDoesNotTakePointers) {
  Canvas* c = MakeCanvas();
  Image* back = MakeBox(c->transform(), "back", 0, 0, 400, 400);
  Image* deco = MakeBox(c->transform(), "deco", 0, 0, 400, 400);
  EventSystem* es = EventSystem::Current();
  // "deco" is the later sibling with the same bounds, so it would win if it took pointers. Three
  // ways of switching it off are tried one at a time, each undone before the next so that none
  // hides another.
  deco->raycastTarget = false;
  EXPECT_EQ(es->RaycastTop({10, 10}), back->gameObject());
  deco->raycastTarget = true;
  deco->SetEnabled(false);
  EXPECT_EQ(es->RaycastTop({10, 10}), back->gameObject());
  deco->SetEnabled(true);
  // This one is not undone: "deco" stays inactive, which is why the edge checks at the end expect
  // "back".
  deco->gameObject()->SetActive(false);
  EXPECT_EQ(es->RaycastTop({10, 10}), back->gameObject());
  c->SetEnabled(false);  // a disabled canvas takes nothing
  EXPECT_EQ(es->RaycastTop({10, 10}), nullptr);
  c->SetEnabled(true);
  // Edges count; just outside does not.
  EXPECT_EQ(es->RaycastTop({400, 400}), back->gameObject());
  EXPECT_EQ(es->RaycastTop({400.5f, 10}), nullptr);
  // Comparisons with NaN are false, so a bounds test written as "reject if x is below the minimum
  // or above the maximum" would let this point through as a hit.
  EXPECT_EQ(es->RaycastTop({NAN, 10}), nullptr);
}

TEST_F(HitTest, CanvasGroupThatDoesNotBlockLetsPointersThrough) {
  Canvas* c = MakeCanvas();
  auto* fireButton = MakeBox(c->transform(), "fire", 0, 0, 300, 300)->gameObject()->AddComponent<Button>();
  int clicks = 0;
  fireButton->onClick.Add([&] { ++clicks; });

  // An overlay on top (e.g. a fading kill banner) covering the button.
  GameObject* overlay = w.CreateGameObject("overlay", c->transform());
  EnsureRectTransform(overlay)->Stretch();
  auto* group = overlay->AddComponent<CanvasGroup>();
  Image* banner = MakeBox(overlay->transform(), "banner", 0, 0, 1280, 720);

  // The banner has no click handler, yet it swallows the tap: the topmost hit decides, and the
  // press is not passed on to the sibling underneath.
  EXPECT_EQ(EventSystem::Current()->RaycastTop({50, 50}), banner->gameObject());
  Tap(0, {50, 50});
  EXPECT_EQ(clicks, 0);

  // The flag is set on the overlay's group but takes effect on the banner, its child.
  group->blocksRaycasts = false;
  EXPECT_EQ(EventSystem::Current()->RaycastTop({50, 50}), fireButton->gameObject());
  Tap(0, {50, 50});
  EXPECT_EQ(clicks, 1);

  // A group further up that ignores its parents restores blocking below it.
  auto* inner = banner->gameObject()->AddComponent<CanvasGroup>();
  // The inner group sits on the banner itself and still blocks; ignoring its parents keeps the
  // overlay's false from reaching it.
  inner->ignoreParentGroups = true;
  EXPECT_EQ(EventSystem::Current()->RaycastTop({50, 50}), banner->gameObject());
}

TEST_F(HitTest, NonInteractableGroupStopsWidgetsButStillBlocks) {
  Canvas* c = MakeCanvas();
  GameObject* menu = w.CreateGameObject("menu", c->transform());
  EnsureRectTransform(menu)->Stretch();
  auto* group = menu->AddComponent<CanvasGroup>();
  auto* b = MakeBox(menu->transform(), "b", 0, 0, 100, 100)->gameObject()->AddComponent<Button>();
  int clicks = 0;
  b->onClick.Add([&] { ++clicks; });
  // The group switches off a button that is still enabled in its own right, so IsInteractable has
  // to take the groups above into account.
  group->interactable = false;
  EXPECT_FALSE(b->IsInteractable());
  Tap(kMousePointerId, {50, 50});
  EXPECT_EQ(clicks, 0);
  // The dead button still counts as UI under the mouse, so a tap on a greyed-out menu is not
  // mistaken for one on the bare screen.
  EXPECT_TRUE(EventSystem::IsPointerOverUI(kMousePointerId));
  group->interactable = true;
  // Now the group allows input and the button's own flag refuses it; either one is enough to stop
  // the click.
  b->SetInteractable(false);
  Tap(kMousePointerId, {50, 50});
  EXPECT_EQ(clicks, 0);
  b->SetInteractable(true);
  Tap(kMousePointerId, {50, 50});
  EXPECT_EQ(clicks, 1);
}

TEST_F(HitTest, IsPointerOverUIPerPointer) {
  Canvas* c = MakeCanvas();
  MakeBox(c->transform(), "left", 0, 0, 200, 200);
  EXPECT_FALSE(EventSystem::IsPointerOverUI(0));  // an untracked touch is over nothing
  EventSystem::InjectPointer(0, {100, 100}, PointerPhase::Down);
  EventSystem::InjectPointer(1, {900, 500}, PointerPhase::Down);
  EXPECT_TRUE(EventSystem::IsPointerOverUI(0));
  EXPECT_FALSE(EventSystem::IsPointerOverUI(1));
  EventSystem::InjectPointer(0, {100, 100}, PointerPhase::Up);
  EXPECT_FALSE(EventSystem::IsPointerOverUI(0));  // the finger is gone
  // A mouse needs no press to be tracked: a Move alone puts it over the UI, unlike the touch
  // above, which ended with its Up.
  EventSystem::InjectPointer(kMousePointerId, {100, 100}, PointerPhase::Move);
  EXPECT_TRUE(EventSystem::IsPointerOverUI(kMousePointerId));  // the mouse hovers
}

// ------------------------------------------------------------------------------------

struct PointerEvents : UIFixture {
  // Set in SetUp. Box a covers x 0 to 200 and b covers 600 to 800, both y 0 to 200, so the tests
  // use (100, 100) for a and (700, 100) for b.
  Canvas* canvas = nullptr;
  Probe* a = nullptr;
  Probe* b = nullptr;
  void SetUp() override {
    UIFixture::SetUp();
    canvas = MakeCanvas();
    a = MakeBox(canvas->transform(), "a", 0, 0, 200, 200)->gameObject()->AddComponent<Probe>();
    b = MakeBox(canvas->transform(), "b", 600, 0, 200, 200)->gameObject()->AddComponent<Probe>();
  }
  // Events are delivered within the call, so tests can check the logs right after it without
  // ticking a frame.
  void Send(int id, Vec2 p, PointerPhase ph) { EventSystem::InjectPointer(id, p, ph); }
};

TEST_F(PointerEvents, ClickOnlyWhenDownAndUpOnTheSameElement) {
  Send(0, {100, 100}, PointerPhase::Down);
  Send(0, {100, 100}, PointerPhase::Up);
  // The exact order is part of the contract: enter comes before down, up before click, and exit
  // last, because a lifted touch is no longer over anything. The number after the colon is the
  // pointer id.
  EXPECT_EQ(a->log, (std::vector<std::string>{"enter:0", "down:0", "up:0", "click:0", "exit:0"}));

  a->log.clear();
  // Pressed on a, slid off and released on b: up goes to a (it took the press), no click anywhere.
  Send(0, {100, 100}, PointerPhase::Down);
  Send(0, {700, 100}, PointerPhase::Up);
  EXPECT_EQ(a->Count("up"), 1);
  EXPECT_EQ(a->Count("click"), 0);
  EXPECT_EQ(b->Count("click"), 0);
  EXPECT_EQ(b->Count("up"), 0);

  // Slid off and back before release still clicks.
  a->log.clear();
  Send(0, {100, 100}, PointerPhase::Down);
  // 600 units is far past the drag threshold, so this starts a drag as well as leaving the
  // element.
  Send(0, {700, 100}, PointerPhase::Move);
  Send(0, {100, 100}, PointerPhase::Move);
  Send(0, {100, 100}, PointerPhase::Up);
  EXPECT_EQ(a->Count("click"), 1) << "a drags itself, so the drag does not cancel its click";
}

TEST_F(PointerEvents, CancelNeverClicks) {
  Send(0, {100, 100}, PointerPhase::Down);
  Send(0, {100, 100}, PointerPhase::Cancel);
  // A cancelled press still sends up, so a widget can drop its pressed state; just the click is
  // withheld, and the pointer's record is removed.
  EXPECT_EQ(a->Count("up"), 1);
  EXPECT_EQ(a->Count("click"), 0);
  EXPECT_EQ(EventSystem::Current()->pointer(0), nullptr);
}

TEST_F(PointerEvents, TwoFingersPressTwoButtonsAtOnce) {
  auto* fire = a->gameObject()->AddComponent<Button>();
  auto* jump = b->gameObject()->AddComponent<Button>();
  int fires = 0, jumps = 0;
  fire->onClick.Add([&] { ++fires; });
  jump->onClick.Add([&] { ++jumps; });

  Send(0, {100, 100}, PointerPhase::Down);
  Send(1, {700, 100}, PointerPhase::Down);
  EXPECT_TRUE(fire->isPointerDown());
  EXPECT_TRUE(jump->isPointerDown());
  EXPECT_EQ(fire->currentState(), SelectionState::Pressed);
  Send(1, {700, 100}, PointerPhase::Up);  // lifting one finger leaves the other pressing
  EXPECT_TRUE(fire->isPointerDown());
  EXPECT_FALSE(jump->isPointerDown());
  EXPECT_EQ(jumps, 1);
  EXPECT_EQ(fires, 0);
  Send(0, {100, 100}, PointerPhase::Up);
  EXPECT_EQ(fires, 1);

  // Two fingers on one button: it stays pressed until both lift.
  Send(0, {50, 50}, PointerPhase::Down);
  Send(1, {150, 150}, PointerPhase::Down);
  Send(0, {50, 50}, PointerPhase::Up);
  // The first lift already counts as a click, but the second finger still holds the button down.
  EXPECT_TRUE(fire->isPointerDown());
  Send(1, {150, 150}, PointerPhase::Up);
  EXPECT_FALSE(fire->isPointerDown());
  // One click from the earlier press plus one for each of the two fingers lifted here: 1 + 2 = 3.
  EXPECT_EQ(fires, 3);
}

TEST_F(PointerEvents, DragsAreTrackedPerPointer) {
  Send(0, {100, 100}, PointerPhase::Down);
  Send(1, {700, 100}, PointerPhase::Down);
  Send(0, {105, 100}, PointerPhase::Move);  // under the threshold: no drag yet
  EXPECT_EQ(a->Count("begindrag"), 0);
  Send(0, {130, 100}, PointerPhase::Move);
  Send(1, {700, 160}, PointerPhase::Move);
  Send(1, {700, 170}, PointerPhase::Move);
  EXPECT_EQ(a->Count("begindrag"), 1);
  EXPECT_EQ(b->Count("begindrag"), 1);
  // The delta runs from the previous event, not from the press: b went from y 160 to 170, giving
  // 10, and a went from x 105 to 130, giving 25 rather than 30.
  EXPECT_EQ(b->lastDragDelta, Vec2(0, 10));
  EXPECT_EQ(a->lastDragDelta, Vec2(25, 0));
  // Fingers dragging off their element keep dragging it.
  Send(0, {900, 600}, PointerPhase::Move);
  // The move that begins a drag also delivers a drag event. For a that makes one at (130, 100) and
  // one here; for b, one at y 160 and one at y 170.
  EXPECT_EQ(a->Count("drag"), 2);
  EXPECT_EQ(b->Count("drag"), 2);
  Send(0, {900, 600}, PointerPhase::Up);
  EXPECT_EQ(a->Count("enddrag"), 1);
  EXPECT_EQ(b->Count("enddrag"), 0);
  Send(1, {700, 170}, PointerPhase::Up);
  EXPECT_EQ(b->Count("enddrag"), 1);
  EXPECT_EQ(b->Count("click"), 1) << "the pressed object also took the drag, so its click stands";
}

TEST_F(PointerEvents, DragTakenByAParentCancelsTheChildsPress) {
  // A scrolling list (drag handler) with a button inside: dragging scrolls, no click.
  Probe* list = a;
  GameObject* item = MakeBox(list->transform(), "item", 0, 0, 100, 100)->gameObject();
  auto* button = item->AddComponent<Button>();
  int clicks = 0;
  button->onClick.Add([&] { ++clicks; });
  Send(0, {50, 50}, PointerPhase::Down);
  // The button handles no drag, so the 40-unit move goes to the list above it, and the button
  // loses its press at once, before the finger lifts.
  Send(0, {50, 90}, PointerPhase::Move);
  EXPECT_FALSE(button->isPointerDown());
  // (50, 90) is still inside the 100 by 100 item, so without the cancelled press this release
  // would have clicked.
  Send(0, {50, 90}, PointerPhase::Up);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(list->Count("drag"), 1);
}

TEST_F(PointerEvents, EnterAndExitFollowTheMouseThroughTheHierarchy) {
  Probe* child = MakeBox(a->transform(), "child", 50, 50, 50, 50)->gameObject()->AddComponent<Probe>();
  Send(kMousePointerId, {10, 10}, PointerPhase::Move);
  Send(kMousePointerId, {60, 60}, PointerPhase::Move);  // into the child: the parent is still entered
  EXPECT_EQ(a->log, (std::vector<std::string>{"enter:-1"}));
  EXPECT_EQ(child->log, (std::vector<std::string>{"enter:-1"}));
  // Leaving the child for b exits the child and its parent together, since neither is under the
  // mouse any more.
  Send(kMousePointerId, {700, 100}, PointerPhase::Move);
  EXPECT_EQ(a->log.back(), "exit:-1");
  EXPECT_EQ(child->log.back(), "exit:-1");
  EXPECT_EQ(b->log, (std::vector<std::string>{"enter:-1"}));

  // Something appearing under a still mouse is entered at the end of the frame.
  Probe* popup = MakeBox(canvas->transform(), "popup", 650, 50, 100, 100)->gameObject()->AddComponent<Probe>();
  // No pointer event is sent here: the tick itself looks again at what lies under the mouse's last
  // position, (700, 100), which the popup now covers.
  w.Tick(0.016f);
  EXPECT_EQ(popup->log, (std::vector<std::string>{"enter:-1"}));
}

TEST_F(PointerEvents, DoubleClickCountsAndHandlersMayDestroyTheirObject) {
  Send(kMousePointerId, {100, 100}, PointerPhase::Down);
  Send(kMousePointerId, {100, 100}, PointerPhase::Up);
  Send(kMousePointerId, {100, 100}, PointerPhase::Down);
  // Read while the second press is held: the count goes up on Down, and the mouse's record
  // outlives its Up, which is what lets the two presses be linked.
  EXPECT_EQ(EventSystem::Current()->pointer(kMousePointerId)->clickCount, 2);
  Send(kMousePointerId, {100, 100}, PointerPhase::Up);
  w.Tick(0.5f);  // longer than the double-click time
  Send(kMousePointerId, {100, 100}, PointerPhase::Down);
  EXPECT_EQ(EventSystem::Current()->pointer(kMousePointerId)->clickCount, 1);
  Send(kMousePointerId, {100, 100}, PointerPhase::Up);

  auto* closeButton = b->gameObject()->AddComponent<Button>();
  // The handler destroys the object whose click is being delivered, so event delivery has to cope
  // with its target going away in the middle.
  closeButton->onClick.Add([&] { Destroy(b->gameObject()); });
  Tap(0, {700, 100});
  w.Tick(0.016f);
  Tap(0, {700, 100});  // gone: nothing there, nothing breaks
  EXPECT_EQ(EventSystem::Current()->RaycastTop({700, 100}), nullptr);
}

}  // namespace
}  // namespace ui_test
