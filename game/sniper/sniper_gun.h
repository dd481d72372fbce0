#pragma once
// The sniper gun: fires a ray from the main camera, pushes what it hits, zooms through
// its scope, reloads from a reserve, and in bullet-camera mode hands the shot to a
// slow-motion bullet that flies to the hit (bullet.h).
#include <string>

#include "engine/base/types.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/routine.h"
#include "game/sniper/sniper_magazine.h"

namespace engine {
class Animator;
class Camera;
class GameObject;
class Rigidbody;
class Transform;
}  // namespace engine

namespace outpost {

class Bullet;
class HandIK;

// What a shot struck, kept by value: the gun's record of its last hit is replaced by
// the next shot, so a bullet in flight carries its own.
struct ShotHit {
  engine::Vec3 point{0.f};
  engine::Vec3 normal{0.f, 1.f, 0.f};
  float distance = 0;
  engine::Ref<engine::GameObject> object;
  engine::Ref<engine::Rigidbody> body;
};

// The slow-motion timeline of a bullet's flight.
inline constexpr float kSlomoFirst = 0.005f, kSlomoSecond = 0.01f, kSlomoLast = 0.1f;
inline constexpr float kSlomoSecondWait = 0.02f;
// The camera shake of the last phase: real seconds, metres.
inline constexpr float kArrivalShakeSeconds = 1.f, kArrivalShakeMagnitude = 0.005f;  // game seconds: 2 real seconds at kSlomoSecond

class GunController : public engine::Component {
 public:
  static GunController* ins() { return ins_.get(); }

  float range = 100;
  float fireRate = 15;
  float impectForce = 30;
  float damage = 250;  // the health a hit takes, through "ChangeHealth"
  SniperMagazine mag;
  float reloadTime = 1;
  // Seconds of a whole reload with the default reloadTime: the hands go down, the rounds go in, they come back.
  static constexpr float kReloadLead = 0.4f, kReloadTail = 0.3f, kReloadSeconds = kReloadLead + 1.f + kReloadTail;
  float scopeInTime = 0.45f;
  float defaultScopeFOV = 20, maxFOV = 60, minFOV = 8;
  float bullet_slomo_wait = 1;
  float bulletDestroyTime = 0.3f;  // game seconds a bullet may fly
  bool doSlomo = false;
  // The bullet camera follows only shots that strike a soldier (tagged "Enemy").
  bool followOnlyEnemies = false;
  engine::Ref<engine::Camera> fpsCam, gunCam;  // gunCam optional: a camera of its own for the gun
  engine::Ref<engine::GameObject> gunModel;     // hidden while looking through the scope
  engine::Ref<engine::Transform> bulletOutPoint;
  std::string animalImpactEffect;  // template placed where a bullet lands; empty: none
  // The character holding the gun (the root of its hierarchy), found on the first frame
  // when not set: its shot, scope and reload animation, and its hands on the grips.
  engine::Ref<engine::Animator> soldierAnim;
  engine::Ref<HandIK> ikPass;
  // Where the hands hold the gun; a HandIK without grips of its own takes these.
  engine::Ref<engine::Transform> rightGrip, leftGrip;

  // Read-only state.
  bool isReloading = false;
  bool isScope = false;
  bool hasAmmo = false;
  float timer = 0;
  double nextTimeForFire = 0;
  float fireDistance = 0;
  ShotHit _hit;
  bool hitSomething = false;  // _hit holds a hit

  // Input: the fire button held, the scope button pressed this frame.
  bool fireHeld = false;
  void PressScope() { scopePressed_ = true; }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

  void Shoot();
  void Reload();
  void ScopActivation();
  void SlomoTimer(float t);
  void PlayerCameras(bool status);
  // Called by a bullet of this gun as it ends: restores time, cameras and controls when
  // it is the one the view rides.
  void BulletEnded(const Bullet* bullet);

  Bullet* bulletInFlight() const;
  bool scopeOverlayShown() const { return isScope && scopeHidden_; }
  int shotsFired() const { return shots_; }
  int scopeSounds() const { return scopeSounds_; }
  bool slomoRunning() const;
  bool camerasShown() const { return camerasShown_; }

 private:
  engine::Routine ReloadCor();
  engine::Routine ScopeCor(bool in);
  engine::Routine SlomoTimerCor(float t);
  bool IsRevolver() const;
  // The character's animation, driven only with the parameters and layers it has.
  void Trigger(const char* name);
  void SetAimLayer(float weight);
  void EndSlowMotion();

  static inline engine::Ref<GunController> ins_;
  engine::RoutineHandle reloadCor_, scopeCor_, slomoTime_;
  engine::Ref<Bullet> bullet_;
  bool scopePressed_ = false;
  bool scopeHidden_ = false;
  bool camerasShown_ = true;
  bool controlsTaken_ = false;
  int shots_ = 0;
  int scopeSounds_ = 0;
};

// A sniper view model under `camera` (a plain box gun with a muzzle and its own gun
// camera flag): the gun is ready to fire once its first frame has run.
engine::GameObject* BuildSniper(engine::Transform* camera);

}  // namespace outpost
