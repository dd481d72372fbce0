#pragma once
// A blast: the object a barrel or an exploding projectile leaves behind. On its first
// frame it hurts the characters in its sphere (each once), throws loose bodies about,
// shakes the player's camera when it is near and shows the fire and smoke.
#include "engine/base/types.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class GameObject;
}

namespace outpost {

struct BlastResult {
  int characters = 0;  // characters that took the damage
  int bodies = 0;      // loose rigid bodies pushed
};

// Hurts every character with a hit-box container in the sphere once, by `damage`
// (through the hit registry), and pushes the loose bodies in it. A radius or damage
// that is not a finite positive number hurts nothing.
BlastResult DeliverBlast(engine::Vec3 centre, float radius, float damage, float push = 6.f,
                         engine::GameObject* attacker = nullptr);

class Explosion : public engine::Component {
 public:
  float radius = 4.f;
  float damage = 100.f;
  float push = 6.f;           // impulse on loose bodies at the centre
  float shakeRange = 25.f;    // metres within which the player's camera trembles
  float shakeTime = 0.6f;     // real seconds
  float shakeMagnitude = 0.06f;  // metres, at the centre; less further out
  bool showEffects = true;    // fire, smoke, flash, scorch and sound
  engine::Ref<engine::GameObject> attacker;

  void Start() override;
  bool detonated() const { return detonated_; }
  const BlastResult& result() const { return result_; }

 private:
  bool detonated_ = false;
  BlastResult result_;
};

}  // namespace outpost
