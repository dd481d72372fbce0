#pragma once
// What a grenade's blast looks and sounds like: a burst of fire and a rising cloud of
// smoke, a short orange flash lighting the surroundings and a scorch mark on the ground
// under it, with the synthesised explosion sound.
#include <cstdint>

#include "engine/base/types.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class GameObject;
class Light;
class Transform;
}  // namespace engine

namespace VarnelFPSRuntime::WeaponModules {
class PhysicsGrenade;
}

namespace outpost {

// The grenade template the player throws: inactive, under the effects root; made on
// first call, the same one after.
VarnelFPSRuntime::WeaponModules::PhysicsGrenade* HandGrenadeTemplate();

// On the grenade: at the blast lights the flash for a moment and lays the scorch mark.
class BlastFlash : public engine::Component {
 public:
  BlastFlash() = default;
  BlastFlash(const BlastFlash& o) : engine::Component(o), flashTime(o.flashTime), peak(o.peak) {}
  OUTPOST_CLONEABLE(BlastFlash)

  float flashTime = 0.25f;  // seconds the flash takes to fade
  float peak = 6.f;         // its intensity at the blast

  void Awake() override;
  void OnDisable() override;
  void Update() override;
  void OnDestroy() override;

  // Whether the flash is still lit.
  bool IsFlashing() const { return left_ > 0; }
  // Lights the flash and lays the scorch under `centre` (the grenade's blast calls it).
  void OnBlast(engine::Vec3 centre);

 private:
  engine::Ref<engine::Light> light_;
  engine::Ref<VarnelFPSRuntime::WeaponModules::PhysicsGrenade> grenade_;
  uint64_t token_ = 0;
  float left_ = 0;
};

// A blast's look and sound without a grenade (a barrel, a rocket): on its first frame it
// bursts the fire and smoke where its object stands, flashes, scorches the ground and
// plays the explosion; its object goes once the smoke has cleared.
class BlastEffects : public engine::Component {
 public:
  float size = 1.f;       // scale of the fire and smoke
  float lingers = 3.5f;   // game seconds before the object goes
  void Start() override;
  bool played() const { return played_; }

 private:
  bool played_ = false;
};

}  // namespace outpost
