#include "weapons/grenades/grenade_throw_system.h"

#include <cmath>

#include "core/input/input_receiver.h"
#include "core/pool/pool.h"
#include "engine/base/log.h"
#include "engine/base/mathx.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "inventory/group/weapon_inventory_system.h"
#include "inventory/items/equippable_object.h"
#include "weapons/ammo/reload_system.h"
#include "weapons/grenades/physics_grenade.h"

namespace VarnelFPSRuntime::WeaponModules {

namespace inv = SystemModules::InventoryModules;
using CoreModules::InputSystem::InputReceiver;
using Phase = engine::input::InputActionPhase;

void GrenadeThrowSystem::Awake() {
  if (!inventorySystem)
    inventorySystem =
        engine::Ref<inv::WeaponInventorySystem>(GetComponentInParent<inv::WeaponInventorySystem>(true));
  if (!ammoSystem) ammoSystem = engine::Ref<AmmoSystem>(GetComponent<AmmoSystem>());
  if (auto* id = GetComponent<inv::EquippableObjectIdentifier>()) weaponItem = id->item;
  throwCoroutine_ = std::make_unique<CoreModules::Coroutines::CoroutineObject<>>(this);
  // Stays subscribed while the grenade is put away: that is when it is wanted.
  if (inactiveAccess && !inputActionName.empty()) {
    if (engine::input::InputAction* a = InputReceiver::Asset().FindAction(inputActionName))
      quickInput_.OnPerformed(*a, [this](const auto&) { RequestQuickThrow(); });
    else
      engine::log::Warning("[GrenadeThrowSystem] No input action '" + inputActionName + "' for the quick throw");
  }
}

void GrenadeThrowSystem::OnEnable() {
  attackInput_.Clear();
  engine::input::InputAction& attack = InputReceiver::AttackAction();
  attackInput_.OnStarted(attack, [this](const auto& c) { OnAttackInput(c); });
  attackInput_.OnPerformedAndCanceled(attack, [this](const auto& c) { OnAttackInput(c); });
  if (inactiveRequiest) {
    OnThrowStarted.Invoke();
    StartTiming();
  }
}

void GrenadeThrowSystem::OnDisable() {
  attackInput_.Clear();
  // A quick throw cut short (the grenade put away before its timing ended, the player
  // disabled) would otherwise leave every later throw refused.
  if (inactiveRequiest) {
    if (throwCoroutine_) throwCoroutine_->Stop();
    blockThrow = false;
    inactiveRequiest = false;
  }
}

void GrenadeThrowSystem::OnDestroy() {
  attackInput_.Clear();
  quickInput_.Clear();
}

void GrenadeThrowSystem::SetForce(float f) {
  if (std::isfinite(f)) force = f;
}

PhysicsGrenade* GrenadeThrowSystem::GetGrenade() const { return grenade.get(); }
void GrenadeThrowSystem::SetGrenade(PhysicsGrenade* g) { grenade = engine::Ref<PhysicsGrenade>(g); }

bool GrenadeThrowSystem::HasGrenadeLeft() const {
  const AmmoSystem* ammo = ammoSystem.get();
  return ammo && (ammo->unlimitedAmmo || ammo->ammoCount > 0);
}

void GrenadeThrowSystem::StartTiming() {
  if (throwCoroutine_ && !throwCoroutine_->IsProcessing())
    throwCoroutine_->Start([this]() { return ThrowTiming(); });
}

void GrenadeThrowSystem::OnAttackInput(const SystemModules::InputLinks::Context& context) {
  if (blockThrow || !HasGrenadeLeft()) return;
  if (context.phase == Phase::Started) {
    OnThrowStarted.Invoke();
    return;
  }
  const bool pressed = context.phase == Phase::Performed && inputCallback == InputCallback::Pressed;
  const bool released = context.phase == Phase::Canceled && inputCallback == InputCallback::Released;
  if (pressed || released) StartTiming();
}

bool GrenadeThrowSystem::RequestQuickThrow() {
  // A request whose grenade never came out (another weapon chosen while the gun was
  // going down) is over: the grenade is away and the inventory has stopped switching.
  inv::WeaponInventorySystem* switching = inventorySystem.get();
  if (blockThrow && !gameObject()->activeInHierarchy() && !(switching && switching->IsProcessing())) {
    blockThrow = false;
    inactiveRequiest = false;
  }
  if (blockThrow || !HasGrenadeLeft()) return false;
  // Already in hand: the ordinary attack input throws it; equipping it again would
  // never enable it again, and the request would block every later throw.
  if (gameObject()->activeInHierarchy()) return false;
  inv::WeaponInventorySystem* inventory = inventorySystem.get();
  if (!inventory || !weaponItem) return false;
  lastWeaponItem = inventory->GetEquippedItem();
  blockThrow = true;
  inactiveRequiest = true;
  inventory->UseItem(weaponItem);
  return true;
}

engine::Routine GrenadeThrowSystem::ThrowTiming() {
  OnAnimationTimeStartedCallback.Invoke();
  if (std::isfinite(animationTime) && animationTime > 0.f) co_await engine::WaitForSeconds{animationTime};
  if (inactiveRequiest) EndQuickThrow();
}

void GrenadeThrowSystem::EndQuickThrow() {
  const inv::EquippablePtr back = lastWeaponItem;
  lastWeaponItem.reset();
  blockThrow = false;
  inactiveRequiest = false;
  if (inv::WeaponInventorySystem* inventory = inventorySystem.get(); inventory && back) inventory->UseItem(back);
}

PhysicsGrenade* GrenadeThrowSystem::Throw() {
  PhysicsGrenade* original = grenade.get();
  AmmoSystem* ammo = ammoSystem.get();
  if (!original || !ammo || !ammo->RemoveAmmo(1)) return nullptr;
  SystemModules::PoolManager* pool = poolManager.get();
  if (!pool) pool = SystemModules::PoolManager::GetRuntimeInstance();
  const engine::Transform* at = throwPoint.get();
  if (!at) at = transform();
  auto* thrown = pool ? pool->CreateOrPop<PhysicsGrenade>(original, at->position(), at->rotation()) : nullptr;
  if (!thrown) return nullptr;
  thrown->PullPin();
  if (engine::Rigidbody* body = thrown->GetRigidbody()) {
    const engine::Transform* aim = throwDirection.get();
    if (!aim) aim = at;
    // A direction node scaled to nothing has no forward: such a throw just drops.
    const engine::Vec3 impulse = engine::math::SafeNormalize(aim->forward()) * force;
    if (engine::math::IsFinite(impulse)) body->AddForce(impulse, engine::ForceMode::Impulse);
  }
  OnThrowCallback.Invoke(thrown);
  return thrown;
}

}  // namespace VarnelFPSRuntime::WeaponModules
