/*
 * Assembles a playable first-person character in code: capsule, movement, ladder climbing, a chain
 * of camera pivots, view effects, health and an optional visible body. BuildPlayerRig creates the
 * root inactive, adds and wires the components, then activates it and may hand it to the game
 * manager. The controller and the camera point at each other, and each view effect gets its own
 * pivot, so their motions add up instead of overwriting one another. FindPlayerRigParts recovers
 * the pieces from a finished rig, and the prefab registration builds one with default options.
 */
#include "game/player_rig/player_rig.h"

#include "camera/player_camera/camera_effects.h"
#include "camera/player_camera/player_camera.h"
#include "camera/shake/camera_shaker.h"
#include "core/input/input_receiver.h"
#include "core/input/name_catalogues.h"
#include "engine/base/log.h"
#include "engine/base/mathx.h"
#include "engine/physics/physics.h"
#include "engine/scene/game_object.h"
#include "engine/scene/layers.h"
#include "engine/scene/world.h"
#include "game/level/game_manager.h"
#include "game/player_rig/player_body.h"
#include "game/player_rig/rig_camera.h"
#include "health/character/fp_health.h"
#include "player/controller_systems/player_character_controller.h"
#include "player/ladder/ladder_climb_system.h"

namespace outpost {

namespace vs = VarnelFPSRuntime::SystemModules;
using vs::CameraSystems::FirstPersonCamera;
using vs::CameraSystems::Effects::CameraHeadBobEffect;
using vs::CameraSystems::Effects::CameraLandingEffect;
using vs::CameraSystems::Effects::CameraSideSwayEffect;
using vs::CameraSystems::Effects::HeadBobSettings;
using vs::CameraSystems::Effects::Multiplier;
using vs::CameraSystems::Effects::SprintFOVEffect;
using vs::ControllerModules::CameraShaker;
using vs::ControllerSystems::ControllerState;
using vs::ControllerSystems::PlayerCharacterController;
using vs::ControllerSystems::PlayerController;

// Makes a new settings object on each call, so changing one rig's default bob leaves another rig's
// alone.
std::shared_ptr<HeadBobSettings> DefaultRigHeadBob() {
  auto s = std::make_shared<HeadBobSettings>();
  using S = ControllerState;
  s->multipliers.Add(S::Walking, {0.8f, 0.9f});
  s->multipliers.Add(S::Running, {1.f, 1.1f});
  s->multipliers.Add(S::Sprinting, {1.2f, 1.3f});
  // Flags joined with | form one key for states held together: walking while crouched has 0.5 and
  // 0.7, against 0.8 and 0.9 for plain walking.
  s->multipliers.Add(S::Walking | S::Crouched, {0.5f, 0.7f});
  s->multipliers.Add(S::Walking | S::Zooming, {0.25f, 0.7f});
  s->multipliers.Add(S::Crouched | S::Zooming, {0.2f, 0.5f});
  // Turning the view with every step is tiring on a small screen: bob the position only.
  s->rotationBobEnabled = false;
  return s;
}

engine::GameObject* BuildPlayerRig(const PlayerRigOptions& o) {
  engine::World* w = engine::World::Current();
  if (!w) {
    engine::log::Error("BuildPlayerRig: no world");
    return nullptr;
  }
  using VarnelFPSRuntime::CoreModules::InputSystem::InputReceiver;
  using VarnelFPSRuntime::CoreModules::InputSystem::LNC;
  if (!InputReceiver::IsInitialized()) InputReceiver::Initialize();
  // The layers have to be registered before the lookup below can find the player's by name. A
  // negative index means there is none, and the root then keeps the layer it was created with.
  LNC::RegisterLayers();
  const int playerLayer = engine::Layers::NameToLayer(LNC::Player);

  // Built inactive so every component sees its scene values when it wakes.
  engine::GameObject* root = w->CreateGameObject("Player");
  root->SetActive(false);
  root->SetTag("Player");
  if (playerLayer >= 0) root->SetLayer(playerLayer);
  // Only yaw goes on the root, which keeps the capsule upright; looking up and down belongs to the
  // hinge below.
  root->transform()->SetPositionAndRotation(o.position, engine::math::Euler(0, o.yaw, 0));

  auto* body = root->AddComponent<engine::CharacterController>();
  body->SetHeight(o.bodyHeight);
  body->SetRadius(o.bodyRadius);
  body->SetSkinWidth(0.05f);
  body->SetStepOffset(0.3f);

  auto* pc = root->AddComponent<PlayerCharacterController>();
  pc->defaultSpeed = PlayerController::DefaultSpeed::Run;
  pc->walkSpeed = 5.5f;   // the light walk: slower than the run, as a walk should be
  pc->runSpeed = 7.5f;
  pc->sprintSpeed = 8.5f;
  pc->crouchHoldInteraction = false;  // a phone button toggles

  // Ladders: push forward at one to climb it. A brisk climb, and off at the top far
  // enough in to stand clear of a watchtower's rail.
  auto* ladders = root->AddComponent<vs::ControllerModules::LadderClimbSystem>();
  ladders->ladderClimbLocomotion.speed = 2.f;
  ladders->ladderClimbLocomotion.offset = 1.2f;

  // Makes an empty child at a local offset and returns its transform, ready to be the parent of
  // the next pivot.
  auto pivot = [](const char* name, engine::Transform* parent, engine::Vec3 local) {
    engine::GameObject* g = engine::CreateGameObject(name, parent);
    g->transform()->SetLocalPosition(local);
    return g->transform();
  };
  // The one pivot with an offset. The others rest at zero, so with the defaults the eye sits 1.65
  // m up, 0.15 m under the top of the 1.8 m capsule.
  engine::Transform* hinge = pivot("CameraHinge", root->transform(), {0, o.eyeHeight, 0});
  engine::Transform* landing = pivot("LandingPivot", hinge, {0, 0, 0});
  engine::Transform* bob = pivot("BobPivot", landing, {0, 0, 0});
  engine::Transform* sway = pivot("SwayPivot", bob, {0, 0, 0});
  engine::Transform* shake = pivot("ShakePivot", sway, {0, 0, 0});
  engine::GameObject* camGo = engine::CreateGameObject("Main Camera", shake);
  engine::Camera* mainCamera = rig_detail::AddMainCamera(camGo, o.fieldOfView);
  shake->gameObject()->AddComponent<CameraShaker>();

  auto* fp = root->AddComponent<FirstPersonCamera>();
  fp->controller = engine::Ref<PlayerController>(pc);
  fp->hinge = engine::Ref<engine::Transform>(hinge);
  fp->target = engine::Ref<engine::Transform>(root->transform());
  fp->SetCamera(mainCamera);
  fp->invertRotation = {1, 1};
  fp->Senstivity_Speed = o.lookSensitivity;
  fp->zoomHoldInteraction = true;  // the zoom button toggles
  // The same figure was given to the main camera above; keep the two equal, or the view would
  // start at one width and settle at another.
  fp->defaultFOVSettings.value = o.fieldOfView;
  // Taken from the controller so that the view and the capsule work from one crouch figure.
  fp->crouchHeightPercent = pc->crouchHeightPercent;

  auto land = std::make_unique<CameraLandingEffect>();
  land->hinge = engine::Ref<engine::Transform>(landing);
  auto bobFx = std::make_unique<CameraHeadBobEffect>();
  bobFx->hinge = engine::Ref<engine::Transform>(bob);
  // Settings passed in the options are shared, not copied: two rigs built with the same pointer
  // use one object, and a change to it reaches both.
  bobFx->settings = o.headBob ? o.headBob : DefaultRigHeadBob();
  auto swayFx = std::make_unique<CameraSideSwayEffect>();
  swayFx->hinge = engine::Ref<engine::Transform>(sway);
  // The list takes ownership and leaves the local pointers null, so hinges and settings must be
  // set before these moves.
  fp->cameraEffects.push_back(std::move(land));
  fp->cameraEffects.push_back(std::move(bobFx));
  fp->cameraEffects.push_back(std::move(swayFx));
  fp->cameraEffects.push_back(std::make_unique<SprintFOVEffect>());
  pc->SetPlayerCamera(fp);

  // The player's health: a jolt of the view on every hit, harder for heavy ones, and
  // damage from being struck by something flying fast.
  auto* health = root->AddComponent<VarnelFPSRuntime::FPHealth>();
  health->health = 100;
  health->SetMaxHealth(100);
  VarnelFPSRuntime::DamageShake light;
  light.damageRange = {0.f, 20.f};
  light.shakeSettings.strength = {{0, 0, 0}, {1.5f, 1.5f, 1.f}};
  VarnelFPSRuntime::DamageShake heavy;
  // Starts where the light range ends, with 1e9 standing for no upper limit: a hit of 35 lies in
  // this range only and gets the stronger shake.
  heavy.damageRange = {20.f, 1e9f};
  heavy.shakeSettings.strength = {{0, 0, 0}, {4.f, 4.f, 2.f}};
  heavy.shakeSettings.releaseTime = 0.35f;
  health->damageShakes = {light, heavy};
  // Out of the fire for a few seconds, the player heals: 8 points a second, so cover
  // is worth taking.
  health->AddHealthEffect(std::make_unique<VarnelFPSRuntime::SystemModules::HealthModules::RegenerationEffect>(4, 0.5f, 4.f));
  // Damage is paired with a range of impact speed: 15 falls in the first range, for 10 points, and
  // 25 in the second, for 40. Below 12 neither range applies.
  health->SetVelocityDamageProperties({VarnelFPSRuntime::VelocityDamage(10, {12.f, 20.f}),
                                       VarnelFPSRuntime::VelocityDamage(40, {20.f, 1e9f})});

  // Must come after the capsule is added, because BuildPlayerBody looks it up on the root to pace
  // the legs.
  if (o.withBody) BuildPlayerBody(root);

  // The components wake here, so wiring they read on waking has to be done above this line.
  root->SetActive(true);

  if (o.registerWithGameManager)
    if (GameManager* gm = GameManager::ins()) gm->CurrentPlayer = engine::Ref<engine::GameObject>(root);
  return root;
}

// A null root gives a result with nothing set. The hinge is read from the first-person camera, so
// a rig without that camera reports no hinge even if the pivot exists. The pointers are plain ones
// and do not keep the rig alive.
PlayerRigParts FindPlayerRigParts(engine::GameObject* root) {
  PlayerRigParts p;
  if (!root) return p;
  p.root = root;
  p.controller = root->GetComponent<PlayerCharacterController>();
  p.body = root->GetComponent<engine::CharacterController>();
  p.camera = root->GetComponent<FirstPersonCamera>();
  p.shaker = root->GetComponentInChildren<CameraShaker>(true);
  p.mainCamera = rig_detail::FindCamera(root);
  p.hinge = p.camera ? p.camera->hinge.get() : nullptr;
  p.health = root->GetComponent<VarnelFPSRuntime::FPHealth>();
  p.ladders = root->GetComponent<vs::ControllerModules::LadderClimbSystem>();
  return p;
}

// The template runs the builder afresh for each instance. Default options register with the game
// manager, so when one is live the latest instance becomes its current player.
void RegisterPlayerRigPrefab() {
  engine::World::RegisterPrefab(kPlayerRigPrefab, [] { return BuildPlayerRig({}); });
}

}  // namespace outpost
