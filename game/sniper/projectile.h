#pragma once
// A rocket-like projectile on a rigid body: it flies straight, seeks the nearest target
// ahead of it, or bursts into a cluster of bomblets, and explodes on its first contact
// or when its lifetime runs out.
#include <string>
#include <vector>

#include "engine/base/types.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "game/sniper/hit_registry.h"

namespace engine {
class GameObject;
class Rigidbody;
}  // namespace engine

namespace outpost {

class Projectile : public engine::Component {
 public:
  enum class ProjectileType { Standard = 0, Seeker = 1, ClusterBomb = 2 };
  enum class DamageType { Direct = 0, Explosion = 1 };

  // Children a cluster bomb leaves: one more than its count (7 for the default 6; a
  // count of 0 or below still leaves one), and never more than kMostClusters.
  static constexpr int kMostClusters = 64;
  static int ClusterCount(int clusterBombNum);

  ProjectileType projectileType = ProjectileType::Standard;
  DamageType damageType = DamageType::Direct;
  float damage = 100;
  float speed = 10;           // m/s of a constant-speed flight (initialForce 0)
  float initialForce = 1000;  // forward push once at start; 0: constant speed
  float lifetime = 30;
  float seekRate = 1;
  std::string seekTag = "Enemy";
  std::string explosion;      // template left where it explodes; empty: none
  float targetListUpdateRate = 1;
  std::string clusterBomb;    // template of a cluster bomb's children; empty: none
  int clusterBombNum = 6;
  float spread = 0;           // degrees: a random turn at start, to fan a cluster out
  float lifeTimer = 0, targetListUpdateTimer = 0;
  std::vector<engine::Ref<engine::GameObject>> enemyList;  // weak: a target may go mid-flight
  HitMessage Hit1;

  void Start() override;
  void Update() override;
  void OnCollisionEnter(const engine::Collision& c) override;

  void UpdateEnemyList();
  // The live target most nearly ahead; null when there is none.
  engine::GameObject* ChooseTarget() const;
  void Explode(engine::Vec3 position);
  void Hit(const engine::Collision& c);
  void MultiplyDamage(float amount);        // non-finite refused
  void MultiplyInitialForce(float amount);  // non-finite refused

  bool exploded() const { return exploded_; }
  // Set on a cluster's children: they never burst into clusters of their own, so a
  // template that names itself cannot multiply without end.
  bool fromCluster = false;

 private:
  engine::Rigidbody* Body() const;
  void TurnTowards(engine::GameObject* target, float dt);
  bool exploded_ = false;
};

}  // namespace outpost
