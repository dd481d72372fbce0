/*
 * Runs a gun's firing: input or the auto-shoot check sets isAttackKeyPerformed, and the active
 * fire mode's routine polls it, takes ammo and calls FireOneShot or DryFire. FireOneShot applies
 * recoil and spread around the subclass's MakeShoot. Update then spreads the kick over frames and,
 * after a series of shots, gives back the part summed in elapsedRecoilVector. Awake must come
 * before OnEnable, because ActiveFireMode starts nothing without the coroutine object made there.
 */
#include "weapons/shooting/weapon_shooting_system.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "camera/player_camera/player_camera.h"
#include "core/input/input_receiver.h"
#include "engine/audio/audio_source.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "player/controller_systems/player_controller.h"
#include "weapons/ammo/reload_system.h"

namespace VarnelFPSRuntime::WeaponModules {

using CoreModules::InputSystem::InputReceiver;
using SystemModules::CameraSystems::PlayerCamera;

const BulletSpread BulletSpread::zero{};

namespace {
engine::Ref<IAutoShootSwitch> gAutoShoot;
engine::Ref<IShotShaker> gShaker;

// A registrant the weak handle cannot follow would be called after it is gone.
template <class T>
engine::Ref<T> Registrant(T* r, const char* what) {
  engine::Ref<T> ref(r);
  if (r && !ref)
    engine::log::Once(engine::LogLevel::Warning, std::string("shoot-registrant-") + what,
                      std::string("[WeaponShootingSystem] ") + what + " is not a scene object; not registered");
  return ref;
}

// length must be at least 1; both callers return on an empty list first. From index 2 of 3, Pass
// stays on 2 and Loop goes to 0. An index left over from a longer list is brought into range: 5
// becomes 2 with Pass and 0 with Loop.
int Advance(Iteration it, int index, int length) {
  switch (it) {
    case Iteration::Pass: return std::clamp(index + 1, 0, length - 1);
    case Iteration::Loop: return ((index + 1) % length + length) % length;
    case Iteration::Random: return engine::random::Range(0, length);
  }
  return 0;
}
bool Finite(engine::Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
}  // namespace

// Takes a whole number or a comma-separated list of names whose bits are joined: "Single, Free"
// gives 1 | 4 = 5. Blank text or one unknown name gives none for the whole text.
std::optional<FireMode> ParseFireMode(const std::string& text) {
  auto trim = [](std::string s) {
    const auto b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
  };
  const std::string t = trim(text);
  if (t.empty()) return std::nullopt;
  char* end = nullptr;
  const long n = std::strtol(t.c_str(), &end, 10);
  if (end && *end == '\0') return static_cast<FireMode>(static_cast<int32_t>(n));
  int32_t bits = 0;
  std::stringstream ss(t);
  std::string part;
  while (std::getline(ss, part, ',')) {
    part = trim(part);
    if (part == "Mute") bits |= 0;
    else if (part == "Single") bits |= 1;
    else if (part == "Queue") bits |= 2;
    else if (part == "Free") bits |= 4;
    else if (part == "All") bits |= -1;
    else return std::nullopt;
  }
  return static_cast<FireMode>(bits);
}

engine::Vec2 RecoilPattern::FetchRecoil(int& index) const {
  if (recoil.empty()) return engine::Vec2(0);
  index = Advance(recoilIteration, index, static_cast<int>(recoil.size()));
  return recoil[static_cast<size_t>(index)];
}

BulletSpread RecoilPattern::FetchSpread(int& index) const {
  if (spread.empty()) return BulletSpread::zero;
  index = Advance(spreadIteration, index, static_cast<int>(spread.size()));
  return spread[static_cast<size_t>(index)];
}

engine::AudioClipPtr FireSounds::Fetch() {
  const int n = static_cast<int>(clips.size());
  if (n == 0) return nullptr;
  if (fetchType == FetchType::Sequential || n == 1) {
    clipIndex = fetchType == FetchType::Sequential ? (clipIndex + 1 >= n || clipIndex < 0 ? 0 : clipIndex + 1) : 0;
    return clips[static_cast<size_t>(clipIndex)];
  }
  int i = engine::random::Range(0, n);
  // The offset is 1 to n - 1, so it cannot come round to the same clip: with 4 clips, a repeated 2
  // and a draw of 1 give (2 + 1 + 1) % 4 = 0.
  if (i == clipIndex) i = (i + 1 + engine::random::Range(0, n - 1)) % n;  // differs, in bounded time
  clipIndex = i;
  return clips[static_cast<size_t>(clipIndex)];
}

// ------------------------------------------------------------------ WeaponShootingSystem

WeaponShootingSystem::WeaponShootingSystem() = default;
WeaponShootingSystem::~WeaponShootingSystem() = default;

void WeaponShootingSystem::SetAutoShootSwitch(IAutoShootSwitch* s) { gAutoShoot = Registrant(s, "auto-shoot switch"); }
void WeaponShootingSystem::SetShotShaker(IShotShaker* s) { gShaker = Registrant(s, "shot shaker"); }

// 600 rounds a minute give 0.1 seconds. A zero, negative or broken rate gives 0, which the mode
// routines take as unable to fire, not as no wait.
float WeaponShootingSystem::ConvertRPMToDelay(float rpm) {
  if (!(rpm > 0) || !std::isfinite(rpm)) return 0;
  return 1.f / (rpm / 60.f);
}

void WeaponShootingSystem::Awake() {
  if (!ammoSystem) ammoSystem = engine::Ref<AmmoSystem>(GetComponent<AmmoSystem>());
  if (!reloadSystem) reloadSystem = engine::Ref<IReloadSystem>(GetComponent<IReloadSystem>());
  if (!audioSource) audioSource = engine::Ref<engine::AudioSource>(GetComponent<engine::AudioSource>());
  if (!controller) controller = engine::Ref<PlayerController>(GetComponentInParent<PlayerController>(true));
  fireModeCoroutine = std::make_unique<CoreModules::Coroutines::CoroutineObject<>>(this);
  // The rest pose that ResetRecoilChanges restores after each shot, so it is read before any
  // spread has turned the point.
  if (auto* fp = firePoint.get()) originalFirePointEulerAngles = fp->localEulerAngles();
}

void WeaponShootingSystem::OnEnable() {
  isAttackKeyPerformed = false;
  RegisterInputActions();
  if (auto mode = ParseFireMode(startFireMode)) ActiveFireMode(*mode);
  else engine::log::Once(engine::LogLevel::Warning, "shoot-start-mode-" + startFireMode,
                         "[WeaponShootingSystem] Unknown start fire mode '" + startFireMode + "'");
}

void WeaponShootingSystem::OnDisable() {
  isAttackKeyPerformed = false;
  if (fireModeCoroutine) fireModeCoroutine->Stop();
  RemoveInputActions();
}

void WeaponShootingSystem::RegisterInputActions() {
  // Clearing first keeps a repeated call from subscribing the handlers twice.
  subscriptions_.Clear();
  subscriptions_.OnPerformedAndCanceled(InputReceiver::AttackAction(), [this](const auto& c) { AttackAction(c); });
  subscriptions_.OnPerformed(InputReceiver::SwitchFireModeAction(), [this](const auto& c) { SwitchFireModeAction(c); });
}
void WeaponShootingSystem::RemoveInputActions() { subscriptions_.Clear(); }

void WeaponShootingSystem::AttackAction(const SystemModules::InputLinks::Context& c) {
  if (c.performed()) SetTrigger(true);
  else if (c.canceled()) SetTrigger(false);
}
void WeaponShootingSystem::SwitchFireModeAction(const SystemModules::InputLinks::Context& c) {
  if (c.performed()) MoveNextFireMode();
}
// IsUserFired records that the pull was the player's, which ApplyAutoShoot checks before letting
// go.
void WeaponShootingSystem::SetTrigger(bool pulled) { isAttackKeyPerformed = IsUserFired = pulled; }

// The modes share one coroutine object. Mute, or a joined value such as 5, has no routine of its
// own and stops it.
void WeaponShootingSystem::ActiveFireMode(FireMode mode) {
  activeFireMode = mode;
  if (!fireModeCoroutine) return;
  switch (mode) {
    case FireMode::Single: fireModeCoroutine->Start([this] { return SingleFireModeProcessing(); }, true); break;
    case FireMode::Queue: fireModeCoroutine->Start([this] { return QueueFireModeProcessing(); }, true); break;
    case FireMode::Free: fireModeCoroutine->Start([this] { return FreeFireModeProcessing(); }, true); break;
    default: fireModeCoroutine->Stop(); break;
  }
}

// Goes round Single, Queue, Free, with Mute also leading to Single. When fireMode lacks the next
// mode, the active one stays.
void WeaponShootingSystem::MoveNextFireMode() {
  FireMode next = FireMode::Single;
  bool allowed = true;
  switch (activeFireMode) {
    case FireMode::Mute:
    case FireMode::Free: next = FireMode::Single; allowed = HasMode(fireMode, FireMode::Single); break;
    case FireMode::Single: next = FireMode::Queue; allowed = HasMode(fireMode, FireMode::Queue); break;
    case FireMode::Queue: next = FireMode::Free; allowed = HasMode(fireMode, FireMode::Free); break;
    default: break;
  }
  if (allowed) ActiveFireMode(next);
}

void WeaponShootingSystem::Update() {
  if (IAutoShootSwitch* s = gAutoShoot.get(); s && s->IsAutoShootOn()) AutoShootCheck();
  CalculateRecoil();
}

void WeaponShootingSystem::AutoShootCheck() {
  engine::Camera* cam = engine::Camera::main();
  if (!cam) return;
  const engine::Vec3 centre(cam->pixelWidth() * 0.5f, cam->pixelHeight() * 0.5f, 0.f);
  const engine::Ray ray = cam->ScreenPointToRay(centre);
  engine::RaycastHit hit;
  // The default mask skips Ignore Raycast, where movement blockers live.
  if (!engine::Physics::Raycast(ray.origin, ray.direction, &hit, kAutoShootRange, engine::kDefaultRaycastLayers)) return;
  ApplyAutoShoot(hit.gameObject ? hit.gameObject->layer() : -1);
}

// An enemy seen while isShooting is still set falls to the second branch and releases an automatic
// pull, so the next one waits until IdlePass has cleared isShooting.
void WeaponShootingSystem::ApplyAutoShoot(int hitLayer) {
  if (hitLayer < 0) return;
  if (hitLayer == kEnemyLayer && !isShooting) {
    isAttackKeyPerformed = true;
  } else if (isAttackKeyPerformed && !IsUserFired) {
    isAttackKeyPerformed = false;  // a trigger held by the player is never released here
  }
}

bool WeaponShootingSystem::IsReloadingNow() const {
  IReloadSystem* r = reloadSystem.get();
  return r && r->IsReloading();
}

// The caller has already taken the round. Spread must turn the fire point before MakeShoot, and
// the reset must follow it, or the offsets would add up from shot to shot.
void WeaponShootingSystem::FireOneShot() {
  if (!lastShootingState) {
    OnBeforeShooting();
    lastShootingState = true;
  }
  if (recoilMapping) {
    PlayerController* c = controller.get();
    const int32_t state = c ? static_cast<int32_t>(c->GetState()) : 1;  // Idle without a controller
    if (const RecoilPattern* p = recoilMapping->Find(state)) ExecuteRecoil(*p);
  }
  if (firePoint) {
    MakeShoot();
  } else {
    engine::log::Once(engine::LogLevel::Warning, "shoot-no-fire-point-" + gameObject()->name(),
                      "[WeaponShootingSystem] '" + gameObject()->name() + "' has no fire point; shot not traced");
  }
  PlayFireSound();
  ResetRecoilChanges();
  isShooting = true;
  OnFireCallback.Invoke();
}

void WeaponShootingSystem::DryFire() {
  PlayDryFireSound();
  OnDryFireCallback.Invoke();
}

// Ends a series in two passes: the first after a shot only clears isShooting, the second calls
// OnAfterShooting. A shot between them keeps the series, and its recoil indices, going.
engine::Routine WeaponShootingSystem::IdlePass() {
  if (!isShooting && lastShootingState) {
    OnAfterShooting();
    lastShootingState = false;
  }
  isShooting = false;
  co_await engine::NextFrame{};
}

engine::Routine WeaponShootingSystem::SingleFireModeProcessing() {
  const float delay = ConvertRPMToDelay(singleRPM);
  for (;;) {
    if (delay > 0 && !IsReloadingNow() && isAttackKeyPerformed) {
      AmmoSystem* a = ammoSystem.get();
      if (a && a->RemoveAmmo(1)) FireOneShot();
      else DryFire();
      // One pull gives one shot. Clearing before the wait lets a new press made during it survive
      // and fire afterwards if still held.
      isAttackKeyPerformed = false;
      co_await engine::WaitForSeconds{delay};
    } else {
      co_await IdlePass();
    }
  }
}

engine::Routine WeaponShootingSystem::QueueFireModeProcessing() {
  const float delay = ConvertRPMToDelay(queueRPM);
  for (;;) {
    if (delay <= 0 || IsReloadingNow() || !isAttackKeyPerformed) {
      co_await IdlePass();
      continue;
    }
    int count = queueCount;
    // Once begun, the burst does not look at the trigger. With queueCount 3 and two rounds left,
    // it fires twice, then dry fires once and ends.
    while (count > 0) {
      AmmoSystem* a = ammoSystem.get();
      if (a && a->RemoveAmmo(1)) {
        FireOneShot();
        --count;
      } else {
        count = 0;
        DryFire();
      }
      isAttackKeyPerformed = false;
      co_await engine::WaitForSeconds{delay};
    }
    co_await IdlePass();
  }
}

engine::Routine WeaponShootingSystem::FreeFireModeProcessing() {
  const float delay = ConvertRPMToDelay(freeRPM);
  for (;;) {
    AmmoSystem* a = ammoSystem.get();
    if (delay <= 0 || IsReloadingNow()) {
      co_await IdlePass();
    } else if (isAttackKeyPerformed && a && a->RemoveAmmo(1)) {
      FireOneShot();
      co_await engine::WaitForSeconds{delay};
    } else if (isAttackKeyPerformed && (!a || a->ammoCount == 0)) {
      DryFire();
      // Gives one dry fire for each pull instead of one every frame.
      isAttackKeyPerformed = false;
      co_await engine::NextFrame{};
    } else {
      co_await IdlePass();
    }
  }
}

void WeaponShootingSystem::OnBeforeShooting() {
  recoilIndex = spreadIndex = 0;
  elapsedRecoilVector = engine::Vec2(0);
  recoilReturn = false;
}

void WeaponShootingSystem::OnAfterShooting() {
  recoilReturn = true;
  // Restarts the timer, so the return takes as long as the last kick was given.
  recoilTime = recoilDuration;
  recoilVector = engine::Vec2(0);
}

void WeaponShootingSystem::ExecuteRecoil(const RecoilPattern& pattern) {
  const BulletSpread s = pattern.FetchSpread(spreadIndex);
  GenerateSpread(s.xAxis, s.yAxis);
  recoilVector = pattern.FetchRecoil(recoilIndex);
  if (!Finite(recoilVector)) recoilVector = engine::Vec2(0);
  // A shot that comes before the last kick has run out replaces the rest of it instead of adding
  // to it.
  recoilTime = recoilDuration = pattern.recoilDuration;
  if (IShotShaker* shaker = gShaker.get(); shaker && pattern.shakeSettings) shaker->RegisterBounceShake(*pattern.shakeSettings);
}

void WeaponShootingSystem::GenerateSpread(engine::Vec2 xAxis, engine::Vec2 yAxis) {
  engine::Transform* fp = firePoint.get();
  if (!fp || !Finite(xAxis) || !Finite(yAxis)) return;
  engine::Vec3 e = fp->localEulerAngles();
  e.x += engine::random::Range(xAxis.x, xAxis.y);
  e.y += engine::random::Range(yAxis.x, yAxis.y);
  fp->SetLocalEulerAngles(e);
}

void WeaponShootingSystem::ResetRecoilChanges() {
  if (engine::Transform* fp = firePoint.get()) fp->SetLocalEulerAngles(originalFirePointEulerAngles);
}

// Null without a controller or with another type of camera; the kick's time then still runs down
// but turns nothing.
PlayerCamera* WeaponShootingSystem::RecoilCamera() const {
  PlayerController* c = controller.get();
  return c ? dynamic_cast<PlayerCamera*>(c->GetPlayerCamera()) : nullptr;
}

void WeaponShootingSystem::CalculateRecoil() {
  if (recoilTime <= 0) return;
  if (!(recoilDuration > 0) || !std::isfinite(recoilTime)) {
    recoilTime = 0;  // nothing to spread the kick over
    return;
  }
  const float dt = engine::Time::deltaTime();
  if (!(dt > 0) || !std::isfinite(dt)) return;  // a still clock holds the kick where it is
  // The last step takes only the time left: the kick and the return come out whole
  // however the frames fall, instead of a frame too many at most rates.
  const float step = std::min(dt, recoilTime);
  PlayerCamera* cam = RecoilCamera();
  engine::Vec2 delta;
  if (recoilReturn) {
    // The sum is not reduced here: each step takes its share of the same whole, and the shares
    // reach it when recoilTime runs out.
    delta = -(elapsedRecoilVector * step / recoilDuration);
  } else {
    delta = recoilVector * step / recoilDuration;
    // Kick that came while the player turned the view (any device, touch included) is
    // the player's to keep: giving it back would undo their correction.
    const engine::Vec2 look = cam ? cam->GetLookInput() : engine::Vec2(0);
    if (look == engine::Vec2(0)) elapsedRecoilVector += delta / ELAPSED_RECOIL_RATIO;
  }
  if (cam && Finite(delta)) cam->AddRotation(delta);
  recoilTime -= step;
}

void WeaponShootingSystem::PlayFireSound() {
  // Fetched before the source is checked, so a sequence moves on even when nothing can play it.
  auto clip = fireSounds.Fetch();
  if (auto* s = audioSource.get(); s && clip) s->PlayOneShot(clip);
}
void WeaponShootingSystem::PlayDryFireSound() {
  auto clip = dryFireSounds.Fetch();
  if (auto* s = audioSource.get(); s && clip) s->PlayOneShot(clip);
}

}  // namespace VarnelFPSRuntime::WeaponModules
