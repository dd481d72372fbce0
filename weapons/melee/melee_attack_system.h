#pragma once
// A melee weapon in hand: the attack input swings it no more often than once per
// animation time; the attack animation opens and closes the blade's hit window; hits
// damage and push what the blade reached. A separate quick-attack input takes the
// weapon out from behind any other, swings once and puts that one back.
#include <memory>
#include <string>
#include <vector>

#include "core/coroutines/coroutine_object.h"
#include "engine/base/callback.h"
#include "engine/physics/physics_types.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/routine.h"
#include "inventory/items/items.h"
#include "player/common/input_links.h"

namespace engine {
class Collider;
}

namespace VarnelFPSRuntime::SystemModules::InventoryModules {
class WeaponInventorySystem;
}

namespace VarnelFPSRuntime::WeaponModules {

class MeleeWeapon;

class MeleeAttackSystem : public engine::Component {
 public:
  engine::Ref<MeleeWeapon> meleeWeapon;
  float animationTime = 1.f;
  bool inactiveAccess = false;
  std::string inputActionName;
  engine::Ref<SystemModules::InventoryModules::WeaponInventorySystem> inventorySystem;
  // Attacks of a sequence (a swing from the right, then from the left...): the index
  // of the current one goes round this many.
  int attackSequenceLength = 1;

  engine::CallbackList<> OnAttackCallback;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // The hit window: only while it is open does the blade report hits.
  void StartDetection();
  void StopDetection();
  bool IsDetecting() const;

  void TriggerDetection(engine::Collider* other);
  void CollisionDetection(const engine::Collision& contact);

  // The attack input; false when the attack was refused (interval, quick attack).
  bool Attack();
  // The quick-attack input; false when refused (one under way, the weapon already in
  // hand, no inventory).
  bool RequestQuickAttack();

  double GetLastAttackTime() const { return lastAttackTime; }
  // Which attack of the sequence the last one was (0 before any).
  int GetAttackIndex() const { return attackIndex_; }
  bool IsAttackBlocked() const { return blockAttack; }
  const SystemModules::InventoryModules::EquippablePtr& GetWeaponItem() const { return weaponItem; }

 protected:
  virtual engine::Routine QuickAttack();

  SystemModules::InventoryModules::EquippablePtr weaponItem;
  SystemModules::InventoryModules::EquippablePtr lastWeaponItem;
  double lastAttackTime = -1;
  bool blockAttack = false;
  bool inactiveRequest = false;

 private:
  void Strike();
  // One hit per target per swing, even when it is struck through several of its
  // colliders (a soldier's body parts).
  bool FirstHitThisSwing(engine::GameObject* node);
  std::unique_ptr<CoreModules::Coroutines::CoroutineObject<>> coroutineObject_;
  SystemModules::InputLinks::ActionSubscriptions attackInput_;
  SystemModules::InputLinks::ActionSubscriptions quickInput_;
  engine::CallbackToken triggerToken_ = 0, contactToken_ = 0;
  std::vector<const void*> hitThisSwing_;
  int attackIndex_ = 0;
  int attacks_ = 0;
};

}  // namespace VarnelFPSRuntime::WeaponModules
