#pragma once
// What an enemy's shot looks like from the player's side: the flash at its rifle's
// muzzle (a bright quad and a brief light), a tracer from the muzzle to where the shot
// went, and a puff of what it hit. The sound comes from the shooting behaviour's own
// 3-D source at the muzzle. Shares the scene's tracer template and impact emitters
// with the player's guns.
#include <memory>

#include "engine/base/callback.h"
#include "engine/base/types.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class GameObject;
class Light;
class Transform;
}  // namespace engine
namespace VarnelFPSRuntime::AIModules::Behaviour {
class AIRayShooingBehaviour;
}
namespace VarnelFPSRuntime::WeaponModules {
class RayTrail;
}

namespace outpost {

class EnemyGunEffects : public engine::Component {
 public:
  // The behaviour is a plain object of the enemy's controller: held weakly, it may go
  // first.
  std::weak_ptr<VarnelFPSRuntime::AIModules::Behaviour::AIRayShooingBehaviour> shooter;
  engine::Ref<engine::GameObject> flashQuad;
  engine::Ref<engine::Light> flashLight;
  engine::Ref<VarnelFPSRuntime::WeaponModules::RayTrail> tracer;  // template; unset: the scene's
  float flashSeconds = 0.06f;  // real time, as the player's flash
  float tracerSeconds = 0.08f;

  void Start() override;
  void OnDestroy() override;
  void Update() override;

  int flashes() const { return flashes_; }
  int tracersDrawn() const { return tracers_; }
  bool flashVisible() const { return flashLeft_ > 0; }

  // Builds the flash under `muzzle` and the effects component on it, listening to
  // `gun`.
  static EnemyGunEffects* Build(engine::Transform* muzzle,
                                const std::shared_ptr<VarnelFPSRuntime::AIModules::Behaviour::AIRayShooingBehaviour>& gun);

 private:
  void OnShot(engine::Vec3 from, engine::Vec3 to);
  void ShowFlash(bool on);
  engine::CallbackToken shotToken_ = 0, hitToken_ = 0;
  float flashLeft_ = 0;
  int flashes_ = 0, tracers_ = 0;
};

}  // namespace outpost
