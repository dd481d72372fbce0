/*
 * Brings dropped loot down to the ground and makes it takeable. Drop detaches the loot, finds its
 * resting height with one downward ray and either places it there at once or leaves the fall to
 * Update, which moves it frame by frame until it rests. Arm is separate: it sets layers, switches
 * on the loot components and adds a trigger if needed. The resting height is worked out once, so
 * ground that moves during the fall is not followed.
 */
#include "game/level/loot_drop.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/base/bounds.h"
#include "engine/base/mathx.h"
#include "engine/physics/physics.h"
#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/layers.h"
#include "engine/scene/world.h"
#include "game/level/flow_helpers.h"
#include "player/interaction/loot_object.h"

namespace outpost {

namespace {

constexpr float kFallAcceleration = 9.81f;
// The ray starts at least this far above the carrier's feet: a crate placed at an
// enemy's feet sits partly below the surface it should land on.
constexpr float kProbeAboveFeet = 0.5f;
// Ground further below than this is not found, and the loot then stays where it is.
constexpr float kProbeDepth = 200.f;
// Big enough to look at from standing height, small enough not to catch the view from
// the next gun over.
constexpr float kLootTriggerRadius = 0.45f;

// What the loot shows and what it collides with, in world space; false if nothing.
bool LootBounds(engine::GameObject* loot, engine::Bounds& out) {
  bool any = false;
  // The first box replaces out instead of extending it, or whatever out held before would count as
  // part of the loot.
  auto add = [&](const engine::Bounds& b) {
    if (!any) out = b;
    else out.Encapsulate(b);
    any = true;
  };
  for (auto* r : loot->GetComponentsInChildren<engine::Renderer>()) add(r->bounds());
  // Triggers are skipped because they reach beyond the solid shape and would make the loot rest
  // too high.
  for (auto* c : loot->GetComponentsInChildren<engine::Collider>())
    if (!c->isTrigger()) add(c->bounds());
  return any;
}

bool IsGround(const engine::RaycastHit& hit, const engine::GameObject* loot, const engine::GameObject* carrier) {
  const engine::GameObject* g = hit.gameObject;
  if (!g) return false;
  // The ray starts inside the loot, so its own colliders can be among the hits.
  if (g->transform()->IsChildOf(loot->transform())) return false;
  if (carrier && g->transform()->IsChildOf(carrier->transform())) return false;
  const int layer = g->layer();
  if (layer == flow::kEnemyLayer || layer == engine::Layers::NameToLayer("Player")) return false;
  // Something that moves by itself is no place to rest on.
  if (hit.rigidbody && !hit.rigidbody->isKinematic()) return false;
  return true;
}

}  // namespace

LootDrop* LootDrop::Drop(engine::GameObject* loot, const engine::GameObject* carrier) {
  if (!loot) return nullptr;
  engine::Transform* t = loot->transform();
  t->SetParent(nullptr, true);
  // Has to come before the bounds are measured, since turning the loot changes how far its lowest
  // point lies below the pivot.
  t->SetRotation(engine::QuatIdentity());
  for (auto* rb : loot->GetComponentsInChildren<engine::Rigidbody>(true)) {
    rb->SetIsKinematic(true);
  }

  LootDrop* drop = loot->GetComponent<LootDrop>();
  if (!drop) drop = loot->AddComponent<LootDrop>();
  // Resets the state as well for loot that already has the component, so a second drop starts from
  // zero speed.
  drop->fallSpeed_ = 0;
  drop->resting_ = true;

  const engine::Vec3 pivot = t->position();
  engine::Bounds b;
  // With nothing to measure, a point at the pivot stands for the loot, and the pivot itself ends
  // up on the ground.
  if (!LootBounds(loot, b)) b = engine::Bounds(pivot, engine::Vec3(0.f));
  engine::Vec3 origin = b.center;
  // Example: feet at 2.0 and crate centre at 1.9 give a start at 2.5, above the floor at 2.0; from
  // 1.9 the ray would miss that floor.
  if (carrier) origin.y = std::max(origin.y, carrier->transform()->position().y + kProbeAboveFeet);

  // The loot was just moved and turned, so the colliders must catch up before the cast.
  engine::Physics::SyncTransforms();
  const auto hits = engine::Physics::RaycastAll(origin, {0, -1, 0}, kProbeDepth, engine::kDefaultRaycastLayers,
                                                engine::QueryTriggerInteraction::Ignore);
  // Takes the first accepted hit, so it relies on the hits being ordered nearest first.
  const auto ground = std::find_if(hits.begin(), hits.end(),
                                   [&](const engine::RaycastHit& h) { return IsGround(h, loot, carrier); });
  if (ground == hits.end()) {
    drop->restY_ = pivot.y;
    return drop;
  }
  // Adds the distance from the lowest point up to the pivot. With ground at 0, pivot at 1.5 and
  // lowest point at 1.2, the pivot rests at 0.3.
  drop->restY_ = ground->point.y + (pivot.y - b.min().y);
  // Loot at or below its resting height is lifted onto the ground at once; only loot above it
  // falls.
  if (pivot.y <= drop->restY_) {
    t->SetPosition({pivot.x, drop->restY_, pivot.z});
  } else {
    drop->resting_ = false;
  }
  return drop;
}

void LootDrop::Arm(engine::GameObject* loot) {
  if (!loot) return;
  const auto loots = loot->GetComponentsInChildren<VarnelFPSRuntime::SystemModules::LootObject>(true);
  // Without a loot component there is nothing to take, so layers and colliders stay as they are.
  if (loots.empty()) return;
  // Walks the whole hierarchy with a stack, as SetLayer is called for each object separately.
  std::vector<engine::Transform*> stack{loot->transform()};
  while (!stack.empty()) {
    engine::Transform* t = stack.back();
    stack.pop_back();
    t->gameObject()->SetLayer(0);
    for (engine::Transform* c : t->children()) stack.push_back(c);
  }
  for (auto* l : loots) {
    l->interactable = true;
    l->SetEnabled(true);
  }
  bool hasTrigger = false;
  // Looks at colliders on the loot object itself; a trigger on a child does not count.
  for (auto* c : loot->GetComponents<engine::Collider>()) hasTrigger |= c->isTrigger();
  if (!hasTrigger) {
    engine::Bounds b;
    const bool any = LootBounds(loot, b);
    auto* trigger = loot->AddComponent<engine::SphereCollider>(kLootTriggerRadius);
    // The collider's centre is in local space, so the world-space centre is converted first.
    if (any) trigger->SetCenter(loot->transform()->InverseTransformPoint(b.center));
    trigger->SetIsTrigger(true);
  }
}

void LootDrop::Update() {
  if (resting_) return;
  const float dt = engine::Time::deltaTime();
  // Written as a negated comparison so that NaN is rejected along with zero and negative steps.
  if (!(dt > 0.f) || !std::isfinite(dt)) return;  // paused
  // Speed is raised before the move: a first step of 0.02 s gives 0.196 m/s and a drop of about
  // 0.004 m.
  fallSpeed_ += kFallAcceleration * dt;
  engine::Vec3 p = transform()->position();
  p.y -= fallSpeed_ * dt;
  // Clamping to the resting height keeps a long frame from carrying the loot through the ground.
  if (p.y <= restY_) {
    p.y = restY_;
    resting_ = true;
  }
  transform()->SetPosition(p);
}

}  // namespace outpost
