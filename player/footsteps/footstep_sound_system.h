#pragma once
// Step, jump and landing sounds that match the surface under a character. A short
// downward line test finds the surface: on a height-field terrain the texture layer
// under the hit point decides, elsewhere the hit object's tag and then its collider's
// physic material. A shared FootstepSoundMapping turns that into a storage of clips.
// Steps come from animation events, from speed-dependent intervals, or per foot.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/callback.h"
#include "engine/base/types.h"
#include "engine/physics/physics_types.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class AudioClip;
class AudioSource;
class Transform;
}  // namespace engine

namespace VarnelFPSRuntime::SystemModules {

// Clips for one kind of surface. The indices remember the last clip of each kind, so
// a storage shared by many characters walks on from where the last one left it.
class FootstepSoundStorage {
 public:
  using Clips = std::vector<engine::AudioClip*>;

  FootstepSoundStorage() = default;
  FootstepSoundStorage(Clips step, Clips jump, Clips land)
      : stepClips_(std::move(step)), jumpClips_(std::move(jump)), landClips_(std::move(land)) {}
  // One synthesised (or shipped) sound for steps, jumps and landings alike; an empty
  // storage when the sound is unknown.
  static FootstepSoundStorage FromSound(std::string_view soundName);

  const Clips& GetStepClips() const { return stepClips_; }
  const Clips& GetJumpClips() const { return jumpClips_; }
  const Clips& GetLandClips() const { return landClips_; }
  void SetStepClips(Clips c) { stepClips_ = std::move(c); }
  void SetJumpClips(Clips c) { jumpClips_ = std::move(c); }
  void SetLandClips(Clips c) { landClips_ = std::move(c); }
  int GetStepClipsLength() const { return static_cast<int>(stepClips_.size()); }
  int GetJumpClipsLength() const { return static_cast<int>(jumpClips_.size()); }
  int GetLandClipsLength() const { return static_cast<int>(landClips_.size()); }

  // The clip after the last one, wrapping; the first call gives the second clip.
  // Null with no clips.
  engine::AudioClip* GetNextStepClip() { return Next(stepClips_, stepIndex); }
  engine::AudioClip* GetNextJumpClip() { return Next(jumpClips_, jumpIndex); }
  engine::AudioClip* GetNextLandClip() { return Next(landClips_, landIndex); }
  // A random clip other than the last one (the only one when there is one). Null with
  // no clips.
  engine::AudioClip* GetRandomStepClip() { return Random(stepClips_, stepIndex); }
  engine::AudioClip* GetRandomJumpClip() { return Random(jumpClips_, jumpIndex); }
  engine::AudioClip* GetRandomLandClip() { return Random(landClips_, landIndex); }

  int32_t stepIndex = 0;
  int32_t jumpIndex = 0;
  int32_t landIndex = 0;

 private:
  static engine::AudioClip* Next(const Clips& clips, int32_t& index);
  static engine::AudioClip* Random(const Clips& clips, int32_t& index);
  Clips stepClips_, jumpClips_, landClips_;
};

// Surface to sounds, shared by every character of a scene. Physic materials are plain
// values in this engine, so a material key matches a collider whose material has the
// same friction, bounce and combine modes.
class FootstepSoundMapping {
 public:
  using StoragePtr = std::shared_ptr<FootstepSoundStorage>;

  void SetTexture(int layer, StoragePtr s) { textures_[layer] = std::move(s); }
  void SetTag(std::string tag, StoragePtr s) { tags_[std::move(tag)] = std::move(s); }
  void SetMaterial(const engine::PhysicMaterial& m, StoragePtr s);

  bool ContainsTexture(int layer) const { return GetTexture(layer) != nullptr; }
  bool ContainsTag(std::string_view tag) const { return GetTag(tag) != nullptr; }
  bool ContainsMaterial(const engine::PhysicMaterial& m) const { return GetMaterial(m) != nullptr; }
  FootstepSoundStorage* GetTexture(int layer) const;
  FootstepSoundStorage* GetTag(std::string_view tag) const;
  FootstepSoundStorage* GetMaterial(const engine::PhysicMaterial& m) const;

  // The game's four surfaces: objects tagged "Concrete", "Metal", "Wood" and "Grass",
  // and terrain layers 0..3 in that order, with the synthesised footstep sounds.
  static std::shared_ptr<FootstepSoundMapping> MakeDefault();

 private:
  std::map<int, StoragePtr> textures_;
  std::map<std::string, StoragePtr, std::less<>> tags_;
  std::vector<std::pair<engine::PhysicMaterial, StoragePtr>> materials_;
};

// What the footsteps need from whatever moves the character. Found on its own among
// the object's ancestors for both player controller families; a custom mover can be
// bound with FootstepSoundSystem::SetController.
struct FootstepController {
  std::function<engine::Vec3()> velocity;  // required
  std::function<bool()> grounded;          // null: always on the ground
  std::function<int32_t()> state;          // controller state bits; null: no state
  engine::CallbackList<>* jumpCallback = nullptr;
  engine::CallbackList<>* groundedCallback = nullptr;
  // When set, the link (and its callback lists) is dropped once this object dies.
  engine::Ref<engine::Object> owner;
};

class FootstepSoundSystem : public engine::Component {
 public:
  enum class ProcessingType : int32_t { AnimationEvent = 0, Interval = 1, Procedural = 2 };
  enum class FetchType : int32_t { Sequential = 0, Random = 1 };
  enum class SoundKind : int32_t { Step = 0, Jump = 1, Land = 2 };

  // A step rate for a window of squared horizontal speed (both ends included).
  // states: controller state bits the window applies to (-1: any state), so crouched
  // steps can be slower than walking ones at the same speed.
  struct Interval {
    float rate = 0;  // seconds between steps; 0 or less never matches
    engine::Vec2 velocity{0, 0};
    int32_t states = -1;
  };

  static constexpr float ANIMATION_WEIGHT_RATIO = 0.5f;

  // ---- settings ----
  ProcessingType processingType = ProcessingType::AnimationEvent;
  FetchType fetchType = FetchType::Random;
  std::shared_ptr<FootstepSoundMapping> mapping;
  std::vector<Interval> intervals;
  engine::Ref<engine::Transform> leftFoot, rightFoot;
  float range = 0.1f;
  float heightOffset = 0.1f;
  uint32_t cullingLayer = 1u;

  // Every sound played, with the clip (tests, AI hearing, the HUD's noise meter).
  engine::CallbackList<SoundKind, engine::AudioClip*> OnFootstepCallback;

  FootstepSoundSystem() = default;
  // Settings only (a prefab copy); the copy finds its own audio source and mover.
  FootstepSoundSystem(const FootstepSoundSystem& other);
  FootstepSoundSystem& operator=(const FootstepSoundSystem&) = delete;
  OUTPOST_CLONEABLE(FootstepSoundSystem)
  ~FootstepSoundSystem() override;

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnDestroy() override;

  // From a step event of a walking clip: played when the clip's blend weight is above
  // ANIMATION_WEIGHT_RATIO (AnimationEvent mode only).
  void PlayFootstepSound(float clipWeight);
  // Binds a mover (replacing the one found on start); jump and landing callbacks are
  // subscribed at once.
  void SetController(FootstepController controller);
  bool HasController() const;

  // The storage for the surface under `position`, or null.
  FootstepSoundStorage* TryGetSoundsRelativeSurface(engine::Vec3 position) const;
  engine::AudioClip* TryGetStepClip(FootstepSoundStorage* sounds) const;
  engine::AudioClip* TryGetJumpClip(FootstepSoundStorage* sounds) const;
  engine::AudioClip* TryGetLandClip(FootstepSoundStorage* sounds) const;

  engine::AudioSource* GetAudioSource() const;
  // Seconds between steps now (Interval mode); 0 when no window matched.
  float GetCurrentRate() const { return currentRate_; }

 private:
  void PlayAt(engine::Vec3 position, SoundKind kind);
  void OnJumpSoundCallback();
  void OnLandSoundCallback();
  void IntervalStep(float dt);
  void ProceduralStep();
  const Interval* FindInterval(float sqrSpeed, int32_t state) const;
  bool ControllerAlive() const;
  void Unsubscribe();
  void ResetRoutine();

  engine::Ref<engine::AudioSource> audio_;
  std::optional<FootstepController> controller_;
  bool ownerTracked_ = false;
  engine::CallbackToken jumpToken_ = 0, landToken_ = 0;
  bool routineSkipFrame_ = false;
  float waitLeft_ = 0;
  float currentRate_ = 0;
  bool leftDown_ = false, rightDown_ = false;
};

}  // namespace VarnelFPSRuntime::SystemModules
