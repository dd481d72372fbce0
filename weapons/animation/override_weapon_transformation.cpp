/*
 * Reads the controller's state each LateUpdate, looks up the preset stored under that exact value
 * and moves the hinge one smoothing step towards it, or towards zero position and rotation when
 * there is none. Without a controller or a hinge nothing moves.
 */
#include "weapons/animation/override_weapon_transformation.h"

#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "player/controller_systems/player_controller.h"
#include "weapons/animation/turn_towards.h"

namespace VarnelFPSRuntime::WeaponModules {

using SystemModules::ControllerSystems::PlayerController;

const OverrideWeaponTransformation::Preset* OverrideWeaponTransformation::FindPreset(ControllerState state) const {
  auto it = presets.find(static_cast<int32_t>(state));
  return it == presets.end() ? nullptr : &it->second;
}

void OverrideWeaponTransformation::Awake() {
  if (!controller) controller = engine::Ref<PlayerController>(GetComponentInParent<PlayerController>(true));
}

void OverrideWeaponTransformation::LateUpdate() {
  const PlayerController* c = controller.get();
  if (!c) return;
  Step(c->GetState(), engine::Time::deltaTime());
}

void OverrideWeaponTransformation::Step(ControllerState state, float deltaTime) {
  engine::Transform* h = hinge.get();
  if (!h) return;
  if (const Preset* p = FindPreset(state)) {
    // At the default rate of 12.5, a 0.02 s frame covers 0.25 of the way still left, so the hinge
    // slows as it nears the pose.
    TurnHingeTowards(h, p->position, SmoothFraction(p->positionSmooth, deltaTime), p->eulerAngles,
                     SmoothFraction(p->rotationSmooth, deltaTime));
  } else {
    TurnHingeTowards(h, engine::Vec3(0.f), SmoothFraction(positionSmooth, deltaTime), engine::Vec3(0.f),
                     SmoothFraction(rotationSmooth, deltaTime));
  }
}

}  // namespace VarnelFPSRuntime::WeaponModules
