#pragma once
// A red drum that goes up after enough bullets. It counts every bullet that strikes it,
// from any gun (a ray gun's hit, a flying round's contact, the sniper's shot), and on
// the sixth it explodes: once, however many more come before it is gone.
#include <string>

#include "engine/base/types.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "health/health.h"

namespace engine {
class Renderer;
}

namespace outpost {

inline constexpr const char* kBarrelBlastPrefab = "BarrelBlast";

class ExplosionBarrel : public engine::Component, public VarnelFPSRuntime::SystemModules::HealthModules::IDamageable {
 public:
  // Bullets it takes without going up; the next one blows it.
  static constexpr int kBulletsItTakes = 5;

  std::string Expolsion = kBarrelBlastPrefab;  // template left where it stood
  std::string decal;                           // template put on it per bullet; empty: none
  engine::Ref<engine::Renderer> Mesh;          // hidden at the blast (its children too)
  float blastRadius = 4.5f;
  float blastDamage = 100.f;
  bool exploded = false;
  int counter = 0;

  void Awake() override;
  void OnCollisionEnter(const engine::Collision& c) override;
  // A ray gun's or a flying round's hit: one bullet, whatever its damage.
  void TakeDamage(float) override { BulletHit(); }
  void CheckHead(bool) override {}

  // One bullet struck it; true when this one blew it up.
  bool BulletHit();

 private:
  void Explode();
};

// "OnHit" to a barrel; safe to call again.
void RegisterBarrelReceivers();

// A red drum with a yellow band standing on the ground at `ground`.
ExplosionBarrel* BuildExplosionBarrel(engine::Vec3 ground);

}  // namespace outpost
