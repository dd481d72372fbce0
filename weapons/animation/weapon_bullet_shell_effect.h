#pragma once
// Spent casings: a pooled BulletShell thrown out of the ejection port when the weapon's
// animation says so (its fire clip calls ThrowShell), which clinks when it lands and
// goes back to its pool after a while on the ground.
#include <memory>

#include "core/events/callback_event.h"
#include "core/pool/pool.h"
#include "engine/base/types.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class AudioClip;
class Rigidbody;
}  // namespace engine

namespace VarnelFPSRuntime::WeaponModules {

class BulletShell : public SystemModules::PoolObject {
 public:
  BulletShell() = default;
  BulletShell(const BulletShell& o);
  OUTPOST_CLONEABLE(BulletShell)

  engine::Ref<engine::Rigidbody> rigidbody;
  // Seconds a thrown shell stays out before it returns to its pool (0 or less: never).
  float lifetime = 3.f;
  // The sound of the first hard contact after a throw, with its volume.
  std::shared_ptr<engine::AudioClip> clinkSound;
  float clinkVolume = 0.4f;
  // Contacts slower than this make no sound (a shell rolling to rest is quiet).
  float clinkMinSpeed = 0.4f;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnCollisionEnter(const engine::Collision& collision) override;

  // Adds direction * force as an impulse and the same vector as an impulsive torque.
  void Throw(engine::Vec3 direction, float force);
  bool HasClinked() const { return clinked_; }

 protected:
  void OnBeforePush() override;

 private:
  engine::Routine Expire();
  std::unique_ptr<CoreModules::Coroutines::CoroutineObject<>> lifetimeCoroutine_;
  bool clinked_ = false;
};

using ShellThrowEvent = CoreModules::ValueTypes::CallbackEvent<>;

class WeaponBulletShellEffect : public engine::Component {
 public:
  ShellThrowEvent shellThrowEvent;
  engine::Ref<BulletShell> bulletShell;
  engine::Vec3 throwPoint{0.f};
  engine::Vec3 throwDirection{0.f};
  float throwForce = 1.5f;

  void Start() override;
  // Takes a shell from the pool at the ejection port and throws it. Returns the shell.
  BulletShell* ThrowShell();
  // The registered animation-event form.
  void ThrowShellEvent() { ThrowShell(); }
  // Makes the type and its ThrowShell callable from animation events. Safe to call again.
  static void RegisterType();

 private:
  bool bound_ = false;
};

}  // namespace VarnelFPSRuntime::WeaponModules
