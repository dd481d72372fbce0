/*
 * Flies a projectile from launch to explosion and delivers its damage. Start applies the random
 * spread before the push, so the force follows the turned heading. Update then ages it, moves it
 * when it has no push, and steers seekers; a contact or the end of the lifetime leads to Explode,
 * which acts once because of exploded_. Contact damage travels through the hit registry as
 * "ChangeHealth" and "OnHit" messages.
 */
#include "game/sniper/projectile.h"

#include <algorithm>
#include <cmath>

#include "engine/base/mathx.h"
#include "engine/base/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace outpost {

int Projectile::ClusterCount(int clusterBombNum) {
  // Clamping comes before the addition, so the largest int cannot overflow: 100 becomes 63 and
  // gives 64, while -3 becomes 0 and gives 1.
  return std::clamp(clusterBombNum, 0, kMostClusters - 1) + 1;
}

engine::Rigidbody* Projectile::Body() const { return GetComponent<engine::Rigidbody>(); }

void Projectile::Start() {
  if (std::isfinite(spread) && spread > 0) {
    const float s = std::min(spread, 180.f);
    const engine::Quat turn = engine::math::Euler(engine::random::Range(-s, s), engine::random::Range(-s, s), 0.f);
    transform()->SetRotation(transform()->rotation() * turn);
    // The body is given the same rotation as the transform, so the two agree on the heading before
    // the push.
    if (engine::Rigidbody* b = Body()) b->SetRotation(transform()->rotation());
  }
  UpdateEnemyList();
  targetListUpdateTimer = 0;
  if (engine::Rigidbody* b = Body(); b && std::isfinite(initialForce) && initialForce != 0)
    b->AddForce(transform()->forward() * initialForce, engine::ForceMode::Force);
}

void Projectile::UpdateEnemyList() {
  enemyList.clear();
  for (engine::GameObject* g : world().FindGameObjectsWithTag(seekTag)) enemyList.emplace_back(g);
}

engine::GameObject* Projectile::ChooseTarget() const {
  const engine::Vec3 at = transform()->position();
  const engine::Vec3 fwd = transform()->forward();
  engine::GameObject* best = nullptr;
  float bestDot = -1.f;  // only those strictly above -1 count: straight behind is no target
  for (const auto& r : enemyList) {
    engine::GameObject* g = r.get();
    if (!g || g->IsDestroyPending() || !g->activeInHierarchy() || g == gameObject()) continue;
    const engine::Vec3 to = g->transform()->position() - at;
    const float len = glm::length(to);
    // A target at the same spot has no direction, and dividing by its length would give a useless
    // score.
    if (!std::isfinite(len) || len < 1e-4f) continue;
    // The score is the cosine of the angle off the nose, and distance plays no part: a far target
    // 45 degrees off scores about 0.71 and beats a near one at 90 degrees, which scores 0.
    const float dot = glm::dot(to / len, fwd);
    if (dot > bestDot) {
      bestDot = dot;
      best = g;
    }
  }
  return best;
}

void Projectile::TurnTowards(engine::GameObject* target, float dt) {
  engine::Transform* t = transform();
  const engine::Vec3 to = target->transform()->position() - t->position();
  const engine::Quat look = engine::math::LookRotation(to);
  // The share of the turn made this frame: at seekRate 1 and a 0.02 s frame it is 0.02, so the
  // turn slows as the nose nears the target.
  const float f = dt * seekRate;
  if (!std::isfinite(f) || f <= 0) return;
  t->SetRotation(engine::math::Lerp(t->rotation(), look, f));
  if (engine::Rigidbody* b = Body()) {
    b->SetRotation(t->rotation());
    // A pushed rocket keeps its speed but goes where its nose points; turning the nose
    // alone would leave it on its first course.
    if (!b->isKinematic() && initialForce != 0) b->SetVelocity(t->forward() * glm::length(b->velocity()));
  }
}

void Projectile::Update() {
  if (exploded_) return;
  const float dt = engine::Time::deltaTime();
  lifeTimer += dt;
  // A lifetime that is not a number ends the flight at once rather than never.
  if (!(lifeTimer < lifetime)) {
    Explode(transform()->position());
    return;
  }
  // The velocity is rewritten every frame from the current heading, so a seeker's turn takes
  // effect on the next frame without TurnTowards touching the speed.
  if (initialForce == 0) {
    const engine::Vec3 v = transform()->forward() * (std::isfinite(speed) ? speed : 0.f);
    if (engine::Rigidbody* b = Body(); b && !b->isKinematic())
      b->SetVelocity(v);
    else
      transform()->SetPosition(transform()->position() + v * dt);
  }
  if (projectileType != ProjectileType::Seeker) return;
  targetListUpdateTimer += dt;
  // The negated test makes a NaN rate refresh the list every frame; a plain >= would never refresh
  // it.
  if (!(targetListUpdateTimer < targetListUpdateRate)) {
    UpdateEnemyList();
    targetListUpdateTimer = 0;
  }
  // With nothing to chase the seeker keeps its own heading.
  if (engine::GameObject* target = ChooseTarget()) TurnTowards(target, dt);
}

void Projectile::Explode(engine::Vec3 position) {
  // This guard and the flag set next keep a contact and an expiring lifetime from spawning the
  // blast or the cluster twice.
  if (exploded_) return;
  exploded_ = true;
  const engine::Quat none = engine::QuatIdentity();
  if (!explosion.empty() && engine::World::PrefabExists(explosion)) world().Instantiate(explosion, &position, &none);
  if (projectileType == ProjectileType::ClusterBomb && !fromCluster && !clusterBomb.empty() &&
      engine::World::PrefabExists(clusterBomb)) {
    const engine::Vec3 at = transform()->position();
    const engine::Quat rot = transform()->rotation();
    std::vector<engine::Collider*> made;
    const int n = ClusterCount(clusterBombNum);
    for (int i = 0; i < n; ++i) {
      engine::GameObject* child = world().Instantiate(clusterBomb, &at, &rot);
      if (!child) continue;
      for (Projectile* p : child->GetComponents<Projectile>()) p->fromCluster = true;
      // Born in one spot, the children must not blow each other up there.
      for (engine::Collider* c : child->GetComponentsInChildren<engine::Collider>()) {
        // Each new collider is paired with all earlier ones: seven children with one collider each
        // give 21 ignored pairs.
        for (engine::Collider* o : made) engine::Physics::IgnoreCollision(c, o);
        made.push_back(c);
      }
    }
  }
  // Nothing of it may strike again before it is gone at the end of the frame.
  for (engine::Collider* c : GetComponentsInChildren<engine::Collider>()) c->SetEnabled(false);
  engine::Destroy(gameObject());
}

void Projectile::Hit(const engine::Collision& c) {
  engine::GameObject* struck = c.collider ? c.collider->gameObject() : c.gameObject;
  Explode(c.contacts.empty() ? transform()->position() : c.contacts.front().point);
  if (!struck) return;
  // Direct damage goes out as a negative change, so 100 is sent as -100, and it climbs the parents
  // because the health may sit above the struck collider. The Explosion type sends no health
  // change from here.
  if (damageType == DamageType::Direct)
    HitRegistry::Game().SendUpwards(struck, kChangeHealthMessage,
                                    HitMessage{-damage, transform()->position(), engine::Vec3(0), gameObject()});
}

void Projectile::OnCollisionEnter(const engine::Collision& c) {
  // A second contact in the same step finds it spent.
  if (exploded_) return;
  Hit(c);
  engine::GameObject* struck = c.collider ? c.collider->gameObject() : c.gameObject;
  Hit1.value = damage;
  Hit1.point = transform()->position();
  Hit1.attacker = gameObject();
  // Goes to the struck object alone, for both damage types; Send accepts a null target and reaches
  // nothing.
  HitRegistry::Game().Send(struck, kOnHitMessage, Hit1);
}

void Projectile::MultiplyDamage(float amount) {
  // The product is checked as well, since two finite floats can overflow to infinity.
  if (std::isfinite(amount) && std::isfinite(damage * amount)) damage *= amount;
}

// The push is applied once, in Start, so a later call does not change it; a factor of 0 switches
// Update to constant-speed flight.
void Projectile::MultiplyInitialForce(float amount) {
  if (std::isfinite(amount) && std::isfinite(initialForce * amount)) initialForce *= amount;
}

}  // namespace outpost
