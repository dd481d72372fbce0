/*
 * Runs the use, toss, hide and show of items as timed routines and keeps track of which view model
 * is out. Requests go through StartItemProcessing to ItemProcessing, which chains HideCurrentItem
 * and DrawItem; the Force methods stop the routine and act at once. shownItem_ is set as soon as a
 * model appears, equippedItem_ only when its draw has finished, and equippedTransform_ is the node
 * both refer to. objects_ caches one node per item, so a model is instantiated only when no live
 * one exists. Derived classes supply the storage and may add routine keys.
 */
#include "inventory/inventory_system.h"

#include "core/input/input_receiver.h"
#include "engine/base/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "inventory/items/equippable_object.h"

namespace VarnelFPSRuntime::SystemModules::InventoryModules {

namespace {

// Switches a view model's behaviours off for as long as it lives. It lives in the
// draw or holster routine's frame, so the behaviours come back however the routine
// ends: run to its end, pre-empted, or dropped by the engine with its deactivated
// owner (which would otherwise leave the gun unable to shoot or reload for good).
class BehavioursOff {
 public:
  explicit BehavioursOff(EquippableObjectAnimationSystem* anim) : anim_(anim) {
    if (anim) anim->DisableBehaviours();
  }
  BehavioursOff(const BehavioursOff&) = delete;
  BehavioursOff& operator=(const BehavioursOff&) = delete;
  ~BehavioursOff() { Release(); }
  void Release() {
    // The reference is followed weakly, as the view model may be destroyed while a routine is
    // waiting.
    if (auto* a = anim_.get()) a->EnableBehaviours();
    // Emptying the reference makes a second call do nothing, so the destructor is harmless after
    // an explicit release.
    anim_.reset();
  }

 private:
  engine::Ref<EquippableObjectAnimationSystem> anim_;
};
using CoreModules::InputSystem::InputReceiver;

EquippableObjectAnimationSystem* AnimationOf(engine::Transform* t) {
  return t ? t->gameObject()->GetComponent<EquippableObjectAnimationSystem>() : nullptr;
}
}  // namespace

InventorySystem::InventorySystem() : itemProcessing_(this) {}
InventorySystem::~InventorySystem() = default;

void InventorySystem::Awake() {
  itemProcessing_.SetOwner(this);
  // View models placed under the container beforehand are used as they are, never made
  // a second time.
  if (engine::Transform* c = container.get())
    for (auto* id : c->gameObject()->GetComponentsInChildren<EquippableObjectIdentifier>(true))
      if (id->item) AddItemHash(id->item, id->transform());
}

void InventorySystem::Start() {
  for (const auto& item : Items()) RegisterItemCallback(this, item);
}

void InventorySystem::OnEnable() { RegisterInputActions(); }
void InventorySystem::OnDisable() { RemoveInputActions(); }

void InventorySystem::RegisterInputActions() {
  // Enabling twice must not leave two handlers on one action.
  inputs_.Clear();
  inputs_.OnPerformed(InputReceiver::TossItemAction(), [this](const auto&) {
    if (equippedItem_) TossItem(equippedItem_);
  });
  inputs_.OnPerformed(InputReceiver::HideItemAction(), [this](const auto&) {
    // The argument is ignored; HideItem decides between hiding and showing by whether the view
    // model is active.
    if (equippedItem_) HideItem(IsEquipped());
  });
}

void InventorySystem::RemoveInputActions() { inputs_.Clear(); }

// ------------------------------------------------------------------ public flow

void InventorySystem::UseItem(const ItemPtr& item) {
  if (!item) return;
  if (AsEquippable(item)) {
    // Forced, so a new choice replaces a draw or holster still in progress. Toss, hide and show
    // are started without force.
    StartItemProcessing("Equip", item, true);
    return;
  }
  OnUseItem(item);
}

void InventorySystem::TossItem(const ItemPtr& item) {
  if (!item) return;
  StartItemProcessing("Toss", item, false);
}

void InventorySystem::TossItem() {
  if (equippedItem_) TossItem(equippedItem_);
}

void InventorySystem::TossItemForce() {
  itemProcessing_.Stop();
  // The model is hidden while equippedTransform_ still points to it; removing the item may destroy
  // the model and clears that reference.
  HideShownNow();
  // The local copy keeps the item at hand after ForgetEquipped has emptied equippedItem_.
  if (EquippablePtr item = equippedItem_) {
    RemoveItem(item);
    ForgetEquipped(item);
  }
  equippedItem_.reset();
  // Needed even when no item was equipped: a first draw that was cut short leaves a transform
  // without an equipped item.
  equippedTransform_.reset();
}

void InventorySystem::TossAllItemsForce() {
  itemProcessing_.Stop();
  // Works on a copy of the list, because each RemoveItem changes the storage.
  const std::vector<ItemPtr> all = Items();
  for (const auto& item : all) {
    if (equippedItem_ && item == equippedItem_) HideShownNow();
    RemoveItem(item);
    ForgetEquipped(item);
  }
}

void InventorySystem::HideItem(bool) {
  // A running routine is left to finish; the request is dropped, not queued.
  if (IsProcessing()) return;
  engine::Transform* t = equippedTransform_.get();
  if (!t) return;
  // Acts as a toggle: an active model is holstered, an inactive one is drawn again from
  // equippedItem_, which holstering leaves in place.
  if (t->gameObject()->activeSelf()) StartItemProcessing("Hide", equippedItem_, false);
  else if (equippedItem_) StartItemProcessing("Show", equippedItem_, false);
}

void InventorySystem::HideItemForce(bool) {
  itemProcessing_.Stop();
  HideShownNow();
}

bool InventorySystem::IsEquipped() const {
  engine::Transform* t = equippedTransform_.get();
  // A holstered item is still in equippedItem_, but does not count as equipped here because its
  // object is inactive.
  return equippedItem_ && t && t->gameObject()->activeSelf();
}

bool InventorySystem::StartItemProcessing(const std::string& key, const ItemPtr& item, bool force) {
  // The call inside the lambda is virtual, so an override in a derived class handles its own keys
  // too.
  return itemProcessing_.Start([this](std::string k, ItemPtr i) { return ItemProcessing(std::move(k), std::move(i)); },
                               key, item, force);
}

// ------------------------------------------------------------------ objects

engine::Transform* InventorySystem::InstantiateItemObject(const EquippablePtr& item) {
  if (!item) return nullptr;
  engine::Transform* parent = container.get();
  if (!parent) parent = transform();
  engine::GameObject* go = world().Instantiate(item->firstPersonObject, nullptr, nullptr, parent);
  if (!go) return nullptr;
  engine::Transform* t = go->transform();
  t->SetLocalPosition(item->firstPersonPosition);
  t->SetLocalEulerAngles(item->firstPersonRotation);
  // Created inactive; DrawItem switches it on, which allows models to be made long before they are
  // needed.
  go->SetActive(false);
  auto* id = go->GetComponent<EquippableObjectIdentifier>();
  if (!id || !id->item) {
    // Cached under the item asked for all the same: a template missing its tag must
    // not make a fresh copy at every draw.
    engine::log::Once(engine::LogLevel::Error, "inventory-identifier-" + item->firstPersonObject,
                      "Inventory: the view model '" + item->firstPersonObject + "' of '" + item->itemName +
                          "' has no item identifier");
    AddItemHash(item, t);
    return t;
  }
  // The node is filed under the item on its identifier and, if that is a different item or already
  // has a live node, also under the item asked for. Otherwise ItemTransform would miss it and the
  // next draw would make another copy.
  if (!AddItemHash(id->item, t) || id->item != item) AddItemHash(item, t);
  return t;
}

bool InventorySystem::AddItemHash(const EquippablePtr& item, engine::Transform* node) {
  if (!item || !node) return false;
  auto it = objects_.find(item.get());
  // A live node is never replaced; an entry whose node has been destroyed is overwritten.
  if (it != objects_.end() && it->second.second) return false;
  objects_[item.get()] = {item, engine::Ref<engine::Transform>(node)};
  return true;
}

bool InventorySystem::RemoveItemHash(const EquippablePtr& item) {
  return item && objects_.erase(item.get()) > 0;
}

bool InventorySystem::TryGetItemTransform(const EquippablePtr& item, engine::Transform*& node) const {
  node = ItemTransform(item.get());
  return node != nullptr;
}

engine::Transform* InventorySystem::ItemTransform(const InventoryItem* item) const {
  auto* eq = dynamic_cast<const EquippableItem*>(item);
  if (!eq) return nullptr;
  auto it = objects_.find(eq);
  // A destroyed node reads as null just like a missing entry, and DrawItem then makes a new one.
  // Null and non-equippable items fail the cast above.
  return it == objects_.end() ? nullptr : it->second.second.get();
}

// ------------------------------------------------------------------ search

ItemPtr InventorySystem::FindItem(const std::string& name) const {
  for (const auto& i : Items())
    if (i && i->itemName == name) return i;
  return nullptr;
}

std::optional<std::vector<ItemPtr>> InventorySystem::FindAllItem(const std::string& name) const {
  std::vector<ItemPtr> out;
  for (const auto& i : Items())
    if (i && i->itemName == name) out.push_back(i);
  // No match is reported as an empty optional, so a returned list has at least one item.
  if (out.empty()) return std::nullopt;
  return out;
}

void InventorySystem::RegisterItemCallback(engine::Component* owner, const ItemPtr& item) {
  if (item && owner) item->InitializeEventFunctions(owner);
}

void InventorySystem::InvokeItemCallback(const ItemPtr& item) {
  if (item) item->InvokeEventFunctions();
}

// ------------------------------------------------------------------ the routine

engine::Routine InventorySystem::ItemProcessing(std::string key, ItemPtr item) {
  if (key == "Equip") {
    EquippablePtr eq = AsEquippable(item);
    if (!eq) co_return;
    // The old model goes down completely before the new one comes up; the item's callback runs
    // only after the draw has finished.
    co_await HideCurrentItem();
    co_await DrawItem(eq);
    OnUseItem(item);
  } else if (key == "Toss") {
    // Holstering comes before removal, since a derived RemoveItem may destroy the model that is
    // being animated. It holsters whatever is out, even if another item is being tossed.
    co_await HideCurrentItem();
    OnTossItem(item);
    RemoveItem(item);
    ForgetEquipped(item);
  } else if (key == "Hide") {
    co_await HideCurrentItem();
  } else if (key == "Show") {
    if (EquippablePtr eq = AsEquippable(item)) co_await DrawItem(eq);
  }
}

engine::Routine InventorySystem::HideCurrentItem() {
  engine::Transform* t = equippedTransform_.get();
  // What is out may still be on its way up (a draw cut short): that one goes down too,
  // so that only one view model is ever on screen.
  EquippablePtr owner = shownItem_ ? shownItem_ : equippedItem_;
  if (!t || !owner || !t->gameObject()->activeSelf()) co_return;
  // The raw pointer may be dead after the wait, so the node is looked up again through this
  // reference.
  engine::Ref<engine::Transform> ref(t);
  auto* anim = AnimationOf(t);
  BehavioursOff off(anim);
  if (anim) anim->PlayPushAnimation();
  // A hide time of zero or less skips the wait, and the model disappears in the same step.
  if (owner->hideTime > 0) co_await engine::WaitForSeconds{owner->hideTime};
  off.Release();
  if (engine::Transform* still = ref.get()) still->gameObject()->SetActive(false);
  // Only the shown item is cleared. equippedItem_ and the transform remain, which is what lets
  // "Show" bring the weapon back.
  shownItem_.reset();
  OnHideCallback.Invoke();
}

engine::Routine InventorySystem::DrawItem(EquippablePtr item) {
  if (!item) co_return;
  OnEquipStartedCallback.Invoke(item);
  engine::Transform* t = ItemTransform(item.get());
  if (!t) t = InstantiateItemObject(item);
  equippedTransform_ = engine::Ref<engine::Transform>(t);
  if (!t) {
    engine::log::Once(engine::LogLevel::Warning, "inventory-no-object-" + item->itemName,
                      "Inventory: '" + item->itemName + "' has no view model to draw");
    co_return;
  }
  // Set before the wait, while equippedItem_ still names the previous item. If a 0.5 s draw is cut
  // off after 0.2 s, HideCurrentItem finds the half-drawn model here and uses its hide time, not
  // the previous item's.
  shownItem_ = item;
  t->gameObject()->SetActive(true);
  auto* anim = AnimationOf(t);
  BehavioursOff off(anim);
  if (anim) anim->PlayPullAnimation();
  if (item->selectTime > 0) co_await engine::WaitForSeconds{item->selectTime};
  off.Release();
  // From here on the item can be tossed or hidden by input; until the draw ends those actions
  // still see the previous item.
  equippedItem_ = item;
  OnEquipPerformedCallback.Invoke(item);
}

void InventorySystem::OnUseItem(const ItemPtr& item) {
  if (!item) return;
  InvokeItemCallback(item);
  // A non-reusable item is consumed by its use: after the callback it leaves both the storage and
  // the equipped state.
  if (!item->reusable) {
    RemoveItem(item);
    ForgetEquipped(item);
  }
}

// Does nothing by default; it is called before the item leaves its slot, so an override can still
// find it there.
void InventorySystem::OnTossItem(const ItemPtr&) {}

void InventorySystem::ForgetEquipped(const ItemPtr& item) {
  if (!item) return;
  const bool equipped = equippedItem_ && item == equippedItem_;
  const bool shown = shownItem_ && item == shownItem_;
  if (equipped) equippedItem_.reset();
  if (shown) shownItem_.reset();
  // The transform is dropped only if the item was the equipped or the shown one; forgetting any
  // other item changes nothing.
  if (equipped || shown) equippedTransform_.reset();
}

// The immediate form of HideCurrentItem, with no animation and no wait. Callers stop the running
// routine first, so that it cannot go on working with the model hidden here.
void InventorySystem::HideShownNow() {
  engine::Transform* t = equippedTransform_.get();
  if (!t || !t->gameObject()->activeSelf()) return;
  if (auto* anim = AnimationOf(t)) anim->EnableBehaviours();
  t->gameObject()->SetActive(false);
  shownItem_.reset();
  OnHideCallback.Invoke();
}

}  // namespace VarnelFPSRuntime::SystemModules::InventoryModules
