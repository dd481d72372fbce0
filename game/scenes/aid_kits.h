#pragma once
// First-aid kits lying about a level map: walking over one heals the player.
#include "engine/scene/component.h"
#include "engine/base/mathx.h"

namespace engine {
class GameObject;
}

namespace outpost {

// Hands the kit to whoever with a health of their own walks into its trigger; the
// kit (health/character AidKit) decides whether it is worth taking and heals.
class AidKitPickup : public engine::Component {
 public:
  void OnTriggerEnter(engine::Collider* other) override;
  void OnTriggerStay(engine::Collider* other) override;

 private:
  void Offer(engine::Collider* other);
};

// A white case with a red cross, a trigger a little larger than itself and the kit.
engine::GameObject* BuildAidKit(engine::Vec3 position, float healthPoint = 50.f);

}  // namespace outpost
