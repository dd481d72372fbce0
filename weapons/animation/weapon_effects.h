#pragma once
// Procedural motions of a first-person weapon, run in list order by WeaponEffectsSystem.
// WeaponSwayEffect lags the weapon behind the look input: turning right moves it left
// and yaws it against the turn.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/types.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class Transform;
}
namespace VarnelFPSRuntime::SystemModules::CameraSystems {
class PlayerCamera;
}

namespace VarnelFPSRuntime::WeaponModules {

class WeaponEffect {
 public:
  virtual ~WeaponEffect() = default;
  engine::Ref<engine::Transform> hinge;

  virtual void Initialize(engine::Transform* /*weapon*/) {}
  virtual void Tick(float deltaTime) = 0;
  virtual void OnEnable() {}
  virtual void OnDisable() {}
};

struct IntVector2 {
  int32_t x = 0, y = 0;
};

class WeaponSwayEffect : public WeaponEffect {
 public:
  engine::Vec2 positionAmount{0.1f, 0.05f};
  float positionSmooth = 3.f;
  engine::Vec2 rotationAmount{5.f, 5.f};
  float rotationSmooth = 7.5f;
  IntVector2 invert{-1, 1};
  engine::Vec3 targetPosition{0.f};
  engine::Vec3 targetEulerAngels{0.f};

  void Initialize(engine::Transform* weapon) override;
  void Tick(float deltaTime) override;
  // The step from given look input. The per-frame step reads the player camera's look
  // input when there is a camera above the weapon (on a phone that is the touch kit's
  // drag, which the input facade's camera axes never see), the facade's axes otherwise.
  void Sway(float horizontal, float vertical, float deltaTime);

 private:
  engine::Ref<SystemModules::CameraSystems::PlayerCamera> camera_;
};

class WeaponEffectsSystem : public engine::Component {
 public:
  std::vector<std::shared_ptr<WeaponEffect>> effects;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
};

}  // namespace VarnelFPSRuntime::WeaponModules
