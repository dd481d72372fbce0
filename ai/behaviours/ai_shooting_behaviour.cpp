#include "ai/behaviours/ai_shooting_behaviour.h"

#include <cmath>
#include <optional>

#include "ai/behaviours/behaviour_utilities.h"
#include "ai/controller/ai_controller.h"
#include "ai/controller/nav_mesh_ai_controller.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/base/mathx.h"
#include "engine/base/random.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_system.h"
#include "engine/physics/physics.h"
#include "engine/render/particle_system.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace VarnelFPSRuntime::AIModules::Behaviour {

using engine::Vec3;

namespace {
// Closer than this (on the ground) a search point counts as reached whatever the
// agent's path says.
constexpr float kSearchArrival = 0.35f;
}  // namespace

AIShootingBehaviour::AIShootingBehaviour() = default;
AIShootingBehaviour::~AIShootingBehaviour() = default;

float AIShootingBehaviour::ConvertRPMToDelay(int rpm) {
  // In floating point: whole-number rounds per second would make 850 rpm 1/14 s and
  // anything under 60 rpm a division by zero.
  return rpm > 0 ? 60.f / static_cast<float>(rpm) : 0.f;
}

void AIShootingBehaviour::OnInitialize() {
  AIController* o = GetOwner();
  if (!o) return;
  if (!animator) animator = engine::Ref<engine::Animator>(o->GetComponent<engine::Animator>());
  if (!audioSource) audioSource = engine::Ref<engine::AudioSource>(o->GetComponent<engine::AudioSource>());
  if (!fieldOfView) fieldOfView = engine::Ref<Vision::FieldOfView>(o->GetComponent<Vision::FieldOfView>());
  shootingProcessing = std::make_unique<CoreModules::Coroutines::CoroutineObject<>>(o);
  searchProcessing = std::make_unique<CoreModules::Coroutines::CoroutineObject<>>(o);
  currentBulletCount = bulletCount;
}

void AIShootingBehaviour::OnEnable() {
  // The body is turned towards the target here, not along the path.
  if (AIController* o = GetOwner()) o->UpdateOrientation(false);
  StartShooting();
}

void AIShootingBehaviour::OnDisable() {
  if (shootingProcessing) shootingProcessing->Stop();
  // A search belongs to this state: left running it would walk the enemy about under
  // whatever behaviour came next (or after its death).
  if (searchProcessing) searchProcessing->Stop();
  reloading_ = false;
  if (engine::AudioSource* a = audioSource.get(); a && reloadSound && a->clip() == reloadSound.get()) a->Stop();
  if (AIController* o = GetOwner()) {
    o->UpdateOrientation(true);
    // Shooting holds the agent; the next behaviour must find it free to walk. (Going
    // to sleep holds it again straight after this.)
    Move(true);
  }
}

void AIShootingBehaviour::StartShooting() {
  if (shootingProcessing) shootingProcessing->Start([this] { return ShootingRoutine(); });
}

engine::Transform* AIShootingBehaviour::Body() const {
  AIController* o = GetOwner();
  return o ? o->transform() : nullptr;
}

bool AIShootingBehaviour::CanAct() const { return IsBehaviourEnabled() && ControllerCanAct(GetOwner()); }

NavMeshAIController* AIShootingBehaviour::Mover() const {
  if (Vision::FieldOfView* v = fieldOfView.get()) {
    if (auto* n = v->GetComponent<NavMeshAIController>()) return n;
    if (auto* n = v->GetComponentInParent<NavMeshAIController>()) return n;
  }
  return dynamic_cast<NavMeshAIController*>(GetOwner());
}

void AIShootingBehaviour::Move(bool value) const {
  if (NavMeshAIController* n = Mover()) n->IsMoving(value);
  else if (AIController* o = GetOwner()) o->IsMoving(value);
}

void AIShootingBehaviour::Update() {
  SelectTarget(fieldOfView.get(), targetSelection, target);
  if (target.get() != previousTarget.get()) {
    targetCollider = engine::Ref<engine::Collider>(FindTargetCollider(target.get()));
    previousTarget = target;
  }
  engine::Transform* t = target.get();
  if (!t) {
    // Refused while one runs: the running search carries on.
    if (searchProcessing && CanAct()) searchProcessing->Start([this] { return SearchRoutine(); });
    return;
  }
  AIController* o = GetOwner();
  FaceTowards(Body(), t->position(), o ? o->world().time().deltaTime : 0.f);
  lastTargetPosition = t->position();
  hasLastTargetPosition_ = true;
}

bool AIShootingBehaviour::TryGetAimPoint(Vec3& point) const {
  engine::Transform* t = target.get();
  if (!t) return false;
  engine::Collider* c = targetCollider.get();
  // A collider taken from the target earlier that now belongs elsewhere (or is off)
  // no longer says where the target is.
  if (c && c->isActiveAndEnabled() && c->transform()->IsChildOf(t)) point = c->bounds().center;
  else point = t->position();
  return engine::math::IsFinite(point);
}

float AIShootingBehaviour::BurstPause() const {
  if (!randomizeQueueDelay) return SafeSeconds(queueDelay);
  const float lo = SafeSeconds(queueDelayRange.x), hi = SafeSeconds(queueDelayRange.y);
  return SafeSeconds(engine::random::Range(lo, hi));
}

void AIShootingBehaviour::CrossFade(const AnimatorState& state) const {
  engine::Animator* a = animator.get();
  if (!a || !a->HasState(state.GetLayer(), state.GetNameHash())) return;
  a->CrossFadeInFixedTime(state.GetNameHash(), state.GetFixedTime(), state.GetLayer());
}

void AIShootingBehaviour::PlayClip(const engine::AudioClipPtr& clip) const {
  engine::AudioSource* a = audioSource.get();
  if (!a || !clip) return;
  a->SetClip(clip);
  a->Play();
}

void AIShootingBehaviour::StartReload() {
  reloading_ = true;
  CrossFade(reloadState);
  PlayClip(reloadSound);
  OnReloadCallback.Invoke();
}

void AIShootingBehaviour::Fire() {
  MakeShoot();
  CrossFade(fireState);
  PlayClip(fireSound);
  if (engine::ParticleSystem* p = fireEffect.get()) p->Play();
  --currentBulletCount;
  OnFireCallback.Invoke();
}

engine::Routine AIShootingBehaviour::ShootingRoutine() {
  int burst = 0;
  for (;;) {
    // Dead, switched off or left: nothing fires, nothing is told to walk.
    if (!CanAct()) {
      co_await engine::NextFrame{};
      continue;
    }
    if (currentBulletCount <= 0) {
      // An empty magazine is refilled even in the middle of a burst, target or not.
      if (bulletCount <= 0) {
        co_await engine::NextFrame{};
        continue;
      }
      StartReload();
      co_await engine::WaitForSeconds{SafeSeconds(reloadTime)};
      reloading_ = false;
      currentBulletCount = bulletCount;
      if (!CanAct()) continue;
    }
    const float interval = ConvertRPMToDelay(rpm);
    if (!target.get() || interval <= 0.f) {
      if (!target.get()) Move(true);
      co_await engine::NextFrame{};
      continue;
    }
    Fire();
    if (queue > 0 && ++burst >= queue) {
      burst = 0;
      co_await engine::WaitForSeconds{BurstPause()};
    } else {
      co_await engine::WaitForSeconds{interval};
    }
    // It walks on until the first wait after its first shot, then stands and fights.
    if (CanAct()) Move(false);
  }
}

bool AIShootingBehaviour::SeesTarget() {
  Vision::VisionTarget seen = target;
  SelectTarget(fieldOfView.get(), targetSelection, seen);
  return static_cast<bool>(seen);
}

engine::Routine AIShootingBehaviour::LookAround() {
  engine::Transform* body = Body();
  AIController* o = GetOwner();
  const float duration = SafeSeconds(lookAroundTime);
  if (!body || !o || duration <= 0.f || !std::isfinite(lookAroundAngle)) co_return;
  const engine::Quat facing = body->rotation();
  // One slow sweep: left, right and back to the start.
  for (float t = 0; t < duration;) {
    if (SeesTarget() || !CanAct()) co_return;
    const float yaw = lookAroundAngle * std::sin(2.f * engine::math::kPi * t / duration);
    if (engine::Transform* b = Body()) b->SetRotation(engine::math::Euler(0, yaw, 0) * facing);
    co_await engine::NextFrame{};
    t += o->world().time().deltaTime;
  }
  if (engine::Transform* b = Body()) b->SetRotation(facing);
}

engine::Routine AIShootingBehaviour::SearchRoutine() {
  co_await engine::WaitForSeconds{SafeSeconds(delayTime)};
  if (SeesTarget() || !CanAct()) co_return;
  if (shootingProcessing) shootingProcessing->Stop();
  AIController* o = GetOwner();
  if (!o) co_return;
  if (hasLastTargetPosition_) {
    Vec3 point = NearestOnNavMesh(o->world(), lastTargetPosition);
    lastTargetPosition = point;
    int stepsLeft = searchSteps > 0 ? searchSteps : 0;
    for (;;) {
      o->UpdateOrientation(true);
      Move(true);
      o->SetDestination(point);
      const float timeout = SafeSeconds(searchStepTimeout);
      for (float walked = 0;;) {
        if (SeesTarget()) {
          StartShooting();
          co_return;
        }
        if (!CanAct()) co_return;
        // Reached by the path, or standing on the point when the agent is blocked short.
        engine::Transform* body = Body();
        if (o->IsReachDestination() || (body && FlatDistance(body->position(), point) < kSearchArrival)) break;
        if (walked >= timeout) break;
        co_await engine::NextFrame{};
        walked += o->world().time().deltaTime;
      }
      o->UpdateOrientation(false);
      co_await LookAround();
      if (SeesTarget()) {
        o->UpdateOrientation(false);
        StartShooting();
        co_return;
      }
      if (!CanAct()) co_return;
      if (stepsLeft <= 0) break;
      --stepsLeft;
      // A random walk from the last seen position, each step to a reachable mesh point.
      engine::NavMeshSystem* nav = o->world().GetSystem<engine::NavMeshSystem>();
      std::optional<Vec3> next;
      const float radius = std::isfinite(searchStepRadius) && searchStepRadius > 0 ? searchStepRadius : 0.f;
      if (nav && nav->hasNavMesh()) next = nav->RandomPointInCircle(point, radius);
      if (!next) {
        const engine::Vec2 offset = engine::random::InsideUnitCircle() * radius;
        next = NearestOnNavMesh(o->world(), point + Vec3(offset.x, 0, offset.y));
      }
      point = *next;
      lastTargetPosition = point;
    }
  }
  o->UpdateOrientation(false);
  if (SeesTarget() || !CanAct()) {
    if (CanAct()) StartShooting();
    co_return;
  }
  if (!targetBehaviour.empty()) {
    o->SwitchBehaviour(targetBehaviour);
    co_return;
  }
  // Nowhere to hand over to: stand guard here and shoot again once something shows up.
  StartShooting();
}

}  // namespace VarnelFPSRuntime::AIModules::Behaviour
