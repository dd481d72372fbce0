/*
 * Runs a melee weapon's swings and turns what its blade touches into damage, pushes and decals. A
 * swing only stamps the time, picks the sequence index and raises OnAttackCallback; hits come
 * later through the blade's two callbacks, and only between StartDetection and StopDetection. Both
 * hit handlers share one list, so a target struck by trigger and by contact in the same window is
 * hurt once. A quick attack spans several calls: the request sets two flags and asks the inventory
 * for this weapon, OnEnable sees the flag and starts the routine, and OnDisable clears both.
 */
#include "weapons/melee/melee_attack_system.h"

#include <algorithm>
#include <cmath>

#include "core/input/input_receiver.h"
#include "engine/base/log.h"
#include "engine/base/mathx.h"
#include "engine/physics/physics.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "health/health.h"
#include "health/hitbox/hitbox.h"
#include "inventory/group/weapon_inventory_system.h"
#include "inventory/items/equippable_object.h"
#include "weapons/melee/melee_weapon.h"

namespace VarnelFPSRuntime::WeaponModules {

namespace inv = SystemModules::InventoryModules;
using CoreModules::InputSystem::InputReceiver;
using SystemModules::HealthModules::IDamageable;
using SystemModules::HealthModules::IHitbox;

void MeleeAttackSystem::Awake() {
  coroutineObject_ = std::make_unique<CoreModules::Coroutines::CoroutineObject<>>(this);
  if (!inventorySystem)
    inventorySystem =
        engine::Ref<inv::WeaponInventorySystem>(GetComponentInParent<inv::WeaponInventorySystem>(true));
  if (auto* id = GetComponent<inv::EquippableObjectIdentifier>()) weaponItem = id->item;
  if (!meleeWeapon) meleeWeapon = engine::Ref<MeleeWeapon>(GetComponentInChildren<MeleeWeapon>(true));
  // Stays subscribed while the weapon is put away: that is when it is wanted.
  if (inactiveAccess && !inputActionName.empty()) {
    if (engine::input::InputAction* a = InputReceiver::Asset().FindAction(inputActionName))
      quickInput_.OnPerformed(*a, [this](const auto&) { RequestQuickAttack(); });
    else
      engine::log::Warning("[MeleeAttackSystem] No input action '" + inputActionName + "' for the quick attack");
  }
  if (MeleeWeapon* blade = meleeWeapon.get()) {
    // The tokens are kept because the blade is a separate component: OnDestroy needs them to take
    // these this-capturing handlers off it.
    triggerToken_ = blade->OnTriggerCallback.Add([this](engine::Collider* c) { TriggerDetection(c); });
    contactToken_ = blade->OnContactCallback.Add([this](const engine::Collision& c) { CollisionDetection(c); });
    // Shut until the attack opens it.
    blade->SetEnabled(false);
  }
  lastAttackTime = -1;
}

void MeleeAttackSystem::OnEnable() {
  // Clearing first keeps a repeated enable from subscribing twice, which would call Attack twice
  // per press.
  attackInput_.Clear();
  attackInput_.OnPerformed(InputReceiver::AttackAction(), [this](const auto&) { Attack(); });
  if (inactiveRequest && coroutineObject_ && !coroutineObject_->IsProcessing())
    coroutineObject_->Start([this]() { return QuickAttack(); });
}

void MeleeAttackSystem::OnDisable() {
  attackInput_.Clear();
  StopDetection();
  // Put away in the middle of a quick attack (or by its end): the next one may come.
  if (inactiveRequest) {
    // Stopping a routine that is still waiting also drops its return to the previous weapon, so it
    // cannot override the item that was chosen meanwhile.
    if (coroutineObject_) coroutineObject_->Stop();
    blockAttack = false;
    inactiveRequest = false;
  }
}

void MeleeAttackSystem::OnDestroy() {
  attackInput_.Clear();
  quickInput_.Clear();
  if (MeleeWeapon* blade = meleeWeapon.get()) {
    blade->OnTriggerCallback.Remove(triggerToken_);
    blade->OnContactCallback.Remove(contactToken_);
  }
}

void MeleeAttackSystem::StartDetection() {
  // The list is emptied before the blade is enabled, because the blade sweeps for overlaps as it
  // is enabled and those hits belong to the new window.
  hitThisSwing_.clear();
  if (MeleeWeapon* blade = meleeWeapon.get()) {
    if (blade->enabled()) blade->SetEnabled(false);  // a fresh window: everyone may be hit again
    blade->SetEnabled(true);
  }
}

void MeleeAttackSystem::StopDetection() {
  if (MeleeWeapon* blade = meleeWeapon.get()) blade->SetEnabled(false);
}

bool MeleeAttackSystem::IsDetecting() const {
  const MeleeWeapon* blade = meleeWeapon.get();
  return blade && blade->isActiveAndEnabled();
}

bool MeleeAttackSystem::Attack() {
  if (blockAttack) return false;
  const double now = engine::Time::time();
  // A negative time means no attack yet, so the first one passes. With animationTime 1 and a swing
  // at 5.0, a press at 6.0 is still refused and one at 6.1 is accepted.
  if (lastAttackTime >= 0 && now - lastAttackTime <= static_cast<double>(animationTime)) return false;
  Strike();
  return true;
}

void MeleeAttackSystem::Strike() {
  // A length of zero or less counts as 1, which keeps the remainder below defined. With length 3
  // the index runs 0, 1, 2, 0.
  const int length = std::max(attackSequenceLength, 1);
  attackIndex_ = attacks_ % length;
  ++attacks_;
  // Time and index are set before the callback, so a listener that asks for GetAttackIndex gets
  // this swing's index.
  lastAttackTime = engine::Time::time();
  OnAttackCallback.Invoke();
}

bool MeleeAttackSystem::RequestQuickAttack() {
  inv::WeaponInventorySystem* inventory = inventorySystem.get();
  // A request whose weapon never came out (another one chosen while the gun was going
  // down) is over: the weapon is away and the inventory has stopped switching.
  if (blockAttack && !gameObject()->activeInHierarchy() && !(inventory && inventory->IsProcessing())) {
    blockAttack = false;
    inactiveRequest = false;
  }
  if (blockAttack || gameObject()->activeInHierarchy()) return false;
  if (!inventory || !weaponItem) return false;
  lastWeaponItem = inventory->GetEquippedItem();
  // Both flags are set before UseItem, since OnEnable starts the quick attack only if it finds the
  // request already there. blockAttack also keeps the ordinary attack input from adding a swing
  // meanwhile.
  blockAttack = true;
  inactiveRequest = true;
  inventory->UseItem(weaponItem);
  return true;
}

engine::Routine MeleeAttackSystem::QuickAttack() {
  // Calls Strike directly, because Attack would refuse while blockAttack is set.
  Strike();
  if (std::isfinite(animationTime) && animationTime > 0.f) co_await engine::WaitForSeconds{animationTime};
  const inv::EquippablePtr back = lastWeaponItem;
  // The member is emptied before the switch, which disables this weapon and may stop this routine;
  // the local copy keeps the item for the call.
  lastWeaponItem.reset();
  // The put-away clears the request; when there is nothing to go back to, it ends here.
  if (inv::WeaponInventorySystem* inventory = inventorySystem.get(); inventory && back) {
    inventory->UseItem(back);
  } else {
    blockAttack = false;
    inactiveRequest = false;
  }
}

// The key is the health behind a hitbox, or the object itself when there is none. An arm and a
// head that lead to the same health give the same key, so the second is refused. Keys are only
// compared as addresses, never followed.
bool MeleeAttackSystem::FirstHitThisSwing(engine::GameObject* node) {
  const void* key = node;
  if (auto* hitbox = node->GetComponent<IHitbox>(); hitbox && hitbox->GetTargetHealth())
    key = hitbox->GetTargetHealth();
  if (std::find(hitThisSwing_.begin(), hitThisSwing_.end(), key) != hitThisSwing_.end()) return false;
  hitThisSwing_.push_back(key);
  return true;
}

void MeleeAttackSystem::TriggerDetection(engine::Collider* other) {
  MeleeWeapon* blade = meleeWeapon.get();
  engine::GameObject* node = other ? other->gameObject() : nullptr;
  if (!blade || !node || blade->IsWielder(node) || !FirstHitThisSwing(node)) return;
  if (auto* damageable = node->GetComponent<IDamageable>()) damageable->TakeDamage(blade->GetDamage());
  const float impulse = blade->GetImpulse();
  auto* body = node->GetComponent<engine::Rigidbody>();
  // Written as a negation so that a NaN impulse is turned away along with zero and negative ones.
  if (!(impulse > 0) || !body) return;
  // Away from the one who struck; a target standing right on the blade has no "away"
  // and is not pushed.
  const engine::Vec3 away = engine::math::SafeNormalize(node->transform()->position() - transform()->position());
  const engine::Vec3 push = away * impulse;
  if (engine::math::IsFinite(push) && away != engine::Vec3(0)) body->AddForce(push, engine::ForceMode::Impulse);
}

void MeleeAttackSystem::CollisionDetection(const engine::Collision& contact) {
  MeleeWeapon* blade = meleeWeapon.get();
  // A contact without a collider falls back to the object the collision names.
  engine::GameObject* node = contact.collider ? contact.collider->gameObject() : contact.gameObject;
  if (!blade || !node || blade->IsWielder(node) || !FirstHitThisSwing(node)) return;
  if (auto* damageable = node->GetComponent<IDamageable>()) damageable->TakeDamage(blade->GetDamage());
  const float impulse = blade->GetImpulse();
  if (auto* body = node->GetComponent<engine::Rigidbody>(); body && impulse > 0) {
    // Along the blade's swing (its forward), as a bullet pushes along its flight.
    const engine::Vec3 push = engine::math::SafeNormalize(transform()->forward()) * impulse;
    // An infinite impulse passes the test above but gives a push that is not finite, and is
    // dropped here.
    if (engine::math::IsFinite(push)) body->AddForce(push, engine::ForceMode::Impulse);
  }
  // One decal per reported contact, at its first point; a contact without points leaves none.
  if (!contact.contacts.empty()) Decal::Spawn(blade->GetDecalMapping().get(), contact.contacts.front());
}

}  // namespace VarnelFPSRuntime::WeaponModules
