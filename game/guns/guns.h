#pragma once
// The player's four guns, one for each weapon key, built from primitives: the rifle,
// the sub-machine gun and the shotgun fire rays, the machine gun fires pooled physics
// bullets. The player carries them in a weapon inventory (weapon_inventory.h).
#include <array>

#include "engine/base/types.h"
#include "game/level/game_manager.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace VarnelFPSRuntime::WeaponModules {
class WeaponShootingSystem;
class WeaponReloadSystem;
}  // namespace VarnelFPSRuntime::WeaponModules

namespace outpost {

enum class GunKind { Ray, RayShotgun, PhysicsBullet };

struct GunSpec {
  WeaponKey key;
  const char* name;
  GunKind kind;
  float rpm;
  int magazine, reserve;
  float damage, impulse, range;
  int pellets;              // shotguns
  float pelletVariance;     // each offset of a pellet's direction lies in ±this
  bool loadsShellByShell;   // sequential reload
  float reloadPartial, reloadEmpty;  // seconds (shell by shell: start, per shell, end)
  float kick;               // degrees the view climbs per shot (only part of it comes back)
  float punch;              // degrees of the bounce each shot sends through the camera
  const char* sound;
  engine::Vec3 muzzle;      // in the model's space
};

const GunSpec& GunSpecFor(WeaponKey key);
inline constexpr std::array<WeaponKey, 4> kWeaponKeys = {WeaponKey::Rifle_Key, WeaponKey::SubMac_key,
                                                         WeaponKey::Shotgun_Key, WeaponKey::Macgun_Key};

// Names layer 12 "Physics Shell" for flying bullets and keeps them off the player, the
// body blockers and each other. Safe to call again.
void RegisterWeaponLayers();

// One gun as a view model under `camera` (or at the root, to be placed later): model,
// muzzle, magazine and reload, the shooting system, its effects and its sounds. Its
// hits score on the level.
engine::GameObject* BuildGun(WeaponKey key, engine::Transform* camera);

// Turns the guns' shot bounces into shakes of the rig's camera; once per holder.
void AddShotShakeRelay(engine::GameObject* holder);
// Where a view model sits under the camera.
engine::Vec3 ViewModelOffset();

}  // namespace outpost
