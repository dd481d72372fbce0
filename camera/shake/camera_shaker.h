#pragma once
// The shaker sums the displacements of every running shake each frame and owns the
// local pose of the pivot it sits on (nothing else may write that pose). The builder
// plays a configured list of shakes, once or looping.
#include <memory>
#include <vector>

#include "camera/shake/camera_shake.h"
#include "core/coroutines/coroutine_object.h"
#include "core/pattern/singleton.h"
#include "engine/scene/component.h"
#include "engine/scene/routine.h"
#include "engine/scene/transform.h"

namespace VarnelFPSRuntime::SystemModules::ControllerModules {

class CameraShaker : public CoreModules::Pattern::Singleton<CameraShaker> {
 public:
  std::vector<std::shared_ptr<ICameraShake>> activeShakes;
  float strengthMultiplier = 1.f;

  // Initialises the shake with this pivot's world pose and starts running it. The
  // caller may keep the pointer (a manual Perlin shake is finished through it).
  void RegisterShake(std::shared_ptr<ICameraShake> shake);
  // The same on the one shaker of the game (found, or made when there is none).
  static void Shake(std::shared_ptr<ICameraShake> shake);
  void Clear() { activeShakes.clear(); }

  void LateUpdate() override;
};

// Sums `shakes` for one frame from the last entry to the first, dropping finished
// ones, and returns the total. Shared by the shaker and the builder.
Displacement StepShakes(std::vector<std::shared_ptr<ICameraShake>>& shakes, float deltaTime, engine::Vec3 position,
                        engine::Quat rotation);

}  // namespace VarnelFPSRuntime::SystemModules::ControllerModules

namespace VarnelFPSRuntime::SystemModules {

class CameraShakeBuilder : public engine::Component {
 public:
  enum class FetchType : int32_t { Sequental = 0, Random = 1 };
  struct Build {
    enum class Algorithm : int32_t { Bounce = 0, Kick = 1, PerlinNoise = 2 };
    Algorithm algorithm = Algorithm::Bounce;
    float delay = 0.f;  // seconds after this build's shake before the next one; 0: one frame
    BounceShake::Settings bounceSettings;
    KickShake::Settings kickSettings;
    bool attenuateStrength = false;
    PerlinShake::Settings perlinSettings;

    Algorithm GetAlgorithm() const { return algorithm; }
    void SetAlgorithm(Algorithm a) { algorithm = a; }
    float GetDelay() const { return delay; }
    void SetDelay(float d) { delay = d; }
  };

  std::vector<std::shared_ptr<ICameraShake>> activeShakes;
  // The pivot the builder drives; its own object when unset.
  engine::Ref<engine::Transform> camera;
  bool playOnAwake = true;
  bool loop = true;
  FetchType fetchType = FetchType::Sequental;
  float strengthMultiplier = 1.f;
  std::vector<Build> builds;

  void Awake() override;
  void Start() override;
  void LateUpdate() override;

  // (Re)starts playing the builds.
  void Execute();
  void AddShakeWithoutDelay(int index);
  bool IsPlaying() const { return coroutineObject && coroutineObject->IsProcessing(); }

 private:
  engine::Transform* Target() const;
  std::shared_ptr<ICameraShake> MakeShake(const Build& b) const;
  engine::Routine LoopShakes();
  engine::Routine ForeachShakes();
  engine::Routine ExecuteShake(int index);

  std::unique_ptr<CoreModules::Coroutines::CoroutineObject<>> coroutineObject;
  engine::Vec3 restPosition{0, 0, 0};
  engine::Quat restRotation = engine::QuatIdentity();
  int previousIndex_ = -1;
};

}  // namespace VarnelFPSRuntime::SystemModules
