#pragma once
// The grenade in hand: the attack input starts a throw (on press or on release), the
// throw animation calls Throw() at its release moment, and a separate quick-throw
// input takes the grenade out from behind any other weapon, throws and puts that
// weapon back.
#include <memory>
#include <string>

#include "core/coroutines/coroutine_object.h"
#include "engine/base/callback.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/routine.h"
#include "inventory/items/items.h"
#include "player/common/input_links.h"

namespace engine {
class Transform;
}

namespace VarnelFPSRuntime::SystemModules {
class PoolManager;
namespace InventoryModules {
class WeaponInventorySystem;
}
}  // namespace VarnelFPSRuntime::SystemModules

namespace VarnelFPSRuntime::WeaponModules {

class AmmoSystem;
class PhysicsGrenade;

class GrenadeThrowSystem : public engine::Component {
 public:
  enum class InputCallback : int32_t { Pressed = 0, Released = 1 };

  InputCallback inputCallback = InputCallback::Pressed;
  engine::Ref<engine::Transform> throwPoint;
  engine::Ref<engine::Transform> throwDirection;
  float animationTime = 1.f;
  float force = 10.f;
  engine::Ref<PhysicsGrenade> grenade;
  bool inactiveAccess = false;
  std::string inputActionName;
  engine::Ref<SystemModules::PoolManager> poolManager;  // the singleton when unset
  engine::Ref<SystemModules::InventoryModules::WeaponInventorySystem> inventorySystem;
  engine::Ref<AmmoSystem> ammoSystem;

  engine::CallbackList<> OnThrowStarted;
  engine::CallbackList<> OnAnimationTimeStartedCallback;
  engine::CallbackList<PhysicsGrenade*> OnThrowCallback;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Spawns one grenade at the throw point, pulls its pin and throws it. Null when no
  // grenade is left or there is nothing to throw.
  PhysicsGrenade* Throw();
  // The attack input's phases, as the action reports them.
  void OnAttackInput(const SystemModules::InputLinks::Context& context);
  // The quick-throw input: takes the grenade out from behind the weapon in hand.
  // False when refused (a quick throw under way, no grenade left, the grenade already
  // in hand, no inventory to take it from).
  bool RequestQuickThrow();

  float GetForce() const { return force; }
  void SetForce(float f);  // non-finite refused
  PhysicsGrenade* GetGrenade() const;
  void SetGrenade(PhysicsGrenade* g);
  bool IsThrowBlocked() const { return blockThrow; }
  bool IsThrowing() const { return throwCoroutine_ && throwCoroutine_->IsProcessing(); }
  const SystemModules::InventoryModules::EquippablePtr& GetWeaponItem() const { return weaponItem; }

 protected:
  virtual engine::Routine ThrowTiming();
  bool HasGrenadeLeft() const;
  void StartTiming();

  SystemModules::InventoryModules::EquippablePtr weaponItem;
  SystemModules::InventoryModules::EquippablePtr lastWeaponItem;
  bool blockThrow = false;
  bool inactiveRequiest = false;

 private:
  void EndQuickThrow();
  std::unique_ptr<CoreModules::Coroutines::CoroutineObject<>> throwCoroutine_;
  SystemModules::InputLinks::ActionSubscriptions attackInput_;
  SystemModules::InputLinks::ActionSubscriptions quickInput_;
};

}  // namespace VarnelFPSRuntime::WeaponModules
