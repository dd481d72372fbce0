#pragma once
// The physics world of one engine World: steps Bullet once per fixed step and hands
// out contact and trigger messages after it. Made on demand by the first collider
// (world.GetOrAddSystem<PhysicsWorld>()); game code uses engine::Physics instead.
#include <memory>

#include "engine/scene/world.h"

namespace engine {

namespace physics_detail {
class PhysicsImpl;
}

class PhysicsWorld : public WorldSystem {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;
  void FixedStep(float dt) override;
  void PostUpdate() override;
  physics_detail::PhysicsImpl& impl() { return *impl_; }

 private:
  std::unique_ptr<physics_detail::PhysicsImpl> impl_;
};

}  // namespace engine
