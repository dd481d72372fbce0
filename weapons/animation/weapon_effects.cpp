/*
 * Turns look input into a smoothed offset and tilt of the weapon's hinge. WeaponEffectsSystem
 * passes its component callbacks on to the non-null effects in its list, and its Awake hands them
 * the weapon's transform, from which the sway effect finds the camera that Tick reads. With or
 * without a camera, Tick ends in Sway.
 */
#include "weapons/animation/weapon_effects.h"

#include <algorithm>

#include "camera/player_camera/player_camera.h"
#include "core/input/input_receiver.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "weapons/animation/turn_towards.h"

namespace VarnelFPSRuntime::WeaponModules {

using CoreModules::InputSystem::InputReceiver;
using SystemModules::CameraSystems::PlayerCamera;

void WeaponSwayEffect::Initialize(engine::Transform* weapon) {
  if (weapon) camera_ = engine::Ref<PlayerCamera>(weapon->gameObject()->GetComponentInParent<PlayerCamera>(true));
}

void WeaponSwayEffect::Tick(float deltaTime) {
  if (const PlayerCamera* cam = camera_.get()) {
    const engine::Vec2 look = cam->GetLookInput();
    Sway(look.x, look.y, deltaTime);
    return;
  }
  Sway(InputReceiver::CameraHorizontalAction().ReadValue<float>(),
       InputReceiver::CameraVerticalAction().ReadValue<float>(), deltaTime);
}

void WeaponSwayEffect::Sway(float horizontal, float vertical, float deltaTime) {
  // A device that reports NaN must not carry it into the pose.
  if (!std::isfinite(horizontal)) horizontal = 0.f;
  if (!std::isfinite(vertical)) vertical = 0.f;
  const float cy = std::clamp(vertical * static_cast<float>(invert.y), -1.f, 1.f);
  // Clamping after inversion caps the sway: with the defaults a horizontal input of 2 gives cx =
  // -1, so a target x of -0.1 and a yaw of -5.
  const float cx = std::clamp(horizontal * static_cast<float>(invert.x), -1.f, 1.f);
  targetPosition.x = cx * positionAmount.x;
  targetPosition.y = cy * positionAmount.y;
  // The axes cross: vertical input turns about x by rotationAmount.y, horizontal input about y by
  // rotationAmount.x.
  targetEulerAngels.x = cy * rotationAmount.y;
  targetEulerAngels.y = cx * rotationAmount.x;
  TurnHingeTowards(hinge.get(), targetPosition, SmoothFraction(positionSmooth, deltaTime), targetEulerAngels,
                   SmoothFraction(rotationSmooth, deltaTime));
}

void WeaponEffectsSystem::Awake() {
  for (auto& e : effects)
    if (e) e->Initialize(transform());
}

void WeaponEffectsSystem::OnEnable() {
  for (auto& e : effects)
    if (e) e->OnEnable();
}

void WeaponEffectsSystem::OnDisable() {
  for (auto& e : effects)
    if (e) e->OnDisable();
}

void WeaponEffectsSystem::Update() {
  const float dt = engine::Time::deltaTime();
  // Over a copy: an effect may edit the list it runs in.
  const auto list = effects;
  // The copied shared pointers also keep an effect alive if it removes itself during its own Tick.
  for (auto& e : list)
    if (e) e->Tick(dt);
}

}  // namespace VarnelFPSRuntime::WeaponModules
