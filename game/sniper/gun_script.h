#pragma once
// A fixed gun that fires on a timer: a projectile and a muzzle effect from its fire
// point every fireDelay seconds of game time.
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class Transform;
}

namespace outpost {

class GunScript : public engine::Component {
 public:
  std::string projectileTemplate;  // registered template names; empty: none
  std::string fireParticles;
  engine::Ref<engine::Transform> firePoint;  // none: the gun itself
  float fireDelay = 0.5f;
  double nextFireTime = 0;

  void Update() override;
  int shotsFired() const { return shots_; }

 private:
  int shots_ = 0;
};

}  // namespace outpost
