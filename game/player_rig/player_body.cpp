#include "game/player_rig/player_body.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/base/mathx.h"
#include "engine/physics/character_controller.h"
#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "game/figures/soldier.h"

namespace outpost {

namespace {

// The player's own fatigues: olive, unlike any enemy's.
figures::SoldierLook PlayerLook() {
  figures::SoldierLook look;
  look.shirt = {0.36f, 0.40f, 0.27f};
  look.trousers = {0.30f, 0.33f, 0.23f};
  look.vest = {0.24f, 0.26f, 0.18f};
  look.helmet = {0.28f, 0.31f, 0.21f};
  return look;
}

// The joints whose shapes the eye may see: the legs and boots. The hips sit right under
// the eye and would fill the view looking down.
bool Drawn(const engine::Transform* t) {
  for (const engine::Transform* p = t; p; p = p->parent()) {
    const std::string& n = p->gameObject()->name();
    if (n.find("Leg") != std::string::npos || n.find("Foot") != std::string::npos) return true;
  }
  return false;
}

}  // namespace

void PlayerBodyPace::Update() {
  engine::Animator* a = animator.get();
  engine::CharacterController* c = body.get();
  if (!a || !c) return;
  const engine::Vec3 v = c->velocity();
  const float ground = std::sqrt(v.x * v.x + v.z * v.z);
  // Walk at the clips' walking pace, run above it; the blend eases so a stop is not a jolt.
  const float target = ground < 0.2f ? 0.f : ground < 3.f ? std::min(ground / 1.4f, 1.f) : std::min(1.f + (ground - 3.f) / 0.6f, 2.f);
  speed_ = engine::math::MoveTowards(speed_, target, 6.f * engine::Time::deltaTime());
  a->SetFloat("Speed", speed_);
}

engine::GameObject* BuildPlayerBody(engine::GameObject* root) {
  if (!root) return nullptr;
  engine::World& w = root->world();
  engine::GameObject* body = figures::BuildSoldier(w, kPlayerBodyName, PlayerLook(), root->transform());
  // Behind the eye, as a body stands behind its face: looking down shows the knees and
  // the boots ahead of the eye, not the inside of the chest.
  body->transform()->SetLocalPosition({0.f, 0.f, -0.22f});
  auto* anim = body->GetComponent<engine::Animator>();
  if (anim) {
    anim->applyRootMotion = false;  // the rig moves; the body only keeps pace
    anim->SetBool("Aiming", true);  // the gun held up, as the view shows it
  }
  // Each piece throws its shadow through its "Shadow" mesh; of the rest only the legs
  // and boots are drawn.
  for (auto* r : body->GetComponentsInChildren<engine::Renderer>(true)) {
    if (r->shadowsOnly() || Drawn(r->transform())) continue;
    if (r->castShadows()) r->SetShadowsOnly(true);  // a piece of one colour is its own caster
    else r->SetEnabled(false);
  }
  auto* pace = body->AddComponent<PlayerBodyPace>();
  pace->animator = anim;
  pace->body = root->GetComponent<engine::CharacterController>();
  return body;
}

}  // namespace outpost
