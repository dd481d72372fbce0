#pragma once
// The blade of a melee weapon: what one hit does (damage, push, mark) and the reports
// of what the blade touched. It reports only while switched on (the attack's hit
// window), each target once per window, and never its wielder.
#include <memory>
#include <vector>

#include "engine/base/callback.h"
#include "engine/physics/physics_types.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "weapons/decals/decal.h"

namespace engine {
class Collider;
class GameObject;
}  // namespace engine

namespace VarnelFPSRuntime::WeaponModules {

class MeleeWeapon : public engine::Component {
 public:
  float damage = 50.f;
  float impulse = 2.f;
  std::shared_ptr<DecalMapping> decalMapping;
  // The blade's reach when it has no collider of its own, metres.
  float reach = 0.3f;

  engine::CallbackList<engine::Collider*> OnTriggerCallback;
  engine::CallbackList<const engine::Collision&> OnContactCallback;

  void OnEnable() override;
  void OnDisable() override;
  void FixedUpdate() override;
  void OnTriggerEnter(engine::Collider* other) override;
  void OnTriggerStay(engine::Collider* other) override;
  void OnCollisionEnter(const engine::Collision& collision) override;

  // damage × the game's damage multiplier.
  float GetDamage() const;
  void SetDamage(float d);  // non-finite refused
  float GetImpulse() const { return impulse; }
  void SetImpulse(float i);  // non-finite refused
  const std::shared_ptr<DecalMapping>& GetDecalMapping() const { return decalMapping; }
  void SetDecalMapping(std::shared_ptr<DecalMapping> m) { decalMapping = std::move(m); }

  // Whether the object is the one holding the blade (or a part of the blade itself).
  bool IsWielder(const engine::GameObject* node) const;
  // Reports every collider the blade overlaps now that it has not reported in this
  // window: a target already inside the blade when the window opens is hit as well.
  void SweepOverlaps();

 private:
  void Report(engine::Collider* other);
  std::vector<engine::Ref<engine::GameObject>> struck_;
};

}  // namespace VarnelFPSRuntime::WeaponModules
