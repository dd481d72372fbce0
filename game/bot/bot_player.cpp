#include "game/bot/bot_player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ai/controller/ai_controller.h"
#include "engine/base/mathx.h"
#include "engine/input/devices.h"
#include "engine/nav/nav_mesh_system.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "game/bot/bot_sight.h"
#include "game/guns/enemy_gun_effects.h"
#include "game/level/flow_helpers.h"
#include "game/level/game_manager.h"
#include "game/guns/weapon_inventory.h"
#include "game/level/gameplay_ui_manager.h"
#include "game/scenes/enemy_soldier.h"
#include "health/character/aid_kit.h"
#include "weapons/ammo/reload_system.h"
#include "health/character/fp_health.h"
#include "health/health.h"

namespace outpost::bot {

namespace {

using VarnelFPSRuntime::SystemModules::HealthModules::IHealth;

// Where a soldier is shot at: its chest, the largest part that takes a hit.
constexpr float kChestHeight = 1.3f;
// Beyond this a soldier is too far to be made out, clear line or not.
constexpr float kSightRange = 40.f;
// A soldier far off is a few pixels on a phone: it takes this much longer per metre
// before it is picked out and the view swings onto it.
constexpr float kNoticePerMetre = 0.05f;
// Soldiers this near are minded when picking cover even if not seen: their steps and
// voices give them away.
constexpr float kNearbyThreat = 15.f;
// How often the walk's path and the cover's safety are asked again, in game seconds.
constexpr float kRepath = 0.5f;
constexpr float kCoverCheck = 0.5f;
constexpr float kRosterEvery = 0.2f;
// Nearer than this a corner of the path counts as passed, the cover as reached.
constexpr float kArrived = 0.5f;
// Half the width of the view, as the cosine of its angle: a phone held sideways shows
// about 45 degrees either side of the middle.
constexpr float kViewCos = 0.7071f;
// Another soldier must be this much nearer than the one fought to draw the view away.
constexpr float kSwitchMargin = 3.f;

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

std::string Where(engine::Vec3 p) {
  char b[64];
  std::snprintf(b, sizeof b, "(%.1f %.1f %.1f)", static_cast<double>(p.x), static_cast<double>(p.y),
                static_cast<double>(p.z));
  return b;
}

std::string Who(engine::GameObject* g) {
  if (!g) return "nobody";
  return g->name() + "#" + std::to_string(g->GetInstanceID()) + " at " + Where(g->transform()->position());
}

}  // namespace

void BotPlayer::Note(std::string what) { log_.Note(engine::Time::time(), std::move(what)); }

std::string BotPlayer::Describe(float seconds) const {
  std::string out;
  auto* gm = GameManager::ins();
  engine::GameObject* me = gm ? gm->CurrentPlayer.get() : nullptr;
  const PlayerRigParts rig = FindPlayerRigParts(me);
  if (rig.root) out += "bot at " + Where(rig.root->transform()->position());
  if (rig.health)
    out += ", health " + std::to_string(static_cast<int>(rig.health->GetHealth())) + "/" +
           std::to_string(static_cast<int>(rig.health->GetMaxHealth()));
  out += std::string(", ") + (mode_ == Mode::Hide ? "hiding" : "fighting") + ", " + doing_;
  out += ", target " + Who(target_.get());
  int known = 0;
  for (const Known& k : enemies_) known += k.known ? 1 : 0;
  out += ", soldiers alive " + std::to_string(enemies_.size()) + " (known " + std::to_string(known) + ")";
  if (haveCover_) out += ", cover " + Where(cover_);
  out += "\nits choices of the last " + std::to_string(static_cast<int>(seconds)) + " s:\n";
  out += log_.empty() ? std::string("  none\n") : log_.Recent(engine::Time::time(), seconds);
  return out;
}

void BotPlayer::OnDisable() {
  controls_.Release();
  if (reloadHeld_) engine::input::Script::KeyUp(engine::input::Key::R);
  reloadHeld_ = false;
}

void BotPlayer::Hear() {
  for (Known& k : enemies_) {
    engine::GameObject* e = k.enemy.get();
    // The soldiers' own side of the fight, for a failed run to be read back: when each
    // noticed the player, opened fire, ran or hid.
    if (auto* mind = e ? e->GetComponent<VarnelFPSRuntime::AIModules::AIController>() : nullptr;
        mind && mind->activeBehaviourName != k.state) {
      k.state = mind->activeBehaviourName;
      Note(Who(e) + " is now " + k.state);
    }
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

engine::GameObject* BotPlayer::PickTarget(engine::Vec3 eye, engine::Vec3 facing) {
  engine::GameObject *seen = nullptr, *known = nullptr, *any = nullptr;
  float seenD = 1e9f, knownD = 1e9f, anyD = 1e9f;
  engine::GameObject* current = target_.get();
  bool currentSeen = false, currentKnown = false;
  float currentD = 1e9f;
  for (Known& k : enemies_) {
    engine::GameObject* e = k.enemy.get();
    if (k.ignoreFor > 0) continue;
    const engine::Vec3 chest = e->transform()->position() + engine::Vec3(0, kChestHeight, 0);
    const float d = engine::math::Distance(eye, chest);
    // A player sees what is on the screen: a soldier behind him is known only once he
    // has turned to it, heard it or been shot by it.
    const bool onScreen = glm::dot(FlatDir(eye, chest), facing) >= kViewCos;
    const bool clear = d < kSightRange && ClearLine(eye, chest);
    const bool inSight = clear && (k.known || onScreen);
    if (inSight) {
      k.known = true;
      const float rank = d - (k.state == enemy_states::kShoot ? kShooterPreference : 0.f);
      if (rank < seenD) seenD = rank, seen = e;
    }
    if (k.known && d < knownD) knownD = d, known = e;
    if (d < anyD) anyD = d, any = e;
    if (e == current)
      currentSeen = inSight, currentKnown = k.known,
      currentD = d - (inSight && k.state == enemy_states::kShoot ? kShooterPreference : 0.f);
  }
  targetKnown_ = seen || known;
  // The soldier being fought is kept until another is clearly nearer or it drops out of
  // sight while another is in it: swapping between two at the same range every frame
  // leaves the view swinging and no shot fired.
  if (current && currentKnown) {
    if (currentSeen && !(seen && seenD < currentD - kSwitchMargin)) return current;
    if (!seen && !(known && knownD < currentD - kSwitchMargin)) return current;
  }
  // With no one seen or heard yet, the mission's briefing says where they are: the
  // nearest of them.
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
  walkDir_ = dir;
}

void BotPlayer::ScanRoster() {
  for (engine::GameObject* g : world().FindGameObjectsWithTag("Enemy")) {
    if (!FightingEnemy(g)) continue;
    const bool listed =
        std::any_of(enemies_.begin(), enemies_.end(), [&](const Known& k) { return k.enemy.get() == g; });
    if (!listed) {
      auto* gun = g->GetComponentInChildren<EnemyGunEffects>(true);
      enemies_.push_back({engine::Ref<engine::GameObject>(g), gun ? gun->flashes() : 0, false, 0, {}});
      Note("a soldier appears: " + Who(g));
    }
  }
}

engine::GameObject* BotPlayer::NearestKit(engine::Vec3 feet) {
  auto* nav = world().GetSystem<engine::NavMeshSystem>();
  engine::GameObject* best = nullptr;
  float bestWalk = kKitWalk;
  engine::NavMeshPath path;
  for (auto* kit : world().FindObjectsOfType<VarnelFPSRuntime::SystemModules::AidKit>()) {
    engine::GameObject* g = kit->gameObject();
    if (!g || g->IsDestroyPending() || kit->IsLooted()) continue;
    const engine::Vec3 at = g->transform()->position();
    if (Flat(at, feet) >= bestWalk) continue;
    float walk = Flat(at, feet);
    if (nav && nav->hasNavMesh()) {
      if (!nav->CalculatePath(feet, at, path) || path.status != engine::NavMeshPathStatus::Complete) continue;
      walk = path.Length();
    }
    if (walk < bestWalk) bestWalk = walk, best = g;
  }
  return best;
}

void BotPlayer::ReloadWhenClear(engine::GameObject* me, bool anyInSight) {
  using engine::input::Key;
  // A press is a frame down and the next up, as a finger taps the key.
  if (reloadHeld_) {
    engine::input::Script::KeyUp(Key::R);
    reloadHeld_ = false;
    return;
  }
  if (anyInSight) return;
  auto* rack = me->GetComponentInChildren<PlayerWeapons>();
  auto* mag = rack ? rack->CurrentReload() : nullptr;
  if (!mag || mag->IsReloading() || !mag->CanStartReload()) return;
  const int max = mag->GetMaxAmmoCount();
  if (max <= 0 || static_cast<float>(mag->GetAmmoCount()) >= kReloadBelow * static_cast<float>(max)) return;
  Note("reloads with " + std::to_string(mag->GetAmmoCount()) + "/" + std::to_string(max) + " and nobody in sight");
  engine::input::Script::KeyDown(Key::R);
  reloadHeld_ = true;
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

  std::erase_if(enemies_, [&](const Known& k) {
    if (FightingEnemy(k.enemy.get())) return false;
    if (engine::GameObject* e = k.enemy.get())
      Note("down: " + Who(e) + (e == target_.get() ? " (the target)" : k.known ? " (known)" : " (never seen)"));
    return true;
  });
  // New soldiers are looked for a few times a second: walking the whole scene every
  // frame cost more than the rest of the bot's thinking.
  sinceRoster_ += dt;
  if (sinceRoster_ >= kRosterEvery) {
    sinceRoster_ = 0;
    ScanRoster();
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
  engine::Vec3 facing = rig.mainCamera ? rig.mainCamera->transform()->forward() : rig.root->transform()->forward();
  facing.y = 0;
  facing = glm::length(facing) > 1e-4f ? glm::normalize(facing) : engine::Vec3(0, 0, 1);
  engine::GameObject* target = PickTarget(eye, facing);
  std::vector<engine::Vec3> threats;
  for (const Known& k : enemies_)
    if (k.known || Flat(k.enemy->transform()->position(), feet) < kNearbyThreat)
      threats.push_back(k.enemy->transform()->position());

  // Travel: the walk's clocks and whether the body is getting anywhere.
  sincePath_ += dt;
  sinceCoverCheck_ += dt;
  sidestepFor_ = std::max(0.f, sidestepFor_ - dt);

  const float max = rig.health->GetMaxHealth();
  const float share = max > 0 ? rig.health->GetHealth() / max : 1.f;
  if (rig.health->GetHealth() > lastHealth_) sinceHeal_ = 0;
  else sinceHeal_ += dt;
  sinceHitNote_ += dt;
  if (rig.health->GetHealth() < lastHealth_ && sinceHitNote_ >= 1.f) {
    Note("hit: health " + std::to_string(static_cast<int>(rig.health->GetHealth())) + " at " + Where(feet));
    sinceHitNote_ = 0;
  }
  lastHealth_ = rig.health->GetHealth();
  noHideFor_ = std::max(0.f, noHideFor_ - dt);

  const int seenBy = Watchers(feet, threats);
  const float hideBelow = seenBy >= 2 ? kHideOutnumberedBelow : kHideBelow;
  if (mode_ == Mode::Fight && share < hideBelow && noHideFor_ <= 0) {
    mode_ = Mode::Hide;
    hidAt_ = hideBelow;
    ++timesHidden_;
    haveCover_ = false;
    sinceHeal_ = 0;
    Note("takes cover at health " + std::to_string(static_cast<int>(rig.health->GetHealth())) + " from " + Where(feet));
  } else if (const float comeOutAt = std::max(kComeOutAt, std::min(1.f, hidAt_ + (kComeOutAt - kHideBelow)));
             mode_ == Mode::Hide && (share >= comeOutAt || sinceHeal_ > kGiveUpHiding)) {
    mode_ = Mode::Fight;
    // Given up on a cover that does not heal: fighting on for a while beats walking
    // straight back into it.
    if (share < comeOutAt) noHideFor_ = kGiveUpHiding;
    Note(std::string(share >= comeOutAt ? "healed" : "no healing for a while") + ": back to the fight at health " +
         std::to_string(static_cast<int>(rig.health->GetHealth())) + " from " + Where(feet));
  }

  // Hurt, a first-aid kit within a short walk comes before cover or the fight.
  sinceKitCheck_ += dt;
  if (share >= kSeekKitBelow) {
    if (kit_) Note("no longer needs the aid kit at health " + std::to_string(static_cast<int>(rig.health->GetHealth())));
    kit_.reset();
  } else if (sinceKitCheck_ >= kCoverCheck || (kit_ && kit_->IsDestroyPending())) {
    sinceKitCheck_ = 0;
    engine::GameObject* kit = NearestKit(feet);
    if (kit && kit != kit_.get())
      Note("makes for the aid kit at " + Where(kit->transform()->position()) + ", " +
           std::to_string(Flat(kit->transform()->position(), feet)).substr(0, 4) + " m off");
    kit_ = engine::Ref<engine::GameObject>(kit);
  }

  bool wantsToMove = false;
  if (engine::GameObject* kit = kit_.get(); kit && !kit->IsDestroyPending()) {
    WalkTowards(rig, kit->transform()->position());
    wantsToMove = true;
    doing_ = "going for an aid kit";
  } else if (mode_ == Mode::Hide) {
    // Looked for again when it has none, and when more soldiers see the spot than did
    // when it was chosen (they move).
    if (!haveCover_ || sinceCoverCheck_ >= kCoverCheck) {
      sinceCoverCheck_ = 0;
      const int watchers = haveCover_ ? Watchers(cover_, threats) : 0;
      if (!haveCover_ || watchers > coverWatchers_) {
        if (haveCover_) Note("cover " + Where(cover_) + " is seen by " + std::to_string(watchers) + " now");
        if (auto spot = FindCover(world(), feet, threats)) {
          cover_ = *spot;
          haveCover_ = true;
          coverWatchers_ = Watchers(cover_, threats);
          Note("cover chosen at " + Where(cover_) + ", " + std::to_string(Flat(cover_, feet)).substr(0, 4) +
               " m off, seen by " + std::to_string(coverWatchers_));
        } else {
          if (haveCover_ || timesHidden_ != lastNoCoverNote_) Note("no cover near " + Where(feet));
          lastNoCoverNote_ = timesHidden_;
          haveCover_ = false;
        }
      }
    }
    if (haveCover_ && Flat(cover_, feet) > kArrived) {
      WalkTowards(rig, cover_);
      wantsToMove = true;
      doing_ = "walking to cover";
    } else if (!haveCover_) {
      // Nowhere to hide near by: backing away from one soldier walks into the next, and
      // a back turned is shot at for nothing. It holds its ground and shoots back while
      // it keeps looking for a spot.
      controls_.Release();
      doing_ = "holding its ground";
    } else {
      controls_.Release();
      doing_ = "in cover";
    }
  } else if (target) {
    const engine::Vec3 chest = target->transform()->position() + engine::Vec3(0, kChestHeight, 0);
    const bool inSight = ClearLine(eye, chest);
    // Unhurt, it presses on to close range as a player does; once hit it keeps its
    // distance and shoots from where it stands.
    const float standAt = share >= kPressOnAbove ? kCloseIn : kStandAndFight;
    // Hurt and caught in the open by several at once: a step to where fewer of them see
    // it, still shooting, rather than trading shots with all of them.
    if (sinceCoverCheck_ >= kCoverCheck) {
      sinceCoverCheck_ = 0;
      const bool outnumbered = share < kPressOnAbove && Watchers(feet, threats) >= kOutnumbered;
      if (outnumbered && !stepping_) {
        if (auto spot = FindCover(world(), feet, threats)) {
          step_ = *spot;
          stepping_ = true;
          Note("outnumbered at " + Where(feet) + ": steps to " + Where(step_));
        }
      } else if (!outnumbered) {
        stepping_ = false;
      }
    }
    if (stepping_ && Flat(step_, feet) > kArrived) {
      WalkTowards(rig, step_);
      wantsToMove = true;
      doing_ = "stepping out of the crossfire";
    } else if (inSight && engine::math::Distance(eye, chest) < standAt) {
      stepping_ = false;
      controls_.Release();
      doing_ = "standing and shooting";
    } else {
      WalkTowards(rig, target->transform()->position(), targetKnown_ ? 1.f : kSearchPace);
      wantsToMove = true;
      doing_ = targetKnown_ ? "closing in" : "searching";
    }
  } else {
    controls_.Release();
    doing_ = "nobody to fight";
  }
  if (target && target == target_.get() && targetKnown_ && !targetWasKnown_)
    Note("now knows where its target is: " + Who(target));
  targetWasKnown_ = targetKnown_;
  if (target != target_.get()) {
    Note("target " + Who(target) + (targetKnown_ ? "" : " (not seen or heard)") + ", " +
         (target ? std::to_string(Flat(feet, target->transform()->position())).substr(0, 4) + " m off" : std::string("-")));
    target_ = engine::Ref<engine::GameObject>(target);
    onTargetFor_ = 0;
    chaseBest_ = 1e9f;
    chaseIdle_ = 0;
  }
  // A chase that gets no nearer is given up on for a while, so a soldier out of reach
  // does not hold the bot for the rest of the mission.
  if (target && mode_ == Mode::Fight && wantsToMove && !kit_) {
    const float d = Flat(feet, target->transform()->position());
    if (d < chaseBest_ - kChaseGain) {
      chaseBest_ = d;
      chaseIdle_ = 0;
    } else if ((chaseIdle_ += dt) > kGiveUpChase) {
      Note("gives up the chase of " + Who(target) + ": got no nearer than " + std::to_string(chaseBest_).substr(0, 4) +
           " m");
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
  const float notice =
      target ? kReaction + kNoticePerMetre * Flat(feet, target->transform()->position()) : kReaction;
  if (target && targetKnown_ && onTargetFor_ >= notice)
    controls_.LookAt(rig, target->transform()->position() + engine::Vec3(0, kChestHeight, 0));
  else if (wantsToMove && !(target && targetKnown_))
    // Nobody to look at yet: the view goes where the walk goes, as a player's does.
    controls_.LookAt(rig, eye + walkDir_ * 10.f);

  bool anyInSight = false;
  for (const Known& k : enemies_)
    if (k.known && !anyInSight)
      anyInSight = Flat(k.enemy->transform()->position(), feet) < kSightRange &&
                   ClearLine(eye, k.enemy->transform()->position() + engine::Vec3(0, kChestHeight, 0));
  ReloadWhenClear(me, anyInSight);

  // Pressed against a corner or a soldier: a sidestep gets round it.
  const float moved = Flat(feet, lastFeet_);
  lastFeet_ = feet;
  if (wantsToMove && moved / dt < 0.3f) {
    stuckFor_ += dt;
    if (stuckFor_ > 1.f) {
      Note("stuck at " + Where(feet) + " while " + doing_ + ": sidesteps");
      sidestepFor_ = 0.6f;
      stuckFor_ = 0;
      sincePath_ = kRepath;
    }
  } else {
    stuckFor_ = 0;
  }
}

}  // namespace outpost::bot
