/*
 * Gives a level its player: a plain first-person capsule, a ray-firing practice gun, a view-model
 * rifle set up from the weapon modules, and a fuller player assembled on the game's own rig. Each
 * frame the two components ask the game manager whether the player has control, then turn input
 * into look, movement and shots. A hit travels from the ray to an IDamageable up the hierarchy,
 * then to the UI and the score. The managers may be absent, so their users check for null.
 */
#include "game/scenes/practice_rig.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/synth.h"
#include "engine/base/mathx.h"
#include "engine/input/named_input.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/scene/world.h"
#include "game/level/level_flow.h"
#include "game/player_rig/player_rig.h"
#include "player/footsteps/footstep_sound_system.h"
#include "game/figures/soldier.h"
#include "weapons/ammo/reload_system.h"
#include "weapons/projectiles/ray_shooting.h"
#include "health/health.h"

using engine::Vec3;
using VarnelFPSRuntime::SystemModules::HealthModules::IDamageable;
using VarnelFPSRuntime::SystemModules::HealthModules::IHealth;

namespace outpost {

namespace {
// With no game manager the answer is yes, so the rig stays playable in a scene that has none.
bool Controllable() {
  auto* gm = GameManager::ins();
  return !gm || gm->isControlable;
}
}  // namespace

// Picks up the heading the builder gave the root; starting from 0 instead, the first SetLook in
// Update would snap the view round.
void SimpleFirstPerson::Start() { yaw_ = transform()->eulerAngles().y; }

// Splits the look over two transforms: yaw turns the whole body, so walking follows it, while
// pitch tilts only the head and leaves the capsule upright. Pitch stops 80 degrees either way,
// short of vertical.
void SimpleFirstPerson::SetLook(float yaw, float pitch) {
  yaw_ = yaw;
  pitch_ = std::clamp(pitch, -80.f, 80.f);
  transform()->SetEulerAngles({0, yaw_, 0});
  if (auto* h = head.get()) h->SetLocalEulerAngles({pitch_, 0, 0});
}

void SimpleFirstPerson::Update() {
  const float dt = engine::Time::deltaTime();
  const bool play = Controllable();
  // The desktop mouse looks only while the cursor is captured; menus get it back.
  engine::Cursor::SetLockState(play && !engine::Input::touchCount() ? engine::CursorLockMode::Locked
                                                                    : engine::CursorLockMode::None);
  // Comes after the cursor call, so losing control still releases the mouse.
  if (!play || dt <= 0) return;
  SetLook(yaw_ + engine::Input::GetAxis("Mouse X") * lookSensitivity,
          pitch_ - engine::Input::GetAxis("Mouse Y") * lookSensitivity);
  auto* body = GetComponent<engine::CharacterController>();
  if (!body) return;
  Vec3 input{engine::Input::GetAxis("Horizontal"), 0, engine::Input::GetAxis("Vertical")};
  // Walking diagonally would otherwise be faster: full forward and right have length 1.41, giving
  // 6.4 instead of 4.5. Smaller inputs keep their size, so a half-pushed stick walks slowly.
  input = engine::math::ClampMagnitude(input, 1.f);
  Vec3 move = transform()->TransformDirection(input) * walkSpeed;
  if (body->isGrounded()) {
    // A slight downward speed keeps the capsule pressed to the ground and drops what a fall had
    // built up. A jump replaces it: 6 against a gravity of 18 rises about 36 / (2 * 18) = 1 unit.
    vertical_ = -1.f;
    if (engine::Input::GetButtonDown("Jump")) vertical_ = jumpSpeed;
  } else {
    vertical_ -= gravity * dt;
  }
  move.y = vertical_;
  body->Move(move * dt);
}

// The ray starts at the gun's own transform, which the rig puts on the camera. A shot is counted
// and heard even when it hits nothing. The cooldown is not looked at here: Update keeps the rate,
// and a direct caller fires at once.
bool PracticeGun::Fire() {
  ++shotsFired;
  if (auto* src = GetComponent<engine::AudioSource>()) src->PlayOneShot(engine::Synth::Get("shot_rifle"), 0.8f);
  engine::RaycastHit hit;
  const Vec3 origin = transform()->position();
  Vec3 dir = transform()->forward();
  // The aim point is not cleared after the shot, so it steers every later one until its owner
  // resets it.
  if (aimPoint) dir = engine::math::SafeNormalize(*aimPoint - origin, dir);
  if (!engine::Physics::Raycast(origin, dir, &hit, range)) return false;
  engine::GameObject* target = hit.gameObject;
  // The ray may strike a child such as the head while the health sits higher up, so the search
  // climbs the parents; the "Head" tag is read from the struck object itself.
  auto* damageable = target ? target->GetComponentInParent<IDamageable>() : nullptr;
  if (!damageable) return false;
  const bool head = target->CompareTag("Head");
  const float dmg = head ? headDamage : damage;
  damageable->TakeDamage(dmg);
  if (auto* ui = GamePlay_UI_Manager::ins()) ui->HitEffect(head ? "Head" : "Body", dmg);
  if (auto* gm = GameManager::ins()) gm->UpdatePoints(dmg, head ? 50.f : 20.f);
  return true;
}

void PracticeGun::Update() {
  const float dt = engine::Time::deltaTime();
  // Runs down even without control, so the gun is ready when control returns.
  cooldown_ = std::max(0.f, cooldown_ - dt);
  // A rate of zero or less turns the gun off and keeps the division below valid.
  if (!Controllable() || dt <= 0 || roundsPerMinute <= 0) return;
  bool trigger = engine::Input::GetButton("Fire1");
  auto* gm = GameManager::ins();
  if (!trigger && gm && gm->Autoshoot) {
    // Auto-shoot pulls the trigger while an enemy is under the crosshair.
    engine::RaycastHit hit;
    // Only the first thing on the ray counts, so an enemy behind a wall does not pull the trigger.
    trigger = engine::Physics::Raycast(transform()->position(), transform()->forward(), &hit, range) &&
              hit.gameObject && hit.gameObject->layer() == 10;
    if (trigger) {
      auto* h = hit.gameObject->GetComponentInParent<IHealth>();
      trigger = h && h->IsAlive();
    }
  }
  if (trigger && cooldown_ <= 0) {
    // At 360 rounds a minute this is 60 / 360, about 0.17 seconds. At most one shot leaves per
    // frame, however long the frame was.
    cooldown_ = 60.f / roundsPerMinute;
    Fire();
  }
}

engine::GameObject* BuildPracticeRig(Vec3 position, float yawDegrees) {
  engine::GameObject* root = engine::CreateGameObject("Player");
  root->SetTag("Player");
  root->transform()->SetPosition(position);
  root->transform()->SetEulerAngles({0, yawDegrees, 0});
  auto* body = root->AddComponent<engine::CharacterController>();
  body->SetHeight(1.8f);
  body->SetRadius(0.35f);
  // Half the height, which puts the root's origin at the feet; the head's 1.62 is measured from
  // there too.
  body->SetCenter({0, 0.9f, 0});
  auto* health = root->AddComponent<VarnelFPSRuntime::SystemModules::HealthModules::ObjectHealth>();
  health->health = 100;
  health->SetMaxHealth(100);
  auto* death = root->AddComponent<DeathCounter>();
  // Holds a Ref and checks it when called, so a death reported after the counter is gone does
  // nothing.
  health->OnDeadCallback.Add([d = engine::Ref<DeathCounter>(death)] {
    if (auto* p = d.get()) p->CountDeath();
  });
  engine::GameObject* head = engine::CreateGameObject("Head", root->transform());
  head->transform()->SetLocalPosition({0, 1.62f, 0});
  head->SetTag("MainCamera");
  auto* cam = head->AddComponent<engine::Camera>();
  cam->SetFieldOfView(65);
  cam->SetNearClipPlane(0.05f);
  head->AddComponent<engine::AudioListener>();
  head->AddComponent<engine::AudioSource>();
  head->AddComponent<PracticeGun>();
  auto* look = root->AddComponent<SimpleFirstPerson>();
  // Without this link SetLook would turn the body but never tilt the view.
  look->head = head->transform();
  return root;
}

engine::GameObject* BuildLevelRifle(engine::Transform* camera) {
  using namespace VarnelFPSRuntime::WeaponModules;
  engine::GameObject* weapon = engine::CreateGameObject("Rifle", camera);
  // Held low and to the right, as a first-person view model.
  weapon->transform()->SetLocalPosition({0.15f, -0.17f, 0.34f});
  weapon->transform()->SetLocalScale({0.7f, 0.7f, 0.7f});
  game::figures::BuildRifle(camera->gameObject()->world(), weapon->transform(), "Model");
  engine::GameObject* muzzle = engine::CreateGameObject("Muzzle", weapon->transform());
  // Local to the weapon, whose 0.7 scale applies: the muzzle ends up 0.34 + 0.7 * 0.7 = 0.83 in
  // front of the camera.
  muzzle->transform()->SetLocalPosition({0, 0.05f, 0.7f});
  weapon->AddComponent<engine::AudioSource>();
  // Components find each other when they wake: magazine first, then the gun.
  auto* mag = weapon->AddComponent<WeaponStandardReloadSystem>();
  mag->maxAmmoCount = 30;
  mag->ammoCount = 30;
  mag->SetMaxClipCount(300);
  mag->SetClipCount(240);
  mag->autoReloading = true;
  auto* gun = weapon->AddComponent<WeaponRayShootingSystem>();
  gun->firePoint = engine::Ref<engine::Transform>(muzzle->transform());
  gun->freeRPM = 600;
  gun->SetFireRange(150);
  gun->SetCullingLayer(engine::kDefaultRaycastLayers);
  auto item = std::make_shared<BulletItem>();
  item->damage = 34;
  gun->SetBulletItem(item);
  if (auto shot = engine::Synth::Make("shot_rifle")) gun->fireSounds.clips.push_back(shot);
  // Only reports the hit to the UI and the score. The 34 repeats item->damage above, so change
  // them together.
  gun->OnFireHitCallback.Add([](const engine::RaycastHit& hit) {
    if (!hit.gameObject) return;
    auto* ui = GamePlay_UI_Manager::ins();
    auto* gm = GameManager::ins();
    if (!hit.gameObject->GetComponentInParent<IDamageable>()) return;
    const bool head = hit.gameObject->CompareTag("Head");
    if (ui) ui->HitEffect(head ? "Head" : "Body", 34.f);
    if (gm) gm->UpdatePoints(34.f, head ? 50.f : 20.f);
  });
  return weapon;
}

// Returns null when the rig cannot be built. A rig without a main camera is still returned, but
// with no listener and no rifle.
engine::GameObject* BuildLevelPlayer(Vec3 position, float yawDegrees) {
  game::PlayerRigOptions opt;
  opt.position = position;
  opt.yaw = yawDegrees;
  opt.fieldOfView = 65;
  engine::GameObject* root = game::BuildPlayerRig(opt);
  if (!root) return nullptr;
  auto* health = root->AddComponent<VarnelFPSRuntime::SystemModules::HealthModules::ObjectHealth>();
  health->health = 100;
  health->SetMaxHealth(100);
  auto* death = root->AddComponent<DeathCounter>();
  health->OnDeadCallback.Add([d = engine::Ref<DeathCounter>(death)] {
    if (auto* p = d.get()) p->CountDeath();
  });
  // Steps by surface from the body's own source: quicker as the rig speeds up.
  root->AddComponent<engine::AudioSource>();
  auto* steps = root->AddComponent<VarnelFPSRuntime::SystemModules::FootstepSoundSystem>();
  steps->processingType = VarnelFPSRuntime::SystemModules::FootstepSoundSystem::ProcessingType::Interval;
  steps->mapping = VarnelFPSRuntime::SystemModules::FootstepSoundMapping::MakeDefault();
  // The ranges meet at 36 and 64, leaving no gap between 0.5 and 400; move a shared bound in both
  // entries.
  steps->intervals = {{0.52f, {0.5f, 36.f}, -1}, {0.36f, {36.f, 64.f}, -1}, {0.3f, {64.f, 400.f}, -1}};
  steps->cullingLayer = 1u;
  game::PlayerRigParts parts = game::FindPlayerRigParts(root);
  if (parts.mainCamera) {
    engine::GameObject* cam = parts.mainCamera->gameObject();
    cam->AddComponent<engine::AudioListener>();
    BuildLevelRifle(cam->transform());
  }
  return root;
}

}  // namespace outpost
