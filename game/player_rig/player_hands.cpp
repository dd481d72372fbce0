/*
 * Adds the loot viewer and the grabbing component to a player and ties carrying to the held item
 * through callbacks. Picking something up hides the item, a drop or throw shows it again, and
 * starting to equip an item or dying calls Drop. The touch button drives the same grabbing
 * component, which it looks up on its own object.
 */
#include "game/player_rig/player_hands.h"

#include "engine/input/touch_controls.h"
#include "engine/physics/physics.h"
#include "engine/scene/game_object.h"
#include "engine/scene/layers.h"
#include "engine/scene/transform.h"
#include "health/health.h"
#include "inventory/inventory_system.h"
#include "player/interaction/grabbing_system.h"
#include "player/interaction/interactive_object_viewer.h"

namespace outpost {

namespace {
using VarnelFPSRuntime::GrabbingSystem;
namespace inv = VarnelFPSRuntime::SystemModules::InventoryModules;
// Loot lies on the ground: reached from standing height while looking down at it.
constexpr float kViewRange = 2.4f;
constexpr float kGrabRange = 2.2f;
}  // namespace

void GrabTouchButton::Update() {
  if (!engine::input::touch::TouchControls::GetButtonDown("Grab")) return;
  auto* hands = GetComponent<GrabbingSystem>();
  if (!hands) return;
  if (hands->IsGrabbing()) hands->Throw();
  else hands->TryGrab();
}

void LinkHandsToInventory(GrabbingSystem* hands, inv::InventorySystem* inventory) {
  if (!hands || !inventory) return;
  // The callbacks capture Refs, not the raw pointers, and test get() on each call, so one that has
  // become null makes them do nothing.
  engine::Ref<inv::InventorySystem> invRef(inventory);
  engine::Ref<GrabbingSystem> handsRef(hands);
  hands->OnGrabCallback.Add([invRef](engine::GameObject*) {
    if (auto* i = invRef.get(); i && i->IsEquipped()) i->HideItem(true);
  });
  // Shared by drop and throw. With no equipped item nothing is shown, and an item already out and
  // not in mid-change is left alone rather than drawn a second time.
  auto bringBack = [invRef] {
    inv::InventorySystem* i = invRef.get();
    if (!i || !i->GetEquippedItem()) return;
    // A holster still under way is overtaken: the hands are free again.
    if (i->GetEquippedTransform() && (!i->IsEquipped() || i->IsProcessing()))
      i->StartItemProcessing("Show", i->GetEquippedItem(), true);
  };
  hands->OnDropCallback.Add(bringBack);
  hands->OnThrowCallback.Add(bringBack);
  inventory->OnEquipStartedCallback.Add([handsRef](const inv::EquippablePtr&) {
    if (auto* h = handsRef.get()) h->Drop();
  });
}

// Components and callbacks are added without a check for earlier ones, so call this once per rig.
// A null inventory only skips the link.
GrabbingSystem* BuildPlayerHands(engine::GameObject* root, engine::Transform* camera, inv::InventorySystem* inventory) {
  if (!root || !camera) return nullptr;
  auto* viewer = camera->gameObject()->AddComponent<VarnelFPSRuntime::SystemModules::InteractiveObjectViewer>();
  viewer->viewPoint = engine::Ref<engine::Transform>(camera);
  viewer->range = kViewRange;
  // Dropped guns are found by the trigger around them.
  viewer->triggerInteraction = engine::QueryTriggerInteraction::Collide;

  auto* hands = root->AddComponent<GrabbingSystem>();
  hands->playerCamera = engine::Ref<engine::Transform>(camera);
  hands->attachBody = engine::Ref<engine::Transform>(camera);
  hands->grabRange = kGrabRange;
  // The ray starts inside the player's own body.
  hands->cullingLayer = engine::kDefaultRaycastLayers & ~engine::Layers::Bit(root->layer());
  root->AddComponent<GrabTouchButton>();
  LinkHandsToInventory(hands, inventory);
  // Looked up once, here: health added to the root after this call would not make the player drop
  // what is carried.
  if (auto* health = root->GetComponent<VarnelFPSRuntime::SystemModules::HealthModules::ObjectHealth>())
    health->OnDeadCallback.Add([h = engine::Ref<GrabbingSystem>(hands)] {
      if (auto* g = h.get()) g->Drop();
    });
  return hands;
}

}  // namespace outpost
