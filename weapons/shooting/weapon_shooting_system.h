#pragma once
// The trigger of every first-person firearm: fire modes (single, burst, automatic)
// paced by rounds per minute, one bullet from the magazine per shot, the per-shot
// recoil pattern (camera kick, spread, shake), fire / dry-fire sounds and events, and
// the game's auto-shoot rule. How a shot travels is the subclass's MakeShoot.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/coroutines/coroutine_object.h"
#include "engine/audio/audio_clip.h"
#include "engine/base/callback.h"
#include "engine/base/types.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/routine.h"
#include "player/common/input_links.h"

namespace engine {
class AudioSource;
class Transform;
}  // namespace engine
namespace VarnelFPSRuntime::SystemModules::ControllerSystems {
class PlayerController;
}
namespace VarnelFPSRuntime::SystemModules::CameraSystems {
class PlayerCamera;
}

namespace VarnelFPSRuntime::WeaponModules {

class AmmoSystem;
class IReloadSystem;

enum class FireMode : int32_t { Mute = 0, Single = 1, Queue = 2, Free = 4, All = -1 };
inline bool HasMode(FireMode set, FireMode m) { return (static_cast<int32_t>(set) & static_cast<int32_t>(m)) != 0; }
// "Free", "5", "Single, Free"; nullopt when a name is unknown.
std::optional<FireMode> ParseFireMode(const std::string& text);

// The game's auto-shoot switch, read through this so the framework needs no game type.
class IAutoShootSwitch {
 public:
  virtual ~IAutoShootSwitch() = default;
  virtual bool IsAutoShootOn() const = 0;
};
// Who turns the camera shake of a shot into a real shake (the camera module's shaker).
// Settings are opaque here; a pattern without them registers nothing.
struct ShotShakeSettings {
  float positionStrength = 0.05f, rotationStrength = 0.1f, frequency = 25.f;
  int32_t numBounces = 5;
};
class IShotShaker {
 public:
  virtual ~IShotShaker() = default;
  virtual void RegisterBounceShake(const ShotShakeSettings& settings) = 0;
};

struct BulletSpread {
  engine::Vec2 xAxis{0, 0};  // min, max degrees added to the fire point's pitch
  engine::Vec2 yAxis{0, 0};  // min, max degrees added to its yaw
  static const BulletSpread zero;
};

enum class Iteration : int32_t { Pass = 0, Loop = 1, Random = 2 };

struct RecoilPattern {
  Iteration recoilIteration = Iteration::Loop;
  float recoilDuration = 0.07f;
  std::vector<engine::Vec2> recoil;
  Iteration spreadIteration = Iteration::Pass;
  std::vector<BulletSpread> spread;
  std::optional<ShotShakeSettings> shakeSettings;

  // Advance, then return the element at the new index (zero for an empty list).
  engine::Vec2 FetchRecoil(int& index) const;
  BulletSpread FetchSpread(int& index) const;
};

// Keyed by the controller's whole state value (its flag bits: Idle 1, Walking 2, ...,
// Zooming 256), looked up by exact equality.
struct RecoilMapping {
  std::map<int32_t, RecoilPattern> patterns;
  const RecoilPattern* Find(int32_t s) const {
    auto it = patterns.find(s);
    return it == patterns.end() ? nullptr : &it->second;
  }
};

struct FireSounds {
  enum class FetchType : int32_t { Sequential = 0, Random = 1 };
  FetchType fetchType = FetchType::Sequential;
  std::vector<engine::AudioClipPtr> clips;
  int clipIndex = -1;
  // The next clip; null when there are none.
  engine::AudioClipPtr Fetch();
};

class WeaponShootingSystem : public engine::Component {
 public:
  using PlayerController = SystemModules::ControllerSystems::PlayerController;
  static constexpr float ELAPSED_RECOIL_RATIO = 1.5f;
  static constexpr float kAutoShootRange = 100.f;
  static constexpr int kEnemyLayer = 10;

  FireMode fireMode = static_cast<FireMode>(5);
  std::string startFireMode = "Free";
  engine::Ref<engine::Transform> firePoint;
  float singleRPM = 700, freeRPM = 700, queueRPM = 700;
  int queueCount = 3;
  std::shared_ptr<const RecoilMapping> recoilMapping;
  FireSounds fireSounds, dryFireSounds;
  engine::Ref<AmmoSystem> ammoSystem;
  engine::Ref<PlayerController> controller;
  engine::Ref<engine::AudioSource> audioSource;
  engine::Ref<IReloadSystem> reloadSystem;
  bool IsUserFired = false;
  engine::CallbackList<> OnFireCallback;
  engine::CallbackList<> OnDryFireCallback;

  WeaponShootingSystem();
  ~WeaponShootingSystem() override;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  void ActiveFireMode(FireMode mode);
  void MoveNextFireMode();
  bool IsShooting() const { return isShooting; }
  FireMode GetActiveFireMode() const { return activeFireMode; }
  static std::vector<std::string> GetFireModes() { return {"Mute", "Single", "Queue", "Free"}; }
  // 60 / rpm seconds; 0 for a rate that is not positive and finite (the mode is skipped).
  static float ConvertRPMToDelay(float rpm);

  // Input handlers (public so scenes and tests can relay input).
  void AttackAction(const SystemModules::InputLinks::Context& context);
  void SwitchFireModeAction(const SystemModules::InputLinks::Context& context);
  // Pull or release the trigger by hand.
  void SetTrigger(bool pulled);

  // The game's collaborators, one of each for every gun. Held weakly: a registrant
  // that is destroyed is no longer asked, so it must be a scene object or component
  // (anything else is refused). Null clears.
  static void SetAutoShootSwitch(IAutoShootSwitch* s);
  static void SetShotShaker(IShotShaker* s);
  // The auto-shoot rule given what the screen centre rests on (-1: nothing).
  void ApplyAutoShoot(int hitLayer);

  int GetRecoilIndex() const { return recoilIndex; }
  int GetSpreadIndex() const { return spreadIndex; }
  engine::Vec2 GetElapsedRecoil() const { return elapsedRecoilVector; }
  bool IsAttackKeyPerformed() const { return isAttackKeyPerformed; }

 protected:
  virtual void MakeShoot() = 0;
  virtual engine::Routine SingleFireModeProcessing();
  virtual engine::Routine QueueFireModeProcessing();
  virtual engine::Routine FreeFireModeProcessing();
  virtual void OnBeforeShooting();
  virtual void OnAfterShooting();
  virtual void CalculateRecoil();
  virtual void ExecuteRecoil(const RecoilPattern& pattern);
  virtual void GenerateSpread(engine::Vec2 xAxis, engine::Vec2 yAxis);
  virtual void ResetRecoilChanges();
  virtual void PlayFireSound();
  virtual void PlayDryFireSound();
  virtual void RegisterInputActions();
  virtual void RemoveInputActions();

  bool IsReloadingNow() const;
  void FireOneShot();
  void DryFire();
  engine::Routine IdlePass();
  // The player camera the kick turns: the controller's.
  SystemModules::CameraSystems::PlayerCamera* RecoilCamera() const;
  void AutoShootCheck();

  bool isAttackKeyPerformed = false;
  bool isShooting = false;
  bool lastShootingState = false;
  engine::Vec2 recoilVector{0, 0};
  engine::Vec2 elapsedRecoilVector{0, 0};
  float recoilTime = 0, recoilDuration = 0;
  bool recoilReturn = false;
  int recoilIndex = 0, spreadIndex = 0;
  FireMode activeFireMode = FireMode::Mute;
  std::unique_ptr<CoreModules::Coroutines::CoroutineObject<>> fireModeCoroutine;
  engine::Vec3 originalFirePointEulerAngles{0, 0, 0};
  SystemModules::InputLinks::ActionSubscriptions subscriptions_;
};

}  // namespace VarnelFPSRuntime::WeaponModules
