#include "game/guns/weapon_inventory.h"

#include <cmath>

#include "core/input/input_receiver.h"
#include "engine/input/named_input.h"
#include "engine/input/touch_controls.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "game/guns/gun_animation.h"
#include "game/guns/guns.h"
#include "inventory/group/weapon_inventory_system.h"
#include "inventory/items/equippable_object.h"
#include "weapons/ammo/reload_system.h"
#include "weapons/shooting/weapon_shooting_system.h"

namespace outpost {

namespace {
namespace wm = VarnelFPSRuntime::WeaponModules;
using VarnelFPSRuntime::CoreModules::InputSystem::InputReceiver;

// Quick enough not to be in the way, slow enough to read as a change of gun.
constexpr float kSelectTime = 0.35f;
constexpr float kHideTime = 0.2f;

inv::EquippablePtr MakeGunItem(const std::string& name) {
  auto item = std::make_shared<inv::EquippableItem>();
  item->itemName = name;
  item->itemImage = name;  // the HUD draws each gun's picture by its name
  item->itemType = kWeaponGroup;
  item->reusable = true;
  item->firstPersonObject = "FP " + name;
  item->firstPersonPosition = ViewModelOffset();
  item->selectTime = kSelectTime;
  item->hideTime = kHideTime;
  return item;
}

// A view model: the gun, who it belongs to, and the motions that bring it to life
// (its draw and holster last the item's select and hide times).
engine::GameObject* BuildViewModel(WeaponKey key, const inv::EquippablePtr& item) {
  engine::GameObject* gun = BuildGun(key, nullptr);
  if (!gun) return nullptr;
  gun->SetName(item->itemName);
  gun->AddComponent<inv::EquippableObjectIdentifier>()->item = item;
  AnimateViewModel(gun, key, item->selectTime, item->hideTime);
  return gun;
}

std::array<inv::EquippablePtr, 4>& GunItems() {
  static std::array<inv::EquippablePtr, 4> items = [] {
    std::array<inv::EquippablePtr, 4> out;
    for (WeaponKey k : kWeaponKeys) out[static_cast<size_t>(k)] = MakeGunItem(GunSpecFor(k).name);
    return out;
  }();
  return items;
}
}  // namespace

const char* SlotName(WeaponKey key) { return WeaponKeyName(key); }

const inv::EquippablePtr& GunItem(WeaponKey key) { return GunItems()[static_cast<size_t>(key) % 4]; }

const inv::EquippablePtr& EnemyRifleItem() {
  static const inv::EquippablePtr item = MakeGunItem("Captured Rifle");
  return item;
}

void RegisterGunTemplates() {
  for (WeaponKey k : kWeaponKeys)
    engine::World::RegisterPrefab(GunItem(k)->firstPersonObject, [k] { return BuildViewModel(k, GunItem(k)); });
  engine::World::RegisterPrefab(EnemyRifleItem()->firstPersonObject,
                                [] { return BuildViewModel(WeaponKey::Rifle_Key, EnemyRifleItem()); });
}

engine::GameObject* BuildPlayerWeapons(engine::Transform* camera) {
  if (!camera) return nullptr;
  RegisterGunTemplates();
  engine::GameObject* holder = engine::CreateGameObject("Guns", camera);
  auto* w = holder->AddComponent<inv::WeaponInventorySystem>();
  w->container = engine::Ref<engine::Transform>(holder->transform());
  w->IstestWeapon = false;
  // All four made up front: a gun drawn for the first time must not stall the frame.
  w->options = inv::WeaponInventorySystem::OnlyUniqueItem | inv::WeaponInventorySystem::DisposeEquppableItem |
               inv::WeaponInventorySystem::CreateAllEquppableItemsOnAwake;
  // The framework's scroll steps every frame the input is held; the guns step once per
  // notch or press (PlayerWeapons).
  w->scrollItems = false;
  inv::InventoryGroup group;
  for (WeaponKey k : kWeaponKeys) group.AddSlot(SlotName(k), GunItem(k));
  w->groups.emplace_back(kWeaponGroup, std::move(group));
  holder->AddComponent<PlayerWeapons>();
  AddShotShakeRelay(holder);
  return holder;
}

// ------------------------------------------------------------------ PlayerWeapons

void PlayerWeapons::OnDisable() { LetGoOfTrigger(); }

void PlayerWeapons::StepOnScroll() {
  // One step per notch of the wheel and per press of a shoulder button: a button held
  // for a few frames must not run through every gun.
  const float v = InputReceiver::ScrollItemsAction().ReadValue<float>();
  auto* w = inventory();
  const bool over = w && std::fabs(v) > w->scrollSensitivity;
  if (over && !scrollHeld_) Step(v > 0 ? 1 : -1);
  scrollHeld_ = over;
}

inv::WeaponInventorySystem* PlayerWeapons::inventory() const { return GetComponent<inv::WeaponInventorySystem>(); }

engine::GameObject* PlayerWeapons::CurrentGun() const {
  auto* w = inventory();
  engine::Transform* t = w ? w->GetEquippedTransform() : nullptr;
  return t ? t->gameObject() : nullptr;
}

wm::WeaponShootingSystem* PlayerWeapons::CurrentShooter() const {
  engine::GameObject* g = CurrentGun();
  return g ? g->GetComponent<wm::WeaponShootingSystem>() : nullptr;
}

wm::WeaponReloadSystem* PlayerWeapons::CurrentReload() const {
  engine::GameObject* g = CurrentGun();
  return g ? g->GetComponent<wm::WeaponReloadSystem>() : nullptr;
}

WeaponKey PlayerWeapons::current() const {
  auto* w = inventory();
  if (w && w->GetLastUsedInputKey())
    for (WeaponKey k : kWeaponKeys)
      if (*w->GetLastUsedInputKey() == SlotName(k)) return k;
  return WeaponKey::Rifle_Key;
}

engine::GameObject* PlayerWeapons::GunIn(WeaponKey key) const {
  auto* w = inventory();
  inv::ItemPtr item;
  if (!w || !w->TryGetItem(SlotName(key), item)) return nullptr;
  engine::Transform* t = w->ItemTransform(item.get());
  return t ? t->gameObject() : nullptr;
}

void PlayerWeapons::Select(WeaponKey key) {
  if (auto* w = inventory()) w->SelectSlot(SlotName(key));
}

void PlayerWeapons::Step(int direction) {
  if (auto* w = inventory()) w->ScrollBy(direction > 0 ? 1.f : -1.f);
}

void PlayerWeapons::Update() {
  if (keysSwitchGuns) {
    const char* keys[] = {"1", "2", "3", "4"};
    for (size_t i = 0; i < 4; ++i)
      if (engine::Input::GetKeyDown(keys[i])) Select(kWeaponKeys[i]);
  }
  StepOnScroll();
  if (engine::input::touch::TouchControls::GetButtonDown("Swap")) Step(1);
  RelayTouch();
}

void PlayerWeapons::RelayTouch() {
  namespace touch = engine::input::touch;
  const GameManager* gm = GameManager::ins();
  const bool autoShoot = gm && gm->Autoshoot;
  wm::WeaponShootingSystem* shooter = CurrentShooter();
  // A gun put away with the trigger held lets go of it.
  if (pulled_ && pulled_.get() != shooter) LetGoOfTrigger();
  if (!shooter) return;
  // In auto-shoot the kit hides its fire button and the gun pulls its own trigger.
  const bool held = !autoShoot && touch::TouchControls::GetButton("Fire1");
  // The gun lets go of its trigger when it runs dry; a finger still on the button keeps
  // firing once the reload is done.
  if (held && !shooter->IsAttackKeyPerformed()) {
    shooter->SetTrigger(true);
    pulled_ = engine::Ref<wm::WeaponShootingSystem>(shooter);
  }
  if (!held && pulled_) LetGoOfTrigger();
  if (touch::TouchControls::GetButtonDown("Reload"))
    if (wm::WeaponReloadSystem* r = CurrentReload(); r && r->CanStartReload()) r->MakeReload();
}

void PlayerWeapons::LetGoOfTrigger() {
  if (auto* s = pulled_.get()) s->SetTrigger(false);
  pulled_.reset();
}

}  // namespace outpost
