#pragma once
// The player's four guns, one for each weapon key, built from primitives: the rifle,
// the sub-machine gun and the shotgun fire rays, the machine gun fires pooled physics
// bullets. The rack under the camera holds all four and shows the one the menu chose.
#include <array>

#include "engine/base/types.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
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

// One gun as a view model under `camera`: model, muzzle, magazine and reload, the
// shooting system, its effects and its sounds. Its hits score on the level.
engine::GameObject* BuildGun(WeaponKey key, engine::Transform* camera);

// Holds the four guns; one is out at a time. On desktop the keys 1 to 4 change guns; in
// a level the choice of the menu (GameManager.getCurrentWeapon) is drawn at start. The
// touch kit's "Fire1" and "Reload" drive the gun when auto-shoot is off.
class GunRack : public engine::Component {
 public:
  std::array<engine::Ref<engine::GameObject>, 4> guns;
  bool keysSwitchGuns = true;

  void Start() override;
  void Update() override;
  void OnDisable() override;

  void Select(WeaponKey key);
  WeaponKey current() const { return current_; }
  engine::GameObject* CurrentGun() const { return guns[static_cast<size_t>(current_)].get(); }
  VarnelFPSRuntime::WeaponModules::WeaponShootingSystem* CurrentShooter() const;
  VarnelFPSRuntime::WeaponModules::WeaponReloadSystem* CurrentReload() const;

 private:
  void RelayTouch();
  WeaponKey current_ = WeaponKey::Rifle_Key;
  bool touchTrigger_ = false;
};

// The rack with all four guns under `camera`, the rifle out until the rack starts.
engine::GameObject* BuildGunRack(engine::Transform* camera);

}  // namespace outpost
