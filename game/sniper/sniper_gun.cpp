/*
 * Turns held fire, scope presses and an empty magazine into shots, zoom and reloads. Update checks
 * the gun's state and calls Shoot, ScopActivation or Reload; Shoot spends a round, casts a ray
 * from the camera, and either applies the hit at once or launches a bullet at it. While that
 * bullet flies, a routine steps the global time scale and Update takes no orders, until
 * BulletEnded or OnDisable restores time, cameras and controls. scopeHidden_ and camerasShown_
 * together decide whether the gun shows.
 */
#include "game/sniper/sniper_gun.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "game/progress/db.h"
#include "game/sniper/bullet.h"
#include "game/sniper/hand_ik.h"
#include "game/sniper/cam_shake_handler.h"
#include "game/sniper/hit_registry.h"
#include "game/sniper/speed_streaks.h"

namespace outpost {

namespace {

// The ray may strike a child of the soldier, so the tag is looked for from the struck object up to
// the root; no object means no enemy.
bool StrikesEnemy(const ShotHit& hit) {
  for (engine::Transform* t = hit.object ? hit.object->transform() : nullptr; t; t = t->parent())
    if (t->gameObject()->CompareTag("Enemy")) return true;
  return false;
}

}  // namespace

void GunController::Awake() {
  if (!ins_) ins_ = this;
}

void GunController::Start() {
  if (mag.LoadFirst()) hasAmmo = true;
  engine::GameObject* root = transform()->root()->gameObject();
  if (!soldierAnim) soldierAnim = root->GetComponent<engine::Animator>();
  if (!ikPass) ikPass = root->GetComponent<HandIK>();
  // The hands hold the gun from the start; a reload lets go of it for a while.
  if (auto* ik = ikPass.get()) {
    if (!ik->rightHandTarget) ik->rightHandTarget = rightGrip;
    if (!ik->leftHandTarget) ik->leftHandTarget = leftGrip;
    ik->ikActive = true;
  }
}

namespace {

bool HasParameter(const engine::Animator& a, std::string_view name, engine::AnimatorParameterType type) {
  for (int i = 0; i < a.parameterCount(); ++i)
    if (const auto* p = a.GetParameter(i); p && p->name == name && p->type == type) return true;
  return false;
}

}  // namespace

void GunController::Trigger(const char* name) {
  auto* a = soldierAnim.get();
  if (a && HasParameter(*a, name, engine::AnimatorParameterType::Trigger)) a->SetTrigger(name);
}

void GunController::SetAimLayer(float weight) {
  auto* a = soldierAnim.get();
  if (!a) return;
  if (const int layer = a->GetLayerIndex("Aim"); layer >= 0) a->SetLayerWeight(layer, weight);
}

bool GunController::IsRevolver() const { return gameObject()->name() == "Revolver"; }

Bullet* GunController::bulletInFlight() const { return bullet_.get(); }

bool GunController::slomoRunning() const { return slomoTime_.IsRunning(); }

void GunController::Update() {
  // Taken and cleared before the early returns, so a press made during a reload or a bullet's
  // flight is dropped, not acted on later.
  const bool scopeNow = std::exchange(scopePressed_, false);
  if (isReloading || !hasAmmo) return;
  if (mag.OutOfAmmo()) {
    engine::PlayerPrefs::SetInt(DB::kAmmoFinCount, engine::PlayerPrefs::GetInt(DB::kAmmoFinCount, 0) + 1);
    hasAmmo = false;
    return;
  }
  // The view rides a bullet: the gun takes no orders until it has landed.
  if (controlsTaken_) return;
  if (!mag.CanFire()) {
    // An empty magazine holds fire and reloads by itself after a second.
    timer += engine::Time::deltaTime();
    if (timer > 1.f) {
      timer = 0;
      Reload();
    }
    return;
  }
  if (fireHeld && engine::Time::time() >= nextTimeForFire) {
    // At a fireRate of 15 the next shot waits 1/15, about 0.067 s. Zero or less gives one shot a
    // second instead of a division by zero.
    nextTimeForFire = engine::Time::time() + (fireRate > 0 ? 1.0 / fireRate : 1.0);
    Shoot();
  }
  if (scopeNow) ScopActivation();
}

void GunController::Shoot() {
  if (!mag.Fire()) return;
  ++shots_;
  Trigger(isScope ? "ScopShoot" : "Shoot");
  engine::Camera* cam = fpsCam.get();
  if (!cam) return;
  engine::Transform* view = cam->transform();
  engine::RaycastHit rh;
  // The ray must not stop at the gun's own parts.
  const engine::Vec3 origin = view->position();
  if (!engine::Physics::Raycast(origin, view->forward(), &rh, range)) return;
  ShotHit hit;
  hit.point = rh.point;
  hit.normal = rh.normal;
  hit.distance = rh.distance;
  hit.object = rh.gameObject;
  hit.body = rh.rigidbody;
  fireDistance = rh.distance;
  _hit = hit;
  hitSomething = true;
  if (!doSlomo || (followOnlyEnemies && !StrikesEnemy(hit))) {
    if (auto* body = hit.body.get()) body->AddForce(-hit.normal * impectForce, engine::ForceMode::Impulse);
    // The health message carries a signed change, -250 by default, while the hit message carries
    // the same damage as +250.
    HitMessage m{-damage, hit.point, hit.normal, gameObject()};
    HitRegistry::Game().Send(hit.object.get(), kOnHitMessage, HitMessage{damage, hit.point, hit.normal, gameObject()});
    HitRegistry::Game().SendUpwards(hit.object.get(), kChangeHealthMessage, m);
    return;
  }
  if (isScope) ScopActivation();
  // The ray ran from the eye but the bullet leaves bulletOutPoint, so its direction is taken
  // afresh from there to the hit point.
  const engine::Vec3 from = bulletOutPoint ? bulletOutPoint->position() : origin;
  Bullet* b = SpawnBullet(from, hit.point - from);
  b->destroyTime = bulletDestroyTime;
  b->Launch(this, hit);
  bullet_ = b;
  PlayerCameras(false);
  controlsTaken_ = true;
  SlomoTimer(bullet_slomo_wait);
}

// Keeps the request in camerasShown_ and shows the gun only when the scope is not hiding it too,
// so restoring the cameras does not undo an open scope.
void GunController::PlayerCameras(bool status) {
  camerasShown_ = status;
  if (auto* c = fpsCam.get()) c->SetEnabled(status);
  if (auto* c = gunCam.get()) c->SetEnabled(status && !scopeHidden_);
  if (auto* g = gunModel.get()) g->SetActive(status && !scopeHidden_);
}

void GunController::SlomoTimer(float t) {
  StopCoroutine(slomoTime_);
  slomoTime_ = StartCoroutine(SlomoTimerCor(t));
}

engine::Routine GunController::SlomoTimerCor(float t) {
  // A negative, infinite or NaN wait becomes 0, which goes straight on to the second phase.
  if (!std::isfinite(t) || t < 0) t = 0;
  engine::Time::SetTimeScale(kSlomoFirst);
  // The wait runs in game time, so it is scaled down to last t real seconds: for t = 1, 0.005 game
  // seconds at scale 0.005.
  co_await engine::WaitForSeconds{t * kSlomoFirst};
  engine::Time::SetTimeScale(kSlomoSecond);
  co_await engine::WaitForSeconds{kSlomoSecondWait};
  engine::Time::SetTimeScale(kSlomoLast);
  if (Bullet* b = bullet_.get())
    if (auto* fx = b->transform()->GetChild(kImpactPhaseChild)) fx->gameObject()->SetActive(true);
  // The view trembles as the bullet closes on its mark.
  if (CamShakeHandler* shake = CamShakeHandler::ins()) shake->Start_Shaking(kArrivalShakeSeconds, kArrivalShakeMagnitude);
  if (auto* blur = world().Find(kBlurPlaneName)) blur->SetActive(false);
  // The last phase lasts until the bullet ends, which puts the time scale back.
}

void GunController::EndSlowMotion() {
  // Left running, the timeline would slow the world again after the reset to 1.
  StopCoroutine(slomoTime_);
  slomoTime_ = {};
  engine::Time::SetTimeScale(1);
  controlsTaken_ = false;
  PlayerCameras(true);
}

void GunController::BulletEnded(const Bullet* bullet) {
  // An older bullet ending while a newer one is ridden leaves the newer flight alone.
  if (bullet_ && bullet_.get() != bullet) return;
  bullet_.reset();
  EndSlowMotion();
}

void GunController::OnDisable() {
  // Routines stop with the object: a flight cut short here must not leave the world slow.
  if (bullet_ || slomoTime_.IsRunning()) {
    if (auto* b = bullet_.get()) engine::Destroy(b->gameObject());
    bullet_.reset();
    EndSlowMotion();
  }
  // A reload cut short by holstering must not leave the hands off the grips for good.
  if (isReloading) {
    if (auto* ik = ikPass.get()) ik->ikActive = true;
    SetAimLayer(0);
  }
  // ReloadCor refills only after its waits, so a reload stopped here has moved no rounds.
  isReloading = false;
}

void GunController::OnDestroy() {
  if (bullet_ || slomoTime_.IsRunning()) {
    if (auto* b = bullet_.get()) engine::Destroy(b->gameObject());
    bullet_.reset();
    engine::Time::SetTimeScale(1);
  }
}

void GunController::ScopActivation() {
  isScope = !isScope;
  if (auto* a = soldierAnim.get(); a && HasParameter(*a, "Scop", engine::AnimatorParameterType::Bool))
    a->SetBool("Scop", isScope);
  // A scope-in still waiting out scopeInTime would otherwise hide the gun after the scope was
  // closed again.
  StopCoroutine(scopeCor_);
  scopeCor_ = StartCoroutine(ScopeCor(isScope));
}

engine::Routine GunController::ScopeCor(bool in) {
  const bool revolver = IsRevolver();
  if (!revolver) ++scopeSounds_;
  if (in) {
    if (auto* c = fpsCam.get()) c->SetFieldOfView(defaultScopeFOV);
    // The zoom is already in; the gun, and the overlay that depends on scopeHidden_, change 0.45 s
    // later by default.
    co_await engine::WaitForSeconds{scopeInTime};
    // A revolver only zooms: its gun stays in view, and scopeHidden_ stays false.
    if (!revolver) {
      scopeHidden_ = true;
      if (auto* c = gunCam.get()) c->SetEnabled(false);
      if (auto* g = gunModel.get()) g->SetActive(false);
    }
  } else {
    if (auto* c = fpsCam.get()) c->SetFieldOfView(maxFOV);
    if (!revolver) {
      scopeHidden_ = false;
      // Not simply true: a shot from the scope closes it as the bullet takes the view, and the gun
      // must stay hidden until the flight ends.
      if (auto* c = gunCam.get()) c->SetEnabled(camerasShown_);
      if (auto* g = gunModel.get()) g->SetActive(camerasShown_);
    }
  }
}

void GunController::Reload() {
  if (!mag.CanRefill()) return;
  StopCoroutine(reloadCor_);
  reloadCor_ = StartCoroutine(ReloadCor());
}

engine::Routine GunController::ReloadCor() {
  isReloading = true;
  SetAimLayer(1);
  // ScopActivation toggles, so without the check a reload from the hip would open the scope.
  if (isScope) ScopActivation();
  // The hands follow the reload animation, off the grips.
  if (auto* ik = ikPass.get()) ik->ikActive = false;
  if (mag.magSize < mag.maxAmo) Trigger("Reload");
  co_await engine::WaitForSeconds{kReloadLead};
  co_await engine::WaitForSeconds{reloadTime};
  mag.Refill();
  // By default the rounds are in after 0.4 + 1 = 1.4 s and Update takes orders again, 0.3 s before
  // the hands return to the grips.
  isReloading = false;
  co_await engine::WaitForSeconds{kReloadTail};
  if (auto* ik = ikPass.get()) ik->ikActive = true;
  SetAimLayer(0);
}

}  // namespace outpost
