#include "game/bot/bot_player.h"

#include <algorithm>
#include <cmath>

#include "engine/base/mathx.h"
#include "engine/nav/nav_mesh_system.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "game/bot/bot_sight.h"
#include "game/guns/enemy_gun_effects.h"
#include "game/level/flow_helpers.h"
#include "game/level/game_manager.h"
#include "game/level/gameplay_ui_manager.h"
#include "health/character/fp_health.h"
#include "health/health.h"

namespace outpost::bot {

namespace {

using VarnelFPSRuntime::SystemModules::HealthModules::IHealth;

// Where a soldier is shot at: its chest, the largest part that takes a hit.
constexpr float kChestHeight = 1.3f;
// Beyond this a soldier is too far to be made out, clear line or not.
constexpr float kSightRange = 60.f;
// How often the walk's path and the cover's safety are asked again, in game seconds.
constexpr float kRepath = 0.5f;
constexpr float kCoverCheck = 0.5f;
// Nearer than this a corner of the path counts as passed, the cover as reached.
constexpr float kArrived = 0.5f;

bool FightingEnemy(engine::GameObject* g) {
  if (!g || g->IsDestroyPending() || g->layer() != flow::kEnemyLayer) return false;
  auto* h = g->GetComponent<IHealth>();
  return h && h->IsAlive();
}

float Flat(engine::Vec3 a, engine::Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

engine::Vec3 FlatDir(engine::Vec3 from, engine::Vec3 to) {
  engine::Vec3 d = to - from;
  d.y = 0;
  const float len = glm::length(d);
  return len > 1e-4f ? d / len : engine::Vec3(0.f);
}

}  // namespace

void BotPlayer::OnDisable() { controls_.Release(); }

void BotPlayer::Hear() {
  for (Known& k : enemies_) {
    engine::GameObject* e = k.enemy.get();
    auto* gun = e ? e->GetComponentInChildren<EnemyGunEffects>(true) : nullptr;
    const int shots = gun ? gun->flashes() : 0;
    if (shots > k.shotsHeard) {
      k.shotsHeard = shots;
      if (auto* gm = GameManager::ins(); gm && gm->CurrentPlayer &&
          engine::math::Distance(gm->CurrentPlayer->transform()->position(), e->transform()->position()) < kHearing)
        k.known = true;
    }
  }
}

engine::GameObject* BotPlayer::PickTarget(engine::Vec3 eye) {
  engine::GameObject *seen = nullptr, *known = nullptr, *any = nullptr;
  float seenD = 1e9f, knownD = 1e9f, anyD = 1e9f;
  for (Known& k : enemies_) {
    engine::GameObject* e = k.enemy.get();
    if (k.ignoreFor > 0) continue;
    const engine::Vec3 chest = e->transform()->position() + engine::Vec3(0, kChestHeight, 0);
    const float d = engine::math::Distance(eye, chest);
    if (d < kSightRange && ClearLine(eye, chest)) {
      k.known = true;
      if (d < seenD) seenD = d, seen = e;
    }
    if (k.known && d < knownD) knownD = d, known = e;
    if (d < anyD) anyD = d, any = e;
  }
  // With no one seen or heard yet, the mission's briefing says where they are: the
  // nearest of them.
  targetKnown_ = seen || known;
  return seen ? seen : known ? known : any;
}

void BotPlayer::WalkTowards(const PlayerRigParts& rig, engine::Vec3 goal, float pace) {
  const engine::Vec3 feet = rig.root->transform()->position();
  auto* nav = world().GetSystem<engine::NavMeshSystem>();
  if (nav && nav->hasNavMesh() && (sincePath_ >= kRepath || Flat(goal, pathGoal_) > 1.5f)) {
    engine::NavMeshPath path;
    corners_.clear();
    if (nav->CalculatePath(feet, goal, path) && path.status != engine::NavMeshPathStatus::Invalid)
      corners_ = path.corners;
    pathGoal_ = goal;
    sincePath_ = 0;
  }
  while (!corners_.empty() && Flat(corners_.front(), feet) < kArrived) corners_.erase(corners_.begin());
  // No mesh or no path: straight at it, the walls will tell.
  engine::Vec3 dir = FlatDir(feet, corners_.empty() ? goal : corners_.front());
  if (sidestepFor_ > 0) dir = glm::normalize(dir + engine::Vec3(dir.z, 0, -dir.x) * 1.5f);
  controls_.Walk(rig, dir * pace);
}

void BotPlayer::Update() {
  auto* gm = GameManager::ins();
  engine::GameObject* me = gm ? gm->CurrentPlayer.get() : nullptr;
  const PlayerRigParts rig = FindPlayerRigParts(me);
  if (!gm || !gm->isControlable || !rig.root || !rig.health || !rig.health->IsAlive()) {
    controls_.Release();
    return;
  }
  // Time stands still (paused, briefing): nothing moves, nothing to decide.
  const float dt = engine::Time::deltaTime();
  if (!(dt > 0)) return;
  if (!gm->Autoshoot)
    if (auto* ui = GamePlay_UI_Manager::ins()) ui->ToggleAutoShoot(true);

  std::erase_if(enemies_, [](const Known& k) { return !FightingEnemy(k.enemy.get()); });
  for (engine::GameObject* g : world().FindGameObjectsWithTag("Enemy")) {
    if (!FightingEnemy(g)) continue;
    const bool listed = std::any_of(enemies_.begin(), enemies_.end(), [&](const Known& k) { return k.enemy.get() == g; });
    if (!listed) {
      auto* gun = g->GetComponentInChildren<EnemyGunEffects>(true);
      enemies_.push_back({engine::Ref<engine::GameObject>(g), gun ? gun->flashes() : 0, false});
    }
  }
  Hear();
  bool anyReachable = false;
  for (Known& k : enemies_) {
    k.ignoreFor = std::max(0.f, k.ignoreFor - dt);
    anyReachable = anyReachable || k.ignoreFor <= 0;
  }
  // Every one of them given up on: better to try again than to stand idle.
  if (!anyReachable)
    for (Known& k : enemies_) k.ignoreFor = 0;

  const engine::Vec3 feet = rig.root->transform()->position();
  const engine::Vec3 eye = rig.mainCamera ? rig.mainCamera->transform()->position() : feet + engine::Vec3(0, kPlayerEyeHeight, 0);
  engine::GameObject* target = PickTarget(eye);
  std::vector<engine::Vec3> threats;
  for (const Known& k : enemies_) threats.push_back(k.enemy->transform()->position());

  // Travel: the walk's clocks and whether the body is getting anywhere.
  sincePath_ += dt;
  sinceCoverCheck_ += dt;
  sidestepFor_ = std::max(0.f, sidestepFor_ - dt);

  const float max = rig.health->GetMaxHealth();
  const float share = max > 0 ? rig.health->GetHealth() / max : 1.f;
  if (rig.health->GetHealth() > lastHealth_) sinceHeal_ = 0;
  else sinceHeal_ += dt;
  lastHealth_ = rig.health->GetHealth();

  if (mode_ == Mode::Fight && share < kHideBelow) {
    mode_ = Mode::Hide;
    ++timesHidden_;
    haveCover_ = false;
    sinceHeal_ = 0;
  } else if (mode_ == Mode::Hide && (share >= kComeOutAt || sinceHeal_ > kGiveUpHiding)) {
    mode_ = Mode::Fight;
  }

  bool wantsToMove = false;
  if (mode_ == Mode::Hide) {
    if (!haveCover_ || (sinceCoverCheck_ >= kCoverCheck && !Hidden(cover_, threats))) {
      sinceCoverCheck_ = 0;
      if (auto spot = FindCover(world(), feet, threats)) {
        cover_ = *spot;
        haveCover_ = true;
      } else {
        haveCover_ = false;
      }
    }
    if (haveCover_ && Flat(cover_, feet) > kArrived) {
      WalkTowards(rig, cover_);
      wantsToMove = true;
    } else if (!haveCover_ && target) {
      // Nowhere to hide near by: back away from the nearest soldier.
      controls_.Walk(rig, -FlatDir(feet, target->transform()->position()));
      wantsToMove = true;
    } else {
      controls_.Release();
    }
  } else if (target) {
    const engine::Vec3 chest = target->transform()->position() + engine::Vec3(0, kChestHeight, 0);
    const bool inSight = ClearLine(eye, chest);
    if (inSight && engine::math::Distance(eye, chest) < kStandAndFight) {
      controls_.Release();
    } else {
      WalkTowards(rig, target->transform()->position(), targetKnown_ ? 1.f : kSearchPace);
      wantsToMove = true;
    }
  } else {
    controls_.Release();
  }
  if (target != target_.get()) {
    target_ = engine::Ref<engine::GameObject>(target);
    onTargetFor_ = 0;
    chaseBest_ = 1e9f;
    chaseIdle_ = 0;
  }
  // A chase that gets no nearer is given up on for a while, so a soldier out of reach
  // does not hold the bot for the rest of the mission.
  if (target && mode_ == Mode::Fight && wantsToMove) {
    const float d = Flat(feet, target->transform()->position());
    if (d < chaseBest_ - kChaseGain) {
      chaseBest_ = d;
      chaseIdle_ = 0;
    } else if ((chaseIdle_ += dt) > kGiveUpChase) {
      for (Known& k : enemies_)
        if (k.enemy.get() == target) k.ignoreFor = kIgnoreUnreachable;
      chaseBest_ = 1e9f;
      chaseIdle_ = 0;
    }
  } else {
    chaseIdle_ = 0;
  }
  onTargetFor_ += dt;
  // Only a soldier it has seen or heard is looked at; one it merely guesses at is not.
  if (target && targetKnown_ && onTargetFor_ >= kReaction)
    controls_.LookAt(rig, target->transform()->position() + engine::Vec3(0, kChestHeight, 0));

  // Pressed against a corner or a soldier: a sidestep gets round it.
  const float moved = Flat(feet, lastFeet_);
  lastFeet_ = feet;
  if (wantsToMove && moved / dt < 0.3f) {
    stuckFor_ += dt;
    if (stuckFor_ > 1.f) {
      sidestepFor_ = 0.6f;
      stuckFor_ = 0;
      sincePath_ = kRepath;
    }
  } else {
    stuckFor_ = 0;
  }
}

}  // namespace outpost::bot
