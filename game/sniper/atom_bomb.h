#pragma once
// A dropped bomb that strikes what it lands on: every contact hands the struck object a
// hit of kAtomBombDamage (a barrel counts it as a bullet).
#include "engine/scene/component.h"
#include "game/sniper/hit_registry.h"

namespace outpost {

inline constexpr float kAtomBombDamage = 50.f;

class AtomBomb : public engine::Component {
 public:
  HitMessage hit;
  void OnCollisionEnter(const engine::Collision& c) override;
  int strikes() const { return strikes_; }

 private:
  int strikes_ = 0;
};

}  // namespace outpost
