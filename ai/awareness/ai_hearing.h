#pragma once
// An enemy's ears. While switched on it listens to the noise board and to its own
// health: a noise that carries to its ears, or a hit while its vision shows nobody to
// blame, is an alert. Every alert is announced (OnAlertCallback, which the awareness
// conditions listen to); an enemy that is only standing about or walking its round
// (its active behaviour is one of `alertableBehaviours`) is also sent to look:
// `searchBehaviour` is given the point and switched to.
//
// A dead, sleeping or switched-off enemy hears nothing; its own noises (its own
// death) are not news to it.
#include <optional>
#include <string>
#include <vector>

#include "ai/awareness/ai_noise.h"
#include "engine/base/callback.h"
#include "engine/base/types.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace VarnelFPSRuntime::SystemModules::HealthModules {
class ObjectHealth;
}
namespace VarnelFPSRuntime::AIModules {
class AIController;
namespace Vision {
class FieldOfView;
}
}  // namespace VarnelFPSRuntime::AIModules

namespace VarnelFPSRuntime::AIModules::Awareness {

enum class AlertReason : int32_t { HeardShot = 0, HeardDeath = 1, Hit = 2 };

class AIHearing : public engine::Component, public INoiseListener {
 public:
  // ---- tunables ----
  float sensitivity = 1;   // scales how far every noise carries to this enemy
  float earHeight = 1.6f;  // above the object's position
  // Sent to look at the point of an alert; empty only announces.
  std::string searchBehaviour = "Search";
  // The states an alert pulls the enemy out of. A fight is not among them: a shot
  // heard while shooting changes nothing.
  std::vector<std::string> alertableBehaviours{"Idle", "Patrol", "Search"};
  bool alertOnUnseenHit = true;
  // How long a shot is remembered as where a hit came from, seconds of game time.
  float hitMemory = 2.f;

  // Unset: found on the object when it wakes.
  engine::Ref<AIController> controller;
  engine::Ref<SystemModules::HealthModules::ObjectHealth> health;
  engine::Ref<Vision::FieldOfView> vision;

  // Each alert: the point to look at and why.
  engine::CallbackList<engine::Vec3, AlertReason> OnAlertCallback;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  void OnNoise(const Noise& noise) override;
  // A hit whose origin is known (a shooter's position): an alert, unless the enemy
  // can see someone to blame.
  void ReportHit(engine::Vec3 from);

  engine::Vec3 GetEarPosition() const;
  // Whether the noise reaches these ears (distance only, not whether they listen).
  bool InRange(const Noise& noise) const;
  // Alive, awake, switched on and in the level.
  bool CanListen() const;
  // The last alert's point, until a search takes it (TakeAlertPoint).
  bool HasPendingAlert() const { return pending_.has_value(); }
  std::optional<engine::Vec3> TakeAlertPoint();
  std::optional<engine::Vec3> GetLastAlertPoint() const { return last_; }

 private:
  void OnTakeDamage(float amount);
  void Alert(engine::Vec3 point, AlertReason reason);
  bool SeesSomeone() const;
  void Unsubscribe();

  engine::CallbackToken noiseToken_ = 0, damageToken_ = 0;
  engine::Ref<SystemModules::HealthModules::ObjectHealth> damageSource_;
  // The last shot noise heard of (carried here or not), to blame a hit on.
  std::optional<engine::Vec3> lastShot_;
  double lastShotTime_ = 0;
  // A hit that came before the shot it belongs to was posted: the frame it came in.
  int unexplainedHitFrame_ = -1;
  std::optional<engine::Vec3> pending_, last_;
};

}  // namespace VarnelFPSRuntime::AIModules::Awareness
