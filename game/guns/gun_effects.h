#pragma once
// What a shot looks like: the muzzle flash (a burst of sparks, a flash quad and a brief
// light), a tracer from the muzzle to where the shot went, and at the far end a puff
// made of what was hit (dust, sparks, splinters, blood) beside the bullet mark that the
// shot's decal table lays.
#include <vector>

#include "engine/base/callback.h"
#include "engine/base/types.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "game/guns/surfaces.h"

namespace engine {
class GameObject;
class Light;
class ParticleSystem;
class Transform;
}  // namespace engine

namespace VarnelFPSRuntime::WeaponModules {
class DecalMapping;
class PhysicsBullet;
class RayTrail;
class WeaponShootingSystem;
class WeaponRayShootingSystem;
}  // namespace VarnelFPSRuntime::WeaponModules

namespace outpost {

// Where the scene's effect templates and emitters sit: "Gun FX", made on first use.
engine::GameObject* FxRoot();

// The scene's impact puffs: one world-space emitter per surface, moved to each hit and
// told to emit, so a hundred hits cost a hundred bursts and no objects.
class ImpactEffects : public engine::Component {
 public:
  // The current scene's, made on first use.
  static ImpactEffects* Ensure();
  void Awake() override;
  void OnDestroy() override;

  void Play(Surface surface, engine::Vec3 point, engine::Vec3 normal);
  int playedCount() const { return played_; }
  engine::ParticleSystem* EmitterFor(Surface s) const;

 private:
  engine::Ref<engine::ParticleSystem> emitters_[6];
  int played_ = 0;
};

// Shared per scene: the bullet marks by surface and the tracer template. Built once by
// the first gun that needs them; templates sit inactive under "Gun FX".
struct GunFxKit {
  std::shared_ptr<VarnelFPSRuntime::WeaponModules::DecalMapping> decals;
  engine::Ref<VarnelFPSRuntime::WeaponModules::RayTrail> tracer;
  static GunFxKit& Ensure();
};

class GunEffects : public engine::Component {
 public:
  engine::Ref<VarnelFPSRuntime::WeaponModules::WeaponShootingSystem> gun;
  engine::Ref<engine::Transform> muzzle;
  engine::Ref<engine::ParticleSystem> flashSparks;
  engine::Ref<engine::GameObject> flashQuad;
  engine::Ref<engine::Light> flashLight;
  engine::Ref<VarnelFPSRuntime::WeaponModules::RayTrail> tracer;  // template
  float flashSeconds = 0.05f;  // real time, so a pause does not freeze the flash on
  float tracerSeconds = 0.09f;
  float missTracerLength = 90.f;
  int maxTracersPerShot = 3;  // a shotgun's eight pellets draw three

  void Start() override;
  void OnDestroy() override;
  void Update() override;

  int flashes() const { return flashes_; }
  int tracersDrawn() const { return tracers_; }
  bool flashVisible() const { return flashLeft_ > 0; }

 private:
  void OnHit(engine::Vec3 point);
  void OnShot();
  void ShowFlash(bool on);
  void DrawTracer(engine::Vec3 from, engine::Vec3 to);

  std::vector<engine::Vec3> hits_;
  engine::CallbackToken fireToken_{}, hitToken_{};
  engine::Ref<VarnelFPSRuntime::WeaponModules::WeaponRayShootingSystem> rayGun_;
  float flashLeft_ = 0;
  int flashes_ = 0, tracers_ = 0;
};

// On a pooled bullet's template: each contact puffs the surface it touched. Subscribed
// once per copy to its own bullet, so reuse never piles handlers up.
class BulletImpactFx : public engine::Component {
 public:
  void Awake() override;
  void OnDestroy() override;
  OUTPOST_CLONEABLE(BulletImpactFx)

 private:
  engine::Ref<VarnelFPSRuntime::WeaponModules::PhysicsBullet> bullet_;
  engine::CallbackToken token_{};
};

}  // namespace outpost
