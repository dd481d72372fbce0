#pragma once
// Effects the player camera runs on top of its rotation: head bob, landing dip, side
// sway and the sprint field of view. Each hinge effect writes the local pose of its own
// pivot, whose rest pose is the origin, so effects stack by nesting pivots.
#include <memory>

#include "core/coroutines/coroutine_object.h"
#include "core/serialization/collections.h"
#include "engine/anim/animation_curve.h"
#include "engine/base/types.h"
#include "engine/scene/routine.h"
#include "engine/scene/transform.h"
#include "player/common/field_of_view_settings.h"
#include "player/controller_systems/controller_enums.h"
#include "player/controller_systems/player_controller.h"

namespace VarnelFPSRuntime::SystemModules::CameraSystems {
class PlayerCamera;
}

namespace VarnelFPSRuntime::SystemModules::CameraSystems::Effects {

using ControllerSystems::ControllerState;
using ControllerSystems::PlayerController;

class PlayerCameraEffect {
 public:
  virtual ~PlayerCameraEffect() = default;
  virtual void Initialization(PlayerController* controller, PlayerCamera* cameraControl) = 0;
  // Drops subscriptions and routines the effect holds on the controller; the camera
  // calls it when it goes away first.
  virtual void Shutdown() {}
};

class PlayerCameraHingeEffect : public PlayerCameraEffect {
 public:
  engine::Ref<engine::Transform> hinge;
};

// ------------------------------------------------------------------ head bob
struct Multiplier {
  float amplitude = 0;
  float frequency = 0;
  static constexpr Multiplier none() { return {0, 0}; }
  bool operator==(const Multiplier&) const = default;
};

// Shared between cameras (an asset).
class HeadBobSettings {
 public:
  HeadBobSettings();

  float speed = 10.f;
  CoreModules::Serialization::Collections::SerializableDictionary<ControllerState, Multiplier> multipliers;
  float xPositionAmplitude = 0.05f;
  float yPositionAmplitude = 0.1f;
  float xPositionFrequency = 2.f;
  float yPositionFrequency = 4.f;
  engine::AnimationCurve xPositionCurve;
  engine::AnimationCurve yPositionCurve;
  bool positionBobEnabled = true;
  float xRotationAmplitude = 0.05f;
  float yRotationAmplitude = 0.1f;
  float xRotationFrequency = 2.f;
  float yRotationFrequency = 4.f;
  engine::AnimationCurve xRotationCurve;
  engine::AnimationCurve yRotationCurve;
  bool rotationBobEnabled = true;

  bool TryGetMultiplier(ControllerState state, Multiplier& multiplier) const;
  // The default wave: (0,0) (0.5,1) (1,0) (1.5,−1) (2,0), smooth, repeating.
  static engine::AnimationCurve DefaultWave();
};

class CameraHeadBobEffect : public PlayerCameraHingeEffect {
 public:
  std::shared_ptr<HeadBobSettings> settings;

  void Initialization(PlayerController* controller, PlayerCamera* cameraControl) override;
  void Shutdown() override;
  // One frame of the bob (the routine calls it each frame).
  void Step(float deltaTime);

 private:
  engine::Routine HeadBobProcessing();
  engine::Ref<PlayerController> controller;
  engine::RoutineHandle routine_;
  float xPositionScroll = 0, yPositionScroll = 0, xRotationScroll = 0, yRotationScroll = 0;
};

// ------------------------------------------------------------------ landing
class CameraLandingEffect : public PlayerCameraHingeEffect {
 public:
  CameraLandingEffect();
  ~CameraLandingEffect() override;

  engine::Vec2 amountLimit{0.1f, 0.35f};
  float amountPersent = 0.5f;
  float angle = 2.5f;
  float duration = 0.35f;
  engine::AnimationCurve curve;  // (0,0) (0.2,−1) (1,0)

  void Initialization(PlayerController* controller, PlayerCamera* cameraControl) override;
  void Shutdown() override;
  // Called on landing with the body's vertical speed; a downward one starts the dip.
  void OnLanded(float verticalSpeed);
  // Depth in metres of the dip for a landing at `speed` (its size; the sign is ignored).
  float LandAmount(float speed) const;
  bool IsPlaying() const { return coroutineObject && coroutineObject->IsProcessing(); }

 private:
  engine::Routine LandingProcessing(float amount);
  engine::Ref<PlayerController> controller;
  std::unique_ptr<CoreModules::Coroutines::CoroutineObject<float>> coroutineObject;
  engine::CallbackToken token_ = 0;
};

// ------------------------------------------------------------------ side sway
class CameraSideSwayEffect : public PlayerCameraHingeEffect {
 public:
  float maxAngle = 2.f;
  float swaySpeed = 3.f;
  float resetSpeed = 5.f;

  void Initialization(PlayerController* controller, PlayerCamera* cameraControl) override;
  void Shutdown() override;
  void Step(float deltaTime);

 private:
  engine::Routine SwayProcessing();
  engine::Ref<PlayerController> controller;
  engine::RoutineHandle routine_;
};

// ------------------------------------------------------------------ sprint field of view
class SprintFOVEffect : public PlayerCameraEffect {
 public:
  SprintFOVEffect();
  FieldOfViewSettings sprintFOV;

  void Initialization(PlayerController* controller, PlayerCamera* cameraControl) override;
  void Shutdown() override;
  void OnMove();
  bool IsSprintFOV() const { return isSprintFOV; }

 private:
  engine::Ref<PlayerController> controller;
  engine::Ref<PlayerCamera> cameraControl;
  bool isSprintFOV = false;
  engine::CallbackToken token_ = 0;
};

}  // namespace VarnelFPSRuntime::SystemModules::CameraSystems::Effects
