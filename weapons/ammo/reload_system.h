#pragma once
// A firearm's two stores of bullets: the magazine (AmmoSystem) the shooting system
// takes from, and the reserve (WeaponReloadSystem) a reload refills it from, with the
// two ways of timing a reload: one timed action, or one bullet at a time.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/coroutines/coroutine_object.h"
#include "engine/base/callback.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/routine.h"
#include "player/common/input_links.h"

namespace VarnelFPSRuntime::SystemModules::ControllerSystems {
class PlayerController;
}
namespace VarnelFPSRuntime::SystemModules::CameraSystems {
class PlayerCamera;
}

namespace VarnelFPSRuntime::WeaponModules {

// Process-wide switches every weapon reads; set once at start.
struct WeaponUtilities {
  static inline float DamageMultiplier = 1.f;
  static inline bool UnlimitedAmmo = false;
  static inline bool UnlimitedClip = false;
};

class IAmmoSystem {
 public:
  virtual ~IAmmoSystem() = default;
  virtual bool AddAmmo(int count) = 0;
  virtual bool RemoveAmmo(int count) = 0;
};
class IAmmunition {
 public:
  virtual ~IAmmunition() = default;
  virtual int GetAmmoCount() const = 0;
};
class IReloadSystem {
 public:
  virtual ~IReloadSystem() = default;
  virtual bool IsReloading() const = 0;
  virtual bool AddClip(int count) = 0;
  virtual bool RemoveClip(int count) = 0;
};
class IClipCount {
 public:
  virtual ~IClipCount() = default;
  virtual int GetClipCount() const = 0;
};

// ------------------------------------------------------------------ AmmoSystem
class AmmoSystem : public engine::Component, public IAmmoSystem, public IAmmunition {
 public:
  int ammoCount = 0;
  int maxAmmoCount = 0;
  bool unlimitedAmmo = false;

  // Adds all or nothing: false (and nothing added) when it would overflow the
  // magazine or the count is negative.
  bool AddAmmo(int count) override;
  // Removes all or nothing; always true with unlimited ammunition.
  bool RemoveAmmo(int count) override;
  int GetAmmoCount() const override { return ammoCount; }
  // Negative ignored; capped at the magazine size.
  virtual void SetAmmoCount(int count);
  int GetMaxAmmoCount() const { return maxAmmoCount; }
  void SetMaxAmmoCount(int count);
  bool UnlimitedAmmo() const { return unlimitedAmmo; }
  void UnlimitedAmmo(bool value) { unlimitedAmmo = value; }
};

// ------------------------------------------------------------------ WeaponReloadSystem
class WeaponReloadSystem : public AmmoSystem, public IReloadSystem, public IClipCount {
 public:
  using PlayerController = SystemModules::ControllerSystems::PlayerController;

  int clipCount = 256;
  int maxClipCount = 512;
  bool unlimitedClip = false;
  bool smartReloading = true;
  bool autoReloading = false;
  float autoReloadingDelay = 0.5f;
  engine::Ref<PlayerController> controller;

  WeaponReloadSystem();
  ~WeaponReloadSystem() override;

  bool IsReloading() const override { return isReloading; }
  void IsReloading(bool value) { isReloading = value; }
  bool AddClip(int count) override;
  bool RemoveClip(int count) override;
  int GetClipCount() const override { return clipCount; }
  void SetClipCount(int count);
  int GetMaxClipCount() const { return maxClipCount; }
  void SetMaxClipCount(int count);
  bool UnlimitedClip() const { return unlimitedClip; }
  void UnlimitedClip(bool v) { unlimitedClip = v; }
  bool SmartReloading() const { return smartReloading; }
  void SmartReloading(bool v) { smartReloading = v; }
  bool AutoReloading() const { return autoReloading; }
  void AutoReloading(bool v) { autoReloading = v; }
  // Own switch or the process-wide one.
  bool HasUnlimitedClip() const;

  // Starts the variant's reload routine unless one is running.
  virtual void MakeReload() = 0;
  bool CanZooming() const { return !isReloading; }
  bool CheckSmartReloading() const { return !(smartReloading && ammoCount >= maxAmmoCount); }
  // The reload input (performed): ignored while reloading, with an empty reserve, or
  // with a full magazine under smart reloading.
  void ReloadAction(const SystemModules::InputLinks::Context& context);
  // True when a reload could start now (what the reload input checks).
  bool CanStartReload() const;

  // Events; handlers get no arguments.
  engine::CallbackList<> OnStartReloadCallback;
  engine::CallbackList<> OnEndReloadCallback;
  engine::CallbackList<> OnReloadClipCallback;
  engine::CallbackList<> OnReloadCallback;

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void LateUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  virtual void RegisterInputActions();
  virtual void RemoveInputActions();
  // The reload routine's handle, owned by the variant.
  virtual CoreModules::Coroutines::CoroutineObject<>* ReloadCoroutine() = 0;
  // Automatic reload (after all per-frame updates) at game time `now`.
  void CheckAutoReload(double now);

  bool isReloading = false;
  double autoReloadingDelayTime = 0;
  SystemModules::InputLinks::ActionSubscriptions subscriptions_;

 private:
  // The camera this system's zoom condition sits on, and its token there (0: none).
  void AttachZoomCondition();
  void DetachZoomCondition();
  engine::Ref<SystemModules::CameraSystems::PlayerCamera> zoomCamera_;
  engine::CallbackToken zoomConditionToken_ = 0;
};

// ------------------------------------------------------------------ standard
class WeaponStandardReloadSystem : public WeaponReloadSystem {
 public:
  enum class ReloadType : int32_t { Default = 0, Realistic = 1 };

  ReloadType reloadType = ReloadType::Default;
  float reloadClipTime = 3.f;
  float reloadTime = 4.f;

  void Awake() override;
  void MakeReload() override;

  ReloadType GetReloadType() const { return reloadType; }
  void SetReloadType(ReloadType t) { reloadType = t; }
  float GetBaseReloadTime() const { return reloadClipTime; }
  void SetBaseReloadTime(float t) { reloadClipTime = t; }
  float GetFullReloadTime() const { return reloadTime; }
  void SetFullReloadTime(float t) { reloadTime = t; }

  // The refill rules, applied when the timer ends. Neither loses a bullet from the
  // reserve when the magazine cannot take it all.
  void DefaultCalculate();
  void RealisticCalculate();

 protected:
  CoreModules::Coroutines::CoroutineObject<>* ReloadCoroutine() override { return reloadCoroutine.get(); }
  virtual engine::Routine ReloadProcessing();
  std::unique_ptr<CoreModules::Coroutines::CoroutineObject<>> reloadCoroutine;
};

// ------------------------------------------------------------------ sequential
class WeaponSequentialReloadSystem : public WeaponReloadSystem {
 public:
  float startTime = 1.f;
  float loopTime = 1.25f;
  float endTime = 1.f;
  bool breakLoopReload = false;  // stored with the break inputs; not consulted
  std::vector<std::string> breakLoopReloadInputs;

  engine::CallbackList<> OnLoopReloadCallback;
  engine::CallbackList<> OnBeforeLoopReloadTimerCallback;
  engine::CallbackList<> OnBeforeEndReloadTimerCallback;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void MakeReload() override;

  float GetStartTime() const { return startTime; }
  void SetStartTime(float t) { startTime = t; }
  float GetLoopTime() const { return loopTime; }
  void SetLoopTime(float t) { loopTime = t; }
  float GetEndTime() const { return endTime; }
  void SetEndTime(float t) { endTime = t; }
  // Requests a break of the loading loop; dropped unless a reload runs.
  void BreakReload();
  bool IsBreakRequested() const { return breakLoopReloadValue; }

 protected:
  CoreModules::Coroutines::CoroutineObject<>* ReloadCoroutine() override { return reloadCoroutine.get(); }
  virtual engine::Routine ReloadProcessing();

  bool breakLoopReloadValue = false;
  std::vector<engine::input::InputAction*> inputActions;
  std::unique_ptr<CoreModules::Coroutines::CoroutineObject<>> reloadCoroutine;
  SystemModules::InputLinks::ActionSubscriptions breakSubscriptions_;
};

}  // namespace VarnelFPSRuntime::WeaponModules
