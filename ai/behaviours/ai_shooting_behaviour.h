#pragma once
// An enemy that shoots at what its vision picks: shots paced by rounds per minute in
// bursts with a pause between them, a magazine that is reloaded when it runs dry (also
// in the middle of a burst), and, once the target is lost, a search that walks to where
// it was last seen, looks around there and at a few points nearby, and hands over to
// `targetBehaviour` when nothing turns up.
//
// How a shot travels is the subclass's MakeShoot (a ray, or a pooled physics bullet).
// Every shot plays the fire sound on the audio source and the fire effect, and raises
// OnFireCallback and OnShotCallback so the game can add its flash, tracer and sound.
//
// Held targets are weak handles: a target destroyed (or killed) is dropped on the next
// frame and never touched. A controller that is asleep (dead) or switched off neither
// shoots, turns nor walks, whatever its routines were doing.
#include <memory>
#include <string>

#include "ai/controller/ai_behaviour.h"
#include "ai/vision/field_of_view.h"
#include "core/coroutines/coroutine_object.h"
#include "core/valuetypes/animator_state.h"
#include "engine/audio/audio_clip.h"
#include "engine/base/callback.h"
#include "engine/base/types.h"
#include "engine/scene/object.h"
#include "engine/scene/routine.h"

namespace engine {
class Animator;
class AudioSource;
class Collider;
class ParticleSystem;
class Transform;
}  // namespace engine

namespace VarnelFPSRuntime::AIModules {
class NavMeshAIController;
}

namespace VarnelFPSRuntime::AIModules::Behaviour {

class AIShootingBehaviour : public AIBehaviour {
 public:
  using AnimatorState = CoreModules::ValueTypes::AnimatorState;
  using TargetSelection = Vision::TargetSelection;

  // ---- tunables ----
  TargetSelection targetSelection = TargetSelection::First;
  // The eyes; the navigation controller on its object is the one held while shooting.
  // Unset: the vision on the controller's own object.
  engine::Ref<Vision::FieldOfView> fieldOfView;
  int rpm = 850;                       // rounds per minute; 0 or less holds fire
  int queue = 7;                       // shots per burst; 0 or less fires without pauses
  bool randomizeQueueDelay = false;
  float queueDelay = 1.25f;            // seconds between bursts
  engine::Vec2 queueDelayRange{0, 3.5f};  // min, max of a random pause
  engine::AudioClipPtr fireSound;
  engine::Ref<engine::ParticleSystem> fireEffect;
  int bulletCount = 31;                // magazine; 0 or less has nothing to fire
  float reloadTime = 2;                // seconds
  engine::AudioClipPtr reloadSound;
  AnimatorState fireState{"Fire"};
  AnimatorState reloadState{"Reload"};
  float delayTime = 5;                 // seconds without a target before searching
  int searchSteps = 2;                 // points searched around the last seen position
  float searchStepRadius = 5.5f;       // metres from one search point to the next
  // At every search point the enemy stands and looks left and right this far...
  float lookAroundAngle = 60;          // degrees each way
  float lookAroundTime = 2;            // seconds per point
  // ...and a point it cannot get to within this time is given up.
  float searchStepTimeout = 10;        // seconds
  engine::Ref<engine::AudioSource> audioSource;  // unset: the one on the controller's object
  std::string targetBehaviour;         // where a fruitless search hands over; empty stays

  // ---- state ----
  engine::Ref<engine::Animator> animator;
  int currentBulletCount = 0;
  engine::Vec3 lastTargetPosition{0, 0, 0};
  Vision::VisionTarget target, previousTarget;
  engine::Ref<engine::Collider> targetCollider;
  std::unique_ptr<CoreModules::Coroutines::CoroutineObject<>> shootingProcessing, searchProcessing;

  // ---- events, for the game's effects ----
  engine::CallbackList<> OnFireCallback;    // after every shot
  engine::CallbackList<> OnReloadCallback;  // as a reload starts
  // Every shot: from the muzzle to where it went (what it hit, or where it was aimed).
  engine::CallbackList<engine::Vec3, engine::Vec3> OnShotCallback;

  AIShootingBehaviour();
  ~AIShootingBehaviour() override;

  void Update() override;

  engine::Transform* GetTarget() const { return target.get(); }
  engine::Collider* GetTargetCollider() const { return targetCollider.get(); }
  // 60 / rpm seconds; 0 for a rate that is not positive.
  static float ConvertRPMToDelay(int rpm);
  bool IsReloading() const { return reloading_; }
  bool IsSearching() const { return searchProcessing && searchProcessing->IsProcessing(); }
  bool HasLastTargetPosition() const { return hasLastTargetPosition_; }

 protected:
  virtual void MakeShoot() = 0;

  void OnInitialize() override;
  void OnEnable() override;
  void OnDisable() override;

  // Where shots go: the centre of the target collider's bounds, else the target's
  // position. False without a target.
  bool TryGetAimPoint(engine::Vec3& point) const;
  // The controller's body.
  engine::Transform* Body() const;
  // True while shooting may go on: the controller is awake and enabled and this is
  // its active behaviour.
  bool CanAct() const;

 private:
  engine::Routine ShootingRoutine();
  engine::Routine SearchRoutine();
  engine::Routine LookAround();
  void Fire();
  void StartReload();
  void StartShooting();
  float BurstPause() const;
  bool SeesTarget();
  NavMeshAIController* Mover() const;
  void Move(bool value) const;
  void CrossFade(const AnimatorState& state) const;
  void PlayClip(const engine::AudioClipPtr& clip) const;

  bool reloading_ = false;
  bool hasLastTargetPosition_ = false;
};

}  // namespace VarnelFPSRuntime::AIModules::Behaviour
