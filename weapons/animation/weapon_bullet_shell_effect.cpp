#include "weapons/animation/weapon_bullet_shell_effect.h"

#include <cmath>

#include "core/input/name_catalogues.h"
#include "engine/audio/audio_source.h"
#include "engine/base/mathx.h"
#include "engine/base/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/scene/registry.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace VarnelFPSRuntime::WeaponModules {

using SystemModules::PoolManager;

BulletShell::BulletShell(const BulletShell& o)
    : SystemModules::PoolObject(o),
      lifetime(o.lifetime),
      clinkSound(o.clinkSound),
      clinkVolume(o.clinkVolume),
      clinkMinSpeed(o.clinkMinSpeed) {}  // the body is the copy's own

void BulletShell::Awake() {
  if (!rigidbody) rigidbody = engine::Ref<engine::Rigidbody>(GetComponent<engine::Rigidbody>());
  lifetimeCoroutine_ = std::make_unique<CoreModules::Coroutines::CoroutineObject<>>(this);
  // A casing must not knock against the player who threw it. A scene without a player
  // (a range, a menu preview) simply has nothing to keep apart.
  engine::Collider* mine = GetComponent<engine::Collider>();
  engine::GameObject* player = mine ? world().FindWithTag(CoreModules::InputSystem::TNC::Player) : nullptr;
  if (engine::Collider* theirs = player ? player->GetComponent<engine::Collider>() : nullptr)
    engine::Physics::IgnoreCollision(mine, theirs, true);
}

void BulletShell::OnEnable() {
  clinked_ = false;
  if (lifetimeCoroutine_ && std::isfinite(lifetime) && lifetime > 0.f)
    lifetimeCoroutine_->Start([this]() { return Expire(); }, true);
}

void BulletShell::OnDisable() {
  if (lifetimeCoroutine_) lifetimeCoroutine_->Stop();
}

engine::Routine BulletShell::Expire() {
  co_await engine::WaitForSeconds{lifetime};
  Push();
}

void BulletShell::OnBeforePush() {
  // A reused casing starts still, not with the spin it had when it was put away.
  if (engine::Rigidbody* b = rigidbody.get()) {
    b->SetVelocity(engine::Vec3(0.f));
    b->SetAngularVelocity(engine::Vec3(0.f));
  }
}

void BulletShell::Throw(engine::Vec3 direction, float force) {
  engine::Rigidbody* b = rigidbody.get();
  const engine::Vec3 impulse = direction * force;
  if (!b || !engine::math::IsFinite(impulse)) return;
  b->AddForce(impulse, engine::ForceMode::Impulse);
  b->AddTorque(impulse, engine::ForceMode::Impulse);
}

void BulletShell::OnCollisionEnter(const engine::Collision& collision) {
  if (clinked_ || IsPooled() || !clinkSound) return;
  if (engine::math::Magnitude(collision.relativeVelocity) < clinkMinSpeed) return;
  clinked_ = true;
  engine::AudioSource::PlayClipAtPoint(clinkSound, transform()->position(), clinkVolume);
}

void WeaponBulletShellEffect::Start() {
  if (bound_) return;
  bound_ = true;
  shellThrowEvent.RegisterCallback([this] { ThrowShell(); });
}

BulletShell* WeaponBulletShellEffect::ThrowShell() {
  BulletShell* original = bulletShell.get();
  if (!original) return nullptr;
  engine::Transform* t = transform();
  const engine::Vec3 p = t->TransformPoint(throwPoint);
  const engine::Vec3 q = t->TransformPoint(throwDirection);
  const engine::Vec3 d = q - p;
  engine::Vec3 r = d;
  r.x += engine::random::Range(-0.5f, 0.5f);
  r.y += engine::random::Range(-0.5f, 0.5f);
  // Two equal points give no direction: the shell is then turned by the weapon alone
  // and dropped where it is, rather than thrown along a NaN.
  const engine::Vec3 look = engine::math::SafeNormalize(r, t->forward());
  const engine::Quat rotation = engine::math::LookRotation(look) * engine::math::Euler(180.f, 90.f, 0.f);
  PoolManager* pools = PoolManager::GetRuntimeInstance();
  auto* shell = pools ? pools->CreateOrPop<BulletShell>(original, p, rotation) : nullptr;
  if (!shell) return nullptr;
  shell->Throw(engine::math::SafeNormalize(d), throwForce);
  return shell;
}

void WeaponBulletShellEffect::RegisterType() {
  engine::TypeRegistry::Register<WeaponBulletShellEffect>("WeaponBulletShellEffect")
      .Method("ThrowShell", &WeaponBulletShellEffect::ThrowShellEvent);
}

}  // namespace VarnelFPSRuntime::WeaponModules
