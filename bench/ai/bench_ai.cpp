// What a level with 50 live enemies costs per frame on one thread: the real "Compound"
// level scene, loaded headless with no sound card, 50 soldiers built by the enemy
// template fighting a player who stands in the open. The player cannot fall (its
// health is topped up every frame) and neither can the soldiers (a health no rifle
// gets through), and every few seconds the player moves to another of the level's
// start points, so the soldiers keep noticing, chasing, searching, patrolling and
// shooting instead of settling into one pose. The setup checks that they really fight: shots
// are fired and agents walk, or the run stops with an error.
//
//   frame        one whole 1/60 s frame of the level: vision searches, behaviour state
//                machine, navigation agents, animation, shooting, physics, the HUD;
//                against the same level with no soldiers in it.
//   vision       every soldier's sight search once (overlap, view cone, sight lines);
//                against bare Bullet rays along the same sight lines.
//   agents       one crowd step of the 50 soldiers' navigation agents in the live level;
//                against Detour's crowd alone with 50 agents making the same walks on
//                the same mesh.
//   animation    one animation pass over the 50 soldiers' animators in the live level.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include "ai/controller/nav_mesh_ai_controller.h"
#include "ai/vision/field_of_view.h"
#include "bench/common/ratio_reporter.h"
#include "engine/anim/animation_system.h"
#include "engine/audio/audio_system.h"
#include "engine/base/log.h"
#include "engine/base/mathx.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_system.h"
#include "engine/nav/raw_crowd_baseline.h"
#include "engine/physics/collider.h"
#include "engine/physics/detail/physics_impl.h"
#include "engine/prefs/pref_store.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "game/guns/enemy_gun_effects.h"
#include "game/level/game_manager.h"
#include "game/level/gameplay_ui_manager.h"
#include "game/player_rig/player_rig.h"
#include "game/progress/db.h"
#include "game/scenes/compound_map.h"
#include "game/scenes/enemy_soldier.h"
#include "game/scenes/scenes.h"
#include "health/character/ai_character_health.h"
#include "health/character/fp_health.h"

using namespace engine;
using namespace outpost;
using VarnelFPSRuntime::AIModules::NavMeshAIController;
using VarnelFPSRuntime::AIModules::Vision::FieldOfView;

namespace {

constexpr float kDt = 1.f / 60.f;
constexpr int kEnemies = 50;
constexpr int kMode = 1;                 // the middle mode's soldiers: 28 m sight, bursts of 5
constexpr float kUnkillable = 1e9f;      // no rifle gets through this in a benchmark's time
constexpr float kWarmUpSeconds = 6.f;    // long enough for every soldier to join in
constexpr int kFramesPerMove = 60 * 15;  // the player changes places every 15 s
constexpr int kFightFrames = 60 * 60;
// Soldiers' agents as the template sets them up, and the speed they chase at.
constexpr float kAgentRadius = 0.35f, kAgentHeight = 1.8f, kAgentAccel = 10.f, kChaseSpeed = 3.4f;

void Fail(const std::string& why) {
  std::fprintf(stderr, "bench_ai: %s\n", why.c_str());
  std::exit(1);
}

// A throw-away progress store: the level reads the mode and level from it.
struct TempStore {
  std::string dir;
  TempStore() {
    char tmpl[] = "/tmp/outpost-bench-ai-XXXXXX";
    if (!mkdtemp(tmpl)) Fail("cannot make a temporary folder");
    dir = tmpl;
    PlayerPrefs::Open(dir);
  }
  ~TempStore() {
    PlayerPrefs::Close();
    std::system(("rm -rf '" + dir + "'").c_str());
  }
};

// The level being fought in. `enemies` soldiers are placed around the compound's spawn
// points (besides the mission's own, which are made just as unkillable).
class Fight {
 public:
  explicit Fight(int enemies) {
    AudioSystem::ForceNullBackend(true);
    RegisterGameScenes();
    DB::Mode_ID(kMode);
    DB::SetModeLocalLevel(kMode, 0);
    w_ = std::make_unique<World>();
    w_->MakeCurrent();
    if (!w_->LoadScene(LevelSceneForMode(kMode))) Fail("the level scene does not load");
    for (int i = 0; i < 3; ++i) w_->Tick(kDt);
    if (!GameManager::ins() || !GamePlay_UI_Manager::ins()) Fail("the level has no game manager or HUD");
    GameManager::ins()->Autoshoot = false;  // the player only stands there: the soldiers' cost is measured
    player_ = w_->FindWithTag("Player");
    if (!player_) Fail("the level has no player");
    health_ = FindPlayerRigParts(player_).health;
    if (!health_) Fail("the player has no health");
    health_->SetMaxHealth(kUnkillable);
    health_->SetHealth(kUnkillable);
    GamePlay_UI_Manager::ins()->StartQuest();
    for (int i = 0; i < 2; ++i) w_->Tick(kDt);
    // The mission's own soldiers count towards the fifty; none when the level is asked empty.
    for (GameObject* e : Soldiers()) {
      if (enemies == 0) e->SetActive(false);
      else MakeUnkillable(e);
    }
    const auto& spots = CompoundMap().spawnPoints;
    const std::vector<Vec3> route = PatrolRoute(CompoundMap(), 0);
    for (int i = static_cast<int>(Soldiers().size()); i < enemies; ++i) {
      EnemySetup s;
      // Round each spawn point on a ring, so no two soldiers stand on one spot.
      const float a = static_cast<float>(i) * 2.39996f;  // golden angle
      const float r = 0.8f + 0.6f * static_cast<float>(i / static_cast<int>(spots.size()));
      s.position = spots[static_cast<size_t>(i) % spots.size()] + Vec3(std::cos(a) * r, 0, std::sin(a) * r);
      s.tuning = EnemyTuningForMode(kMode);
      s.health = kUnkillable;
      for (size_t k = 0; k < route.size(); ++k) s.route.push_back(route[(k + static_cast<size_t>(i)) % route.size()]);
      s.yawDegrees = static_cast<float>(i * 37 % 360);
      if (!BuildEnemyTemplate(s)) Fail("the enemy template built nothing");
    }
    soldiers_ = Soldiers();
    if (static_cast<int>(soldiers_.size()) != enemies)
      Fail("expected " + std::to_string(enemies) + " soldiers, found " + std::to_string(soldiers_.size()));
    for (GameObject* e : soldiers_) {
      agents_.push_back(e->GetComponent<NavMeshAgent>());
      visions_.push_back(e->GetComponent<FieldOfView>());
      guns_.push_back(e->GetComponentInChildren<EnemyGunEffects>(true));
      if (!agents_.back() || !visions_.back() || !guns_.back()) Fail("a soldier lacks its agent, vision or rifle");
    }
    nav_ = w_->GetSystem<NavMeshSystem>();
    anim_ = w_->GetSystem<AnimationSystem>();
    if (enemies > 0 && (!nav_ || !anim_)) Fail("the level has no navigation or animation system");
    const int warm = static_cast<int>(kWarmUpSeconds / kDt);
    for (int i = 0; i < warm; ++i) Frame();
  }
  ~Fight() { w_.reset(); }

  World& world() { return *w_; }
  GameObject* player() { return player_; }
  const std::vector<GameObject*>& soldiers() const { return soldiers_; }
  const std::vector<NavMeshAgent*>& agents() const { return agents_; }
  const std::vector<FieldOfView*>& visions() const { return visions_; }
  NavMeshSystem* nav() { return nav_; }
  AnimationSystem* anim() { return anim_; }

  // One frame of play; the player keeps its health and moves on now and then.
  void Frame() {
    if (++frame_ % kFramesPerMove == 0) MovePlayer();
    w_->Tick(kDt);
    health_->SetHealth(kUnkillable);
  }

  int Shots() const {
    int n = 0;
    for (auto* g : guns_) n += g->flashes();
    return n;
  }
  // Soldiers whose agent is walking at more than a slow step.
  int Walking() const {
    int n = 0;
    for (auto* a : agents_) n += math::Magnitude(a->velocity()) > 0.3f ? 1 : 0;
    return n;
  }
  int Fighting() const {
    int n = 0;
    for (GameObject* e : soldiers_) {
      const std::string s = e->GetComponent<NavMeshAIController>()->GetActiveBehaviour();
      n += (s == enemy_states::kShoot || s == enemy_states::kFollow) ? 1 : 0;
    }
    return n;
  }
  bool LevelGoesOn() const { return !GamePlay_UI_Manager::ins()->levelEnded; }

  // Plays `seconds` and fails the run unless shots were fired and agents walked in it.
  void CheckFighting(float seconds) {
    const int before = Shots();
    int walkedMost = 0, fightingMost = 0;
    for (int i = 0; i < static_cast<int>(seconds / kDt); ++i) {
      Frame();
      walkedMost = std::max(walkedMost, Walking());
      fightingMost = std::max(fightingMost, Fighting());
    }
    const int shots = Shots() - before;
    if (!LevelGoesOn()) Fail("the level ended during the fight");
    if (shots < 10) Fail("only " + std::to_string(shots) + " shots in " + std::to_string(seconds) + " s");
    // Those not yet in the fight walk their patrol; a fifth of the squad at least is
    // chasing or shooting (more once they have closed in).
    if (walkedMost < static_cast<int>(soldiers_.size()) / 2)
      Fail("only " + std::to_string(walkedMost) + " agents walking at once");
    if (fightingMost < static_cast<int>(soldiers_.size()) / 5)
      Fail("only " + std::to_string(fightingMost) + " soldiers in the fight at once");
  }

 private:
  std::vector<GameObject*> Soldiers() const {
    std::vector<GameObject*> out;
    for (GameObject* g : w_->FindGameObjectsWithTag("Enemy"))
      if (g->GetComponent<NavMeshAIController>()) out.push_back(g);
    return out;
  }
  static void MakeUnkillable(GameObject* e) {
    if (auto* h = e->GetComponent<VarnelFPSRuntime::AIModules::AICharacterHealth>()) {
      h->SetMaxHealth(kUnkillable);
      h->SetHealth(kUnkillable);
    }
  }
  void MovePlayer() {
    const auto& starts = CompoundMap().starts;
    const MapPoint& p = starts[static_cast<size_t>(frame_ / kFramesPerMove) % starts.size()];
    player_->transform()->SetPositionAndRotation(p.position, math::Euler(0, p.yawDegrees, 0));
  }

  std::unique_ptr<World> w_;
  GameObject* player_ = nullptr;
  VarnelFPSRuntime::FPHealth* health_ = nullptr;
  std::vector<GameObject*> soldiers_;
  std::vector<NavMeshAgent*> agents_;
  std::vector<FieldOfView*> visions_;
  std::vector<EnemyGunEffects*> guns_;
  NavMeshSystem* nav_ = nullptr;
  AnimationSystem* anim_ = nullptr;
  long frame_ = 0;
};

TempStore& Store() {
  static TempStore s;
  return s;
}

// One level at a time (the level's managers are one per world): asking for another
// soldier count replaces it. Held here rather than in a function's static: a static
// made before the level is torn down after everything the level made on the way
// (registries, callback lists), and its teardown still uses them.
std::unique_ptr<Fight> fight;

Fight& Level(int enemies) {
  static int count = -1;
  Store();
  if (!fight || count != enemies) {
    fight.reset();
    fight = std::make_unique<Fight>(enemies);
    count = enemies;
    if (enemies > 0) fight->CheckFighting(4.f);
  }
  fight->world().MakeCurrent();
  return *fight;
}

// Seconds of the iteration's time for each of `n` (printed with an SI prefix: 23u is
// 23 microseconds, 1.1m 1.1 milliseconds).
benchmark::Counter Each(double n) {
  return benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
void PerEnemy(benchmark::State& state, double perIteration) { state.counters["per_enemy"] = Each(perIteration); }

// ------------------------------------------------------------------ frame

void BM_Frame50Enemies(benchmark::State& state) {
  Fight& f = Level(kEnemies);
  const int shots0 = f.Shots();
  double walking = 0, fighting = 0;
  for (auto _ : state) {
    f.Frame();
    state.PauseTiming();
    walking += f.Walking();
    fighting += f.Fighting();
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  if (!f.LevelGoesOn()) state.SkipWithError("the level ended while measured");
  // Per soldier: the frame's time over the 50 (the level's own share included).
  PerEnemy(state, kEnemies);
  state.counters["per_frame"] = Each(1);
  state.counters["shots_per_s"] = static_cast<double>(f.Shots() - shots0) / (n * kDt);
  state.counters["walking"] = walking / n;
  state.counters["fighting"] = fighting / n;
}

void BM_FrameEmptyLevel(benchmark::State& state) {
  Fight& f = Level(0);
  for (auto _ : state) f.Frame();
  state.counters["per_frame"] = Each(1);
}

// ------------------------------------------------------------------ vision

void BM_VisionSearch50(benchmark::State& state) {
  Fight& f = Level(kEnemies);
  for (auto _ : state)
    for (FieldOfView* v : f.visions()) v->SearchOnce();
  PerEnemy(state, kEnemies);
  // Each soldier searches once every searchRate seconds: the share of one frame.
  const float rate = f.visions().front()->searchRate;
  if (rate > 0) state.counters["per_frame"] = Each(rate / kDt);
  int seeing = 0;
  for (FieldOfView* v : f.visions()) seeing += v->VisibleTargets.empty() ? 0 : 1;
  state.counters["seeing"] = seeing;
}

// The sight lines the searches above draw, as bare closest-hit Bullet rays: from each
// soldier's eye to the centre of each of the player's solid colliders within its
// sight range.
void BM_VisionBareRays50(benchmark::State& state) {
  Fight& f = Level(kEnemies);
  btDiscreteDynamicsWorld* bw = physics_detail::ImplOf(f.world()).bt();
  std::vector<Vec3> targets;
  for (Collider* c : f.player()->GetComponentsInChildren<Collider>())
    if (c->isActiveAndEnabled() && !c->isTrigger()) targets.push_back(c->bounds().center);
  struct Line {
    btVector3 from, to;
  };
  std::vector<Line> lines;
  for (FieldOfView* v : f.visions()) {
    const Vec3 eye = v->GetOriginPosition();
    for (const Vec3& t : targets)
      if (math::Distance(eye, t) <= v->viewRadius) lines.push_back({physics_detail::ToBt(eye), physics_detail::ToBt(t)});
  }
  int hits = 0;
  for (auto _ : state)
    for (const Line& l : lines) {
      btCollisionWorld::ClosestRayResultCallback cb(l.from, l.to);
      bw->rayTest(l.from, l.to, cb);
      hits += cb.hasHit() ? 1 : 0;
      benchmark::DoNotOptimize(cb.m_hitPointWorld);
    }
  PerEnemy(state, kEnemies);
  state.counters["lines"] = static_cast<double>(lines.size());
  state.counters["hit%"] =
      lines.empty() ? 0.0 : 100.0 * hits / (static_cast<double>(lines.size()) * static_cast<double>(state.iterations()));
}

// ------------------------------------------------------------------ agents

// Each agent walks from where it stands to where it was headed (the player when it
// was headed nowhere far) and back, for the same number of steps on both sides.
constexpr int kAgentSteps = 600;

struct Walks {
  std::vector<Vec3> a, b;
};
// Taken once, from the fight as it stood when first asked, so both sides walk the same.
const Walks& WalksOf(Fight& f) {
  static Walks w;
  if (!w.a.empty()) return w;
  const Vec3 player = f.player()->transform()->position();
  for (NavMeshAgent* ag : f.agents()) {
    const Vec3 at = ag->transform()->position();
    Vec3 to = ag->destination();
    if (math::Distance(at, to) < 3.f) to = player;
    w.a.push_back(at);
    w.b.push_back(to);
  }
  return w;
}

void BM_Agents50(benchmark::State& state) {
  double trips = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Fight& f = Level(kEnemies);
    const Walks& walks = WalksOf(f);
    std::vector<bool> toB(f.agents().size(), true);
    for (size_t i = 0; i < f.agents().size(); ++i) {
      f.agents()[i]->Warp(walks.a[i]);
      f.agents()[i]->SetSpeed(kChaseSpeed);
      f.agents()[i]->SetStoppingDistance(0.3f);
      f.agents()[i]->SetDestination(walks.b[i]);
    }
    state.ResumeTiming();
    for (int t = 0; t < kAgentSteps; ++t) {
      f.nav()->Step(kDt);
      for (size_t i = 0; i < f.agents().size(); ++i) {
        NavMeshAgent* a = f.agents()[i];
        if (a->hasPath() || a->pathPending()) continue;
        ++trips;
        toB[i] = !toB[i];
        a->SetDestination(toB[i] ? walks.b[i] : walks.a[i]);
      }
    }
  }
  state.counters["trips"] = trips / static_cast<double>(state.iterations());
  state.counters["per_step"] = benchmark::Counter(
      kAgentSteps, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_AgentsBareDetour50(benchmark::State& state) {
  double trips = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Fight& f = Level(kEnemies);
    const Walks& walks = WalksOf(f);
    auto crowd = std::make_unique<RawCrowdBaseline>(f.nav()->navMesh(), 128);
    std::vector<int> ids;
    std::vector<bool> toB(walks.a.size(), true);
    for (size_t i = 0; i < walks.a.size(); ++i) {
      ids.push_back(crowd->AddAgent(walks.a[i], kAgentRadius, kAgentHeight, kChaseSpeed, kAgentAccel));
      crowd->SetTarget(ids.back(), walks.b[i]);
    }
    state.ResumeTiming();
    for (int t = 0; t < kAgentSteps; ++t) {
      crowd->Update(kDt);
      for (size_t i = 0; i < ids.size(); ++i) {
        if (ids[i] < 0 || !crowd->NearTarget(ids[i], 0.3f)) continue;
        ++trips;
        toB[i] = !toB[i];
        crowd->SetTarget(ids[i], toB[i] ? walks.b[i] : walks.a[i]);
      }
    }
    state.PauseTiming();
    crowd.reset();
    state.ResumeTiming();
  }
  state.counters["trips"] = trips / static_cast<double>(state.iterations());
  state.counters["per_step"] = benchmark::Counter(
      kAgentSteps, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// ------------------------------------------------------------------ animation

void BM_Animation50(benchmark::State& state) {
  Fight& f = Level(kEnemies);
  for (auto _ : state) f.anim()->PostUpdate();
  PerEnemy(state, kEnemies);
  state.counters["animators"] = static_cast<double>(f.anim()->count());
}

}  // namespace

// In this order: the fight first, the empty level, then the fight again for the parts;
// the agent steps walk the soldiers out of the fight, so they come last.
// A fixed stretch of the fight, a minute of play with four changes of place, so that
// every run measures the same frames whatever the machine.
BENCHMARK(BM_Frame50Enemies)->Unit(benchmark::kMillisecond)->Iterations(kFightFrames);
BENCHMARK(BM_FrameEmptyLevel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VisionSearch50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VisionBareRays50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Animation50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Agents50)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(3);
BENCHMARK(BM_AgentsBareDetour50)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(3);

int main(int argc, char** argv) {
  const int status = bench::RunWithRatios(argc, argv,
                              {{"frame: 50 enemies / empty level", "BM_Frame50Enemies", "BM_FrameEmptyLevel"},
                               {"vision: searches / bare Bullet sight rays", "BM_VisionSearch50", "BM_VisionBareRays50"},
                               {"agents: engine crowd / bare Detour crowd", "BM_Agents50", "BM_AgentsBareDetour50"}});
  fight.reset();  // before static destruction starts
  return status;
}
