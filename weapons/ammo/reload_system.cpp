/*
 * Keeps the bullets in a gun's magazine and in its reserve, and moves them from one to the other
 * when it reloads. A reload is asked for by the input action, by the timer that watches an empty
 * magazine, or by a direct MakeReload, and runs as a coroutine that refills either in one go or
 * bullet by bullet. Its start and end events drive isReloading, which holds off further reloads.
 * Awake has to run before enabling, since it finds the controller and builds the coroutine;
 * disabling stops a running reload and takes back the input and the camera's zoom condition.
 */
#include "weapons/ammo/reload_system.h"

#include <algorithm>
#include <limits>

#include "camera/player_camera/player_camera.h"
#include "core/input/input_receiver.h"
#include "engine/base/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "player/controller_systems/player_controller.h"

namespace VarnelFPSRuntime::WeaponModules {

using CoreModules::InputSystem::InputReceiver;
using SystemModules::CameraSystems::PlayerCamera;
using SystemModules::ControllerSystems::PlayerController;

namespace {
// count added to a store, without overflowing int.
bool FitsAfterAdd(int current, int count, int max) {
  if (count < 0) return false;
  // Added as long long, so a huge count can't wrap round to a negative sum that would seem to fit.
  return static_cast<long long>(current) + count <= max;
}
}  // namespace

// ------------------------------------------------------------------ AmmoSystem

bool AmmoSystem::AddAmmo(int count) {
  // All or nothing: 10 bullets offered to a magazine of 25 out of 30 are refused, and 5 of them
  // are not taken.
  if (!FitsAfterAdd(ammoCount, count, maxAmmoCount)) return false;
  ammoCount += count;
  return true;
}

bool AmmoSystem::RemoveAmmo(int count) {
  // Unlimited ammo answers yes before the count is looked at and takes nothing, so the stored
  // number stands still while the gun fires.
  if (unlimitedAmmo || WeaponUtilities::UnlimitedAmmo) return true;
  if (count < 0 || ammoCount - count < 0) return false;
  ammoCount -= count;
  return true;
}

// A negative count is ignored and one that is too high is cut to the maximum, unlike AddAmmo,
// which refuses it.
void AmmoSystem::SetAmmoCount(int count) {
  if (count < 0) return;
  ammoCount = std::min(count, maxAmmoCount);
}

void AmmoSystem::SetMaxAmmoCount(int count) {
  maxAmmoCount = std::max(0, count);
  // A smaller magazine loses what no longer fits: with 25 loaded, a new maximum of 20 leaves 20.
  ammoCount = std::clamp(ammoCount, 0, maxAmmoCount);
}

// ------------------------------------------------------------------ WeaponReloadSystem

WeaponReloadSystem::WeaponReloadSystem() {
  // The flag follows the events, so a reload that is stopped before its end event leaves it set;
  // OnDisable clears it by hand for that reason.
  OnStartReloadCallback.Add([this] { isReloading = true; });
  OnEndReloadCallback.Add([this] { isReloading = false; });
}

WeaponReloadSystem::~WeaponReloadSystem() = default;

bool WeaponReloadSystem::HasUnlimitedClip() const { return unlimitedClip || WeaponUtilities::UnlimitedClip; }

bool WeaponReloadSystem::AddClip(int count) {
  if (!FitsAfterAdd(clipCount, count, maxClipCount)) return false;
  clipCount += count;
  return true;
}

bool WeaponReloadSystem::RemoveClip(int count) {
  if (HasUnlimitedClip()) return true;
  if (count < 0 || clipCount - count < 0) return false;
  clipCount -= count;
  return true;
}

void WeaponReloadSystem::SetClipCount(int count) {
  if (count < 0) return;
  clipCount = std::min(count, maxClipCount);
}

void WeaponReloadSystem::SetMaxClipCount(int count) { maxClipCount = std::max(0, count); }

void WeaponReloadSystem::Awake() {
  if (!controller) controller = engine::Ref<PlayerController>(GetComponentInParent<PlayerController>(true));
}

void WeaponReloadSystem::Start() {
  // Added in Start and not in OnEnable, so drawing the gun again doesn't stack up listeners. The
  // controller is read when the event fires, not when the listener is added.
  OnStartReloadCallback.Add([ref = engine::Ref<WeaponReloadSystem>(this)] {
    WeaponReloadSystem* self = ref.get();
    if (!self) return;
    if (PlayerController* c = self->controller.get())
      if (auto* cam = c->GetPlayerCamera()) cam->ZoomOut();
  });
}

void WeaponReloadSystem::OnEnable() {
  AttachZoomCondition();
  RegisterInputActions();
}

void WeaponReloadSystem::OnDisable() {
  // An abandoned reload refills nothing and raises no end event, but must leave the
  // weapon ready for the next one.
  if (auto* r = ReloadCoroutine()) r->Stop();
  // Stopping the coroutine skips the end event that would have cleared this, and a flag left set
  // would refuse every later press of the reload key.
  isReloading = false;
  // A gun put away empty waits the full delay again once it is drawn.
  autoReloadingDelayTime = 0;
  DetachZoomCondition();
  RemoveInputActions();
}

void WeaponReloadSystem::OnDestroy() { DetachZoomCondition(); }

void WeaponReloadSystem::AttachZoomCondition() {
  // Enabling twice must not leave two conditions on the camera, of which only the last token would
  // be known.
  DetachZoomCondition();
  PlayerController* c = controller.get();
  auto* cam = c ? dynamic_cast<PlayerCamera*>(c->GetPlayerCamera()) : nullptr;
  if (!cam) return;
  // Every gun under the camera adds its own: the one drawn may come out before the one
  // put away has taken its condition back.
  zoomConditionToken_ = cam->AddZoomCondition([ref = engine::Ref<WeaponReloadSystem>(this)] {
    WeaponReloadSystem* self = ref.get();
    // A gun that is gone agrees to the zoom, so a condition left behind can't block the camera for
    // the others.
    return !self || self->CanZooming();
  });
  // The camera that took the condition is remembered, so the removal reaches it even if the
  // controller has another one by then.
  zoomCamera_ = engine::Ref<PlayerCamera>(cam);
}

// Can be called again at no cost: the first call empties the reference, so OnDestroy after
// OnDisable finds nothing to remove.
void WeaponReloadSystem::DetachZoomCondition() {
  if (PlayerCamera* cam = zoomCamera_.get()) cam->RemoveZoomCondition(zoomConditionToken_);
  zoomCamera_.reset();
  zoomConditionToken_ = 0;
}

void WeaponReloadSystem::RegisterInputActions() {
  subscriptions_.Clear();
  subscriptions_.OnPerformed(InputReceiver::ReloadAction(), [this](const auto& c) { ReloadAction(c); });
}

void WeaponReloadSystem::RemoveInputActions() { subscriptions_.Clear(); }

bool WeaponReloadSystem::CanStartReload() const {
  if (isReloading) return false;
  // An unlimited reserve can always reload, whatever its stored count says.
  if (clipCount <= 0 && !HasUnlimitedClip()) return false;
  return CheckSmartReloading();
}

void WeaponReloadSystem::ReloadAction(const SystemModules::InputLinks::Context& context) {
  // These conditions guard the key only; a direct MakeReload is held back by nothing but a
  // coroutine already running.
  if (!context.performed() || !CanStartReload()) return;
  MakeReload();
}

void WeaponReloadSystem::LateUpdate() { CheckAutoReload(engine::Time::time()); }

// autoReloadingDelayTime is the moment the magazine was found empty, with 0 meaning no timing.
// Empty at 10 s with a delay of 0.5, the reload starts in the first call at 10.5 s or later.
void WeaponReloadSystem::CheckAutoReload(double now) {
  if (ammoCount == 0 && autoReloadingDelayTime == 0) {
    // Game time 0 would read as "not timing"; the smallest positive mark stands in.
    autoReloadingDelayTime = now > 0 ? now : std::numeric_limits<double>::min();
  }
  if (ammoCount > 0 || isReloading) {
    autoReloadingDelayTime = 0;
    return;
  }
  // The mark is kept while the reserve is empty, so bullets picked up after the delay has passed
  // are loaded at the next call.
  if (!autoReloading || (clipCount <= 0 && !HasUnlimitedClip())) return;
  if (now - autoReloadingDelayTime >= autoReloadingDelay) {
    autoReloadingDelayTime = 0;
    MakeReload();
  }
}

// ------------------------------------------------------------------ standard

void WeaponStandardReloadSystem::Awake() {
  WeaponReloadSystem::Awake();
  reloadCoroutine = std::make_unique<CoreModules::Coroutines::CoroutineObject<>>(this);
}

void WeaponStandardReloadSystem::MakeReload() {
  // A second call during a reload does nothing, so the wait isn't started over.
  if (!reloadCoroutine || reloadCoroutine->IsProcessing()) return;
  reloadCoroutine->Start([this] { return ReloadProcessing(); });
}

void WeaponStandardReloadSystem::DefaultCalculate() {
  if (HasUnlimitedClip()) {
    SetAmmoCount(maxAmmoCount);
    return;
  }
  if (clipCount <= 0) return;
  // With 5 of 30 loaded, 25 are needed: a reserve of 40 fills the magazine and keeps 15, while a
  // reserve of 10 gives 15 loaded and none left.
  const int need = std::max(0, maxAmmoCount - ammoCount);
  if (clipCount < need) {
    SetAmmoCount(ammoCount + clipCount);
    clipCount = 0;
  } else {
    SetAmmoCount(maxAmmoCount);
    clipCount -= need;
  }
}

void WeaponStandardReloadSystem::RealisticCalculate() {
  if (HasUnlimitedClip()) {
    SetAmmoCount(maxAmmoCount);
    return;
  }
  if (clipCount <= 0) return;
  // A whole magazine is taken whatever was still loaded: with 5 of 30 and a reserve of 40 the gun
  // holds 30 and the reserve 10, so the 5 are gone. A reserve of 10 is added to them instead,
  // which makes 15.
  if (clipCount >= maxAmmoCount) {
    SetAmmoCount(maxAmmoCount);
    clipCount -= maxAmmoCount;
  } else {
    // The old magazine is dropped; what the new one cannot take is lost with it.
    SetAmmoCount(ammoCount + clipCount);
    clipCount = 0;
  }
}

// Whether the magazine was empty at the start decides both the event and the length of the wait.
// The counts change only after the wait, so a reload stopped during it costs nothing, and before
// the end event, so its listeners see the new counts.
engine::Routine WeaponStandardReloadSystem::ReloadProcessing() {
  OnStartReloadCallback.Invoke();
  if (ammoCount <= 0) {
    OnReloadCallback.Invoke();
    if (reloadTime > 0) co_await engine::WaitForSeconds{reloadTime};
  } else {
    OnReloadClipCallback.Invoke();
    if (reloadClipTime > 0) co_await engine::WaitForSeconds{reloadClipTime};
  }
  if (reloadType == ReloadType::Realistic) RealisticCalculate();
  else DefaultCalculate();
  OnEndReloadCallback.Invoke();
}

// ------------------------------------------------------------------ sequential

void WeaponSequentialReloadSystem::Awake() {
  WeaponReloadSystem::Awake();
  reloadCoroutine = std::make_unique<CoreModules::Coroutines::CoroutineObject<>>(this);
  // Emptied first, so running Awake again doesn't list an action twice. Names that the input asset
  // doesn't know are left out.
  inputActions.clear();
  for (const std::string& name : breakLoopReloadInputs) {
    if (auto* a = InputReceiver::Asset().FindAction(name)) inputActions.push_back(a);
  }
}

void WeaponSequentialReloadSystem::OnEnable() {
  WeaponReloadSystem::OnEnable();
  breakSubscriptions_.Clear();
  for (auto* a : inputActions) breakSubscriptions_.OnPerformed(*a, [this](const auto&) { BreakReload(); });
}

void WeaponSequentialReloadSystem::OnDisable() {
  breakSubscriptions_.Clear();
  WeaponReloadSystem::OnDisable();
  breakLoopReloadValue = false;  // a stale break must not cut the next reload short
}

void WeaponSequentialReloadSystem::MakeReload() {
  if (!reloadCoroutine || reloadCoroutine->IsProcessing()) return;
  breakLoopReloadValue = false;
  reloadCoroutine->Start([this] { return ReloadProcessing(); });
}

void WeaponSequentialReloadSystem::BreakReload() {
  // Only noted while a reload runs, and only read between bullets: the bullet being loaded still
  // goes in, then the closing stage follows.
  if (reloadCoroutine && reloadCoroutine->IsProcessing()) breakLoopReloadValue = true;
}

engine::Routine WeaponSequentialReloadSystem::ReloadProcessing() {
  OnStartReloadCallback.Invoke();
  if (ammoCount <= 0) OnReloadCallback.Invoke();
  else OnReloadClipCallback.Invoke();
  if (startTime > 0) co_await engine::WaitForSeconds{startTime};

  // Worked out after the start delay, so bullets used or gained during it are counted: 27 of 30
  // gives three rounds of the loop. A break asked for during that delay loads none.
  int needed = maxAmmoCount - ammoCount;
  while (needed > 0 && (clipCount > 0 || HasUnlimitedClip()) && !breakLoopReloadValue) {
    OnBeforeLoopReloadTimerCallback.Invoke();
    if (loopTime > 0) co_await engine::WaitForSeconds{loopTime};
    // The magazine first: a bullet it cannot take stays in the reserve.
    if (!AddAmmo(1)) break;
    RemoveClip(1);
    --needed;
    OnLoopReloadCallback.Invoke();
    if (loopTime <= 0) co_await engine::NextFrame{};  // a zero loop time still yields
  }

  // Reached however the loop ended, full, out of reserve or broken off, so the end event comes and
  // isReloading is cleared.
  OnBeforeEndReloadTimerCallback.Invoke();
  if (endTime > 0) co_await engine::WaitForSeconds{endTime};
  OnEndReloadCallback.Invoke();
  breakLoopReloadValue = false;
}

}  // namespace VarnelFPSRuntime::WeaponModules
