#pragma once
// The player's weapon inventory: the group "Rifle" with a slot per weapon key, holding
// the four guns; the gun chosen in the menu is drawn at start. Keys 1 to 4 pick a slot
// on the desktop, the mouse wheel and the gamepad's shoulder buttons step through the
// slots, the touch kit's "Swap" button steps on the phone; its "Fire1" and "Reload"
// drive the gun in hand when auto-shoot is off.
#include <array>
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "game/level/game_manager.h"
#include "inventory/items/items.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace VarnelFPSRuntime::WeaponModules {
class WeaponShootingSystem;
class WeaponReloadSystem;
}  // namespace VarnelFPSRuntime::WeaponModules

namespace VarnelFPSRuntime::SystemModules::InventoryModules {
class WeaponInventorySystem;
}

namespace outpost {

namespace inv = VarnelFPSRuntime::SystemModules::InventoryModules;

inline constexpr const char* kWeaponGroup = "Rifle";
// The slot of each weapon key, named as the key.
const char* SlotName(WeaponKey key);
// The gun asset of each key, and the rifle the compound's soldiers carry (a gun of its
// own: picking one up adds a weapon rather than a second copy of the player's rifle).
const inv::EquippablePtr& GunItem(WeaponKey key);
const inv::EquippablePtr& EnemyRifleItem();
// The view-model templates of those items. Safe to call again.
void RegisterGunTemplates();

class PlayerWeapons : public engine::Component {
 public:
  bool keysSwitchGuns = true;

  void OnDisable() override;
  void Update() override;

  inv::WeaponInventorySystem* inventory() const;
  // The gun in hand (or being drawn), its shooting and its magazine.
  engine::GameObject* CurrentGun() const;
  VarnelFPSRuntime::WeaponModules::WeaponShootingSystem* CurrentShooter() const;
  VarnelFPSRuntime::WeaponModules::WeaponReloadSystem* CurrentReload() const;
  // The key of the slot last chosen.
  WeaponKey current() const;
  // The view model of what a slot holds, once made.
  engine::GameObject* GunIn(WeaponKey key) const;
  // Chooses a slot as a number key does.
  void Select(WeaponKey key);
  // One step through the slots, as a mouse-wheel notch does.
  void Step(int direction);

 private:
  void RelayTouch();
  void StepOnScroll();
  void LetGoOfTrigger();
  engine::Ref<VarnelFPSRuntime::WeaponModules::WeaponShootingSystem> pulled_;
  bool scrollHeld_ = false;
};

// The camera's weapon holder with its inventory of the four guns.
engine::GameObject* BuildPlayerWeapons(engine::Transform* camera);

}  // namespace outpost
