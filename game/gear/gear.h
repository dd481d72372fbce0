#pragma once
// The player's gear besides the guns: hand grenades and a combat knife. Both are quick
// actions, as in mobile shooters: X (or the touch kit's NADE button) takes a grenade
// out from behind the gun in hand, throws it and brings the gun back; V (or KNIFE)
// does the same with one stab of the knife. They live in the weapon inventory's
// "Gear" group, which the slot keys, the wheel and SWAP never step into. G stays
// "toss the gun" as it was.
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/routine.h"
#include "inventory/items/items.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace VarnelFPSRuntime::WeaponModules {
class GrenadeThrowSystem;
class MeleeAttackSystem;
}  // namespace VarnelFPSRuntime::WeaponModules

namespace outpost {

namespace gear_inv = VarnelFPSRuntime::SystemModules::InventoryModules;

inline constexpr const char* kGearGroup = "Gear";
inline constexpr const char* kThrowGrenadeAction = "Player/Throw Grenade";
inline constexpr const char* kKnifeAction = "Player/Knife";
// Grenades the player carries into a mission.
inline constexpr int kGrenadesCarried = 3;

const gear_inv::EquippablePtr& GrenadeItem();
const gear_inv::EquippablePtr& KnifeItem();
// The view-model templates of those items. Safe to call again.
void RegisterGearTemplates();
// Puts the gear group into the weapon inventory on `guns` (made by BuildPlayerWeapons,
// before it wakes) and the touch relay beside it.
void AddPlayerGear(engine::GameObject* guns);

// The touch kit's NADE and KNIFE buttons; the keys reach the gear through the input
// map's actions.
class PlayerGear : public engine::Component {
 public:
  void Update() override;

  VarnelFPSRuntime::WeaponModules::GrenadeThrowSystem* Grenades() const;
  VarnelFPSRuntime::WeaponModules::MeleeAttackSystem* Knife() const;
  // What the buttons and keys do.
  bool ThrowGrenade();
  bool Stab();
};

// The grenade in hand: pulled back, then swung forward; it leaves the hand part way
// through the swing (the throw system's Throw) and the hand comes back empty.
class GrenadeThrowMotion : public engine::Component {
 public:
  float releaseTime = 0.22f;  // seconds into the throw's timing

  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  engine::Routine Swing();
  engine::Ref<VarnelFPSRuntime::WeaponModules::GrenadeThrowSystem> thrower_;
  engine::Ref<engine::Transform> hand_;
  uint64_t token_ = 0;
};

// The knife's stab: it lunges forward and back; the blade's hit window is open in the
// middle of the lunge.
class KnifeStab : public engine::Component {
 public:
  float openAt = 0.06f, closeAt = 0.24f, duration = 0.4f;

  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  engine::Routine Lunge();
  engine::Ref<VarnelFPSRuntime::WeaponModules::MeleeAttackSystem> attack_;
  engine::Ref<engine::Transform> model_;
  uint64_t token_ = 0;
};

}  // namespace outpost
