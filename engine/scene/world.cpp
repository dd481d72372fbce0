/*
 * Runs a world of game objects: it owns them, calls their components frame by frame and swaps
 * scenes. Tick is the centre: it sets the clock, runs pending Starts, fixed steps, update, late
 * update and end of frame, then carries out queued destroys and scene loads. Refresh flips a
 * subtree's active flags, then enables or disables its components; a newly enabled component waits
 * for Start before joining the per-step lists. Instantiate, Clone and scene builds hold new roots
 * staged, thus inactive, until StageEnd. Destroy and LoadScene just queue work, so a callback may
 * call them on its own object or scene.
 */
#include "engine/scene/world.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "engine/base/log.h"
#include "engine/scene/routine_task.h"

namespace engine {

World* World::current_ = nullptr;

namespace {

// Shared by all worlds. std::less<> lets the maps be searched with a string_view without building
// a string first.
struct Registries {
  std::map<std::string, SceneDefinition, std::less<>> scenes;
  std::map<std::string, PrefabBuilder, std::less<>> prefabs;
};
Registries& Reg() {
  // Built on first use, so templates and scenes may be registered from static initialisers
  // whatever order those run in.
  static Registries r;
  return r;
}

const TimeState kNoWorldTime{};
constexpr int kUpdate = 0, kFixed = 1, kLate = 2;
// Indexed by kUpdate, kFixed and kLate, as are lists_ and a component's slot_; the orders must
// stay in step.
constexpr uint8_t kListBit[3] = {kCallsUpdate, kCallsFixedUpdate, kCallsLateUpdate};
enum Phase { kPhaseFixed, kPhaseUpdate, kPhaseEndOfFrame };

}  // namespace

// What an asynchronous load carries from one frame to the next: the next stage to build, and the
// roots built so far, which stay staged until activation.
struct World::AsyncLoad {
  std::shared_ptr<AsyncOperation> op;
  std::string name;
  const SceneDefinition* def = nullptr;
  Scene* scene = nullptr;
  size_t nextStage = 0;
  std::vector<GameObject*> roots;
};

// ---------------------------------------------------------------------------
// Construction

World::World() {
  persistent_.world_ = this;
  persistent_.name_ = "DontDestroyOnLoad";
  // Scenes kept in scenes_ are numbered from 1, so -1 marks objects that outlive scene changes.
  persistent_.handle_ = -1;
  persistent_.loaded_ = true;
  // A world starts with an unnamed, loaded scene, so activeScene_ can be read by CreateGameObject
  // before any scene has been loaded.
  auto s = std::make_unique<Scene>();
  s->world_ = this;
  s->name_ = "";
  s->handle_ = 1;
  s->loaded_ = true;
  activeScene_ = s.get();
  scenes_.push_back(std::move(s));
  current_ = this;
}

World::~World() {
  World* prev = current_;
  current_ = this;  // components' OnDestroy may still ask for the world
  // An OnDestroy may create new objects, so the roots are gathered afresh up to four times; the
  // loop ends early once none are left.
  for (size_t pass = 0; pass < 4; ++pass) {
    std::vector<GameObject*> roots;
    for (auto& go : objects_)
      if (go && !go->transform()->parent()) roots.push_back(go.get());
    if (roots.empty()) break;
    for (GameObject* r : roots)
      if (r->Life()->alive) DestroyNow(r);
  }
  // Tasks and systems go after the objects, so that callbacks run by the destruction above still
  // find them in place.
  for (auto& t : tasks_) FinishTask(t.get());
  tasks_.clear();
  objects_.clear();
  systems_.clear();
  // Puts back whichever world was current before, or none if it was this one, so current_ never
  // points at a destroyed world from here.
  current_ = (prev == this) ? nullptr : prev;
}

World& World::Get() {
  if (!current_) {
    log::Error("engine: no current World");
    std::abort();
  }
  return *current_;
}

// ---------------------------------------------------------------------------
// Time and the frame loop

void World::SetTimeScale(float s) {
  if (!std::isfinite(s) || s < 0) {
    log::Once(LogLevel::Warning, "timescale-bad", "time scale must be a finite value >= 0; ignored");
    return;
  }
  // Stored apart from time_.timeScale, so a scale set during a freeze takes effect when the last
  // freeze is popped.
  unfrozenTimeScale_ = std::min(s, 100.f);
  ApplyTimeScale();
}

World::FreezeToken World::PushFreeze(float scale) {
  if (!std::isfinite(scale) || scale < 0) scale = 0;
  // The token names this freeze alone, so overlapping freezes can be popped in any order. Popping
  // a token that is no longer held removes nothing.
  const FreezeToken token = nextFreeze_++;
  freezes_.push_back({token, std::min(scale, 100.f)});
  ApplyTimeScale();
  return token;
}

void World::PopFreeze(FreezeToken token) {
  std::erase_if(freezes_, [token](const Freeze& f) { return f.token == token; });
  ApplyTimeScale();
}

// While freezes are held, the lowest of their scales replaces the normal one. With a normal scale
// of 1 and freezes of 0.2 and 0 the result is 0; popping the 0 gives 0.2, popping the other gives
// 1 again.
void World::ApplyTimeScale() {
  float s = unfrozenTimeScale_;
  if (!freezes_.empty()) {
    s = freezes_.front().scale;
    for (const Freeze& f : freezes_) s = std::min(s, f.scale);
  }
  time_.timeScale = s;
}

// Advances the world by one frame. The order matters: Starts come before updates, late updates see
// what updates and routines did, and destroys and scene swaps come last, when no per-step list is
// being walked by this frame.
void World::Tick(float realDelta) {
  World* prevCurrent = current_;
  current_ = this;
  if (!std::isfinite(realDelta) || realDelta < 0) realDelta = 0;
  TimeState& t = time_;
  t.frameCount++;
  t.unscaledDeltaTime = realDelta;
  t.unscaledTime += realDelta;
  t.realtimeSinceStartup += realDelta;
  // The cap applies before the scale. With a maximum of 0.25 and a scale of 0.5, a 1 second stall
  // gives 0.125. Pausing gives 0, yet Update and LateUpdate still run, with a deltaTime of 0.
  const float dt = (paused_ ? 0.f : std::min(realDelta, t.maximumDeltaTime)) * t.timeScale;
  t.deltaTime = dt;
  t.frameDeltaTime = dt;
  t.time += dt;
  // Moves a fifth of the way to the new value each frame: from 0.010 with a dt of 0.020 it becomes
  // 0.012. The first frame has no past value to blend with.
  t.smoothDeltaTime = t.frameCount == 1 ? dt : t.smoothDeltaTime + (dt - t.smoothDeltaTime) * 0.2f;

  RunPendingStarts();

  // Physics steps of fixed game-time length; a long stall runs a bounded number of them.
  const float fdt = t.fixedDeltaTime;
  if (fdt > 0 && std::isfinite(fdt)) {
    fixedAccumulator_ += dt;
    // With a maximum of 0.25 and a step of 0.0625 this is 4 + 1 = 5 steps at most; the extra one
    // takes up time left over from earlier frames.
    const int maxSteps = static_cast<int>(std::ceil(t.maximumDeltaTime / fdt)) + 1;
    int steps = 0;
    // The 0.9999 accepts a sum that rounding left a hair short of a full step, which would
    // otherwise slip to the next frame.
    while (fixedAccumulator_ >= fdt * 0.9999f && steps < maxSteps) {
      fixedAccumulator_ -= fdt;
      ++steps;
      t.fixedTime += fdt;
      t.inFixedTimeStep = true;
      // Code that reads deltaTime during a fixed step gets the step length; the frame's value is
      // put back below, before Starts and Update run.
      t.deltaTime = fdt;
      CallList(kFixed);
      for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->FixedStep(fdt);
      ResumeRoutines(kPhaseFixed);
      t.inFixedTimeStep = false;
      t.deltaTime = dt;
      // Components enabled during this step get their Start now, so they can take part in the next
      // step of the same frame.
      RunPendingStarts();
    }
    // Drops the backlog once the limit is hit, or each later frame would run the maximum too. With
    // a scale of 10, dt may be 2.5: five steps of 0.0625 leave 2.1875, cut here to 0.0625.
    if (steps == maxSteps) fixedAccumulator_ = std::min(fixedAccumulator_, fdt);
    // The tolerance in the loop can take slightly more than was there, leaving a tiny negative
    // remainder.
    if (fixedAccumulator_ < 0) fixedAccumulator_ = 0;
  }

  RunPendingStarts();
  CallList(kUpdate);
  ResumeRoutines(kPhaseUpdate);
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->PostUpdate();
  CallList(kLate);
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->PostLateUpdate();
  ResumeRoutines(kPhaseEndOfFrame);
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->EndFrame();

  // Delayed destroys that fell due.
  if (!delayedDestroy_.empty()) {
    std::vector<DelayedDestroy> due;
    // Due times are in scaled game time, so a pause or a zero scale holds them back. The life
    // token is looked at before the pointer, as the object may have died in the meantime.
    std::erase_if(delayedDestroy_, [&](const DelayedDestroy& d) {
      if (!d.life->alive) return true;
      if (d.at <= t.time) {
        due.push_back(d);
        return true;
      }
      return false;
    });
    for (auto& d : due)
      if (d.life->alive) Destroy(d.obj, 0);
  }
  ProcessDestroys();
  ProcessSceneLoads();
  // Scene activation runs OnDestroy, Awake and OnEnable, and may run a completion callback;
  // whatever they destroy goes in this same frame.
  ProcessDestroys();
  // With no world current beforehand, this one stays current after the tick.
  current_ = prevCurrent ? prevCurrent : this;
}

void World::Quit() {
  // Both loops go by index and read the size each time, since a callback may add objects or
  // components and make the vectors reallocate.
  for (size_t i = 0; i < objects_.size(); ++i) {
    GameObject* go = objects_[i].get();
    if (!go || !go->activeInHierarchy()) continue;
    for (size_t k = 0; k < go->components_.size(); ++k) go->components_[k]->OnApplicationQuit();
  }
}

void World::SetPaused(bool paused) {
  // Setting the same state again sends no second OnApplicationPause.
  if (paused_ == paused) return;
  paused_ = paused;
  for (size_t i = 0; i < objects_.size(); ++i) {
    GameObject* go = objects_[i].get();
    if (!go || !go->activeInHierarchy()) continue;
    for (size_t k = 0; k < go->components_.size(); ++k) go->components_[k]->OnApplicationPause(paused);
  }
}

// ---------------------------------------------------------------------------
// Per-step lists

void World::AddToLists(Component* c) {
  for (int i = 0; i < 3; ++i) {
    // A slot of -1 means not listed, so adding a component twice leaves a single entry.
    if ((c->callbacks_ & kListBit[i]) && c->slot_[i] < 0) {
      c->slot_[i] = static_cast<int32_t>(lists_[i].size());
      lists_[i].push_back(c);
    }
  }
}

void World::RemoveFromLists(Component* c) {
  for (int i = 0; i < 3; ++i) {
    if (c->slot_[i] >= 0) {
      // The entry is emptied, not erased, because a CallList further up the stack may be walking
      // this list by index. The gaps are closed at once only when no walk is under way.
      lists_[i][static_cast<size_t>(c->slot_[i])] = nullptr;
      c->slot_[i] = -1;
      listsDirty_ = true;
    }
  }
  if (listDepth_ == 0) CompactLists();
}

// Closes the gaps while keeping the call order, and gives each moved component its new slot: [A,
// null, C] becomes [A, C], and C's slot goes from 2 to 1. Must not run while listDepth_ is above
// 0.
void World::CompactLists() {
  if (!listsDirty_) return;
  for (int i = 0; i < 3; ++i) {
    auto& l = lists_[i];
    size_t w = 0;
    for (size_t r = 0; r < l.size(); ++r) {
      if (!l[r]) continue;
      l[r]->slot_[i] = static_cast<int32_t>(w);
      l[w++] = l[r];
    }
    l.resize(w);
  }
  listsDirty_ = false;
}

void World::CallList(int which) {
  ++listDepth_;
  auto& l = lists_[which];
  // The count is taken once, so a component added during the walk is first called on the next one.
  // Indexing, not iterators, survives the reallocation such an addition can cause.
  const size_t n = l.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = l[i];
    if (!c) continue;
    switch (which) {
      case kUpdate: c->Update(); break;
      case kFixed: c->FixedUpdate(); break;
      default: c->LateUpdate(); break;
    }
  }
  --listDepth_;
  if (listDepth_ == 0) CompactLists();
}

// Runs Start on queued components, then puts them on the per-step lists. Start may enable further
// components, so batches repeat, up to 16 a call; what is left stays queued for the next call,
// which keeps an endless chain of spawns from hanging the frame.
void World::RunPendingStarts() {
  for (int guard = 0; guard < 16 && !pendingStarts_.empty(); ++guard) {
    auto batch = std::move(pendingStarts_);
    pendingStarts_.clear();
    for (auto& r : batch) {
      Component* c = r.get();
      if (!c) continue;
      c->startQueued_ = false;
      if (c->started_ || !c->enableCalled_) continue;  // disabled before its Start: later
      // Set before the call, so a component that switches itself off and on within Start is not
      // queued for a second one.
      c->started_ = true;
      c->Start();
      if (c->Life()->alive && c->enableCalled_) AddToLists(c);
    }
  }
}

// ---------------------------------------------------------------------------
// Activation

void World::ActivateComponent(Component* c) {
  GameObject* go = c->go_;
  if (!go->activeInHierarchy_) return;
  if (!c->awoken_) {
    // Awake doesn't depend on enabled_: a disabled component on an active object is still awoken.
    c->awoken_ = true;
    c->Awake();
    if (!c->Life()->alive || !go->activeInHierarchy_) return;
  }
  if (c->enabled_ && !c->enableCalled_) {
    // Set ahead of OnEnable, so that a component disabling itself in there is seen as enabled by
    // DeactivateComponent and gets its OnDisable.
    c->enableCalled_ = true;
    c->OnEnable();
    if (!c->enableCalled_) return;  // disabled itself in OnEnable
    if (c->started_) AddToLists(c);
    else if (!c->startQueued_) {
      c->startQueued_ = true;
      pendingStarts_.emplace_back(c);
    }
  }
}

void World::DeactivateComponent(Component* c) {
  if (!c->enableCalled_) return;
  // Cleared first, so a nested call from OnDisable returns at once. A Start still queued is passed
  // over by RunPendingStarts and queued again on the next enable.
  c->enableCalled_ = false;
  RemoveFromLists(c);
  c->OnDisable();
}

void World::ComponentAttached(Component* c) {
  if (c->go_->activeInHierarchy_) ActivateComponent(c);
}

void World::OnComponentEnabledChanged(Component* c) {
  // On an inactive object the new enabled_ value is just kept; Refresh acts on it when the object
  // becomes active.
  if (!c->go_->activeInHierarchy_) return;
  if (c->enabled_) ActivateComponent(c);
  else DeactivateComponent(c);
}

// Works out anew which objects below go are active, then tells their components. Flags for the
// whole subtree are set before the first callback, so callbacks see a settled hierarchy; switching
// off comes before switching on.
void World::Refresh(GameObject* go, bool parentActive) {
  // Callbacks may change the hierarchy and re-enter Refresh, so each depth has its own pair of
  // lists, reused between calls. They are held by pointer so that growing refreshLists_ doesn't
  // move a pair in use.
  if (refreshLists_.size() <= refreshDepth_) refreshLists_.push_back(std::make_unique<RefreshLists>());
  RefreshLists& lists = *refreshLists_[refreshDepth_];
  std::vector<GameObject*>& on = lists.on;
  std::vector<GameObject*>& off = lists.off;
  on.clear();
  off.clear();
  ++refreshDepth_;
  struct Leave {
    size_t& depth;
    ~Leave() { --depth; }
  } leave{refreshDepth_};
  struct Walker {
    static void Walk(GameObject* g, bool parentOn, std::vector<GameObject*>& on, std::vector<GameObject*>& off) {
      bool now = parentOn && g->activeSelf_ && !g->staged_;
      if (now != g->activeInHierarchy_) {
        g->activeInHierarchy_ = now;
        (now ? on : off).push_back(g);
      } else {
        return;  // children depend only on this object's state, which did not change
      }
      for (Transform* ch : g->transform_->children_) Walk(ch->gameObject(), now, on, off);
    }
  };
  Walker::Walk(go, parentActive, on, off);

  for (GameObject* g : off) {
    for (size_t k = 0; k < g->components_.size(); ++k) {
      Component* c = g->components_[k].get();
      DeactivateComponent(c);
      StopRoutinesOf(c);
    }
  }
  for (GameObject* g : on) {
    Ref<GameObject> keep(g);
    for (size_t k = 0; k < g->components_.size(); ++k) {
      // An earlier component's callback may have switched the object off again or ended it, and
      // then the rest must not be enabled.
      if (!keep || !g->activeInHierarchy_) break;
      ActivateComponent(g->components_[k].get());
    }
  }
}

void World::OnHierarchyChanged(GameObject* go) {
  Transform* p = go->transform_->parent_;
  // A root counts as having an active parent, so its own activeSelf_ and staged_ decide.
  bool parentActive = p ? p->gameObject()->activeInHierarchy_ : true;
  Refresh(go, parentActive);
}

// ---------------------------------------------------------------------------
// Objects

GameObject* World::CreateGameObject(std::string name, Transform* parent) {
  auto* go = new GameObject(*this, std::move(name));
  // DestroyNow finds the object's entry in objects_ by this index.
  go->worldIndex_ = objects_.size();
  objects_.emplace_back(go);
  ++liveObjects_;
  // Objects made by a scene's build stages belong to that scene, though another is still active.
  go->sceneHandle_ = buildingScene_ ? buildingScene_->handle_ : activeScene_->handle_;
  if (parent) {
    go->transform_->parent_ = parent;
    parent->children_.push_back(go->transform_);
  } else if (stagingDepth_ > 0) {
    // Just roots need holding back: a child made under a staged root is inactive because its
    // parent is.
    go->staged_ = true;
    stagedRoots_.push_back(go);
  }
  OnHierarchyChanged(go);
  return go;
}

size_t World::ObjectCount() const { return liveObjects_; }

size_t World::ScheduledCount(ComponentCallbacks call) const {
  size_t n = 0;
  for (int i = 0; i < 3; ++i)
    if (kListBit[i] == call) n += lists_[i].size() - static_cast<size_t>(std::count(lists_[i].begin(), lists_[i].end(), nullptr));
  return n;
}

void World::Destroy(Object* obj, float delaySeconds) {
  if (!obj || !obj->Life()->alive) return;
  // A negative, infinite or NaN delay counts as none, and the object goes in the next
  // ProcessDestroys.
  if (delaySeconds > 0 && std::isfinite(delaySeconds)) {
    delayedDestroy_.push_back({time_.time + delaySeconds, obj->Life(), obj});
    return;
  }
  if (auto* t = dynamic_cast<Transform*>(obj)) {
    log::Warning("Destroy: a Transform can't be destroyed on its own; destroy its GameObject '" +
                 t->gameObject()->name() + "'");
    return;
  }
  // Queues an object once however often it is destroyed before the queue runs.
  if (obj->destroyPending_) return;
  obj->destroyPending_ = true;
  pendingDestroy_.emplace_back(obj, obj->Life());
}

void World::ProcessDestroys() {
  // OnDestroy may queue more objects, which go in a further round, up to 32 a call; any beyond
  // that wait for the next call.
  for (int guard = 0; guard < 32 && !pendingDestroy_.empty(); ++guard) {
    // An entry may have died already as part of an earlier one (a child of a destroyed
    // parent) or with its scene: its life says so.
    auto batch = std::move(pendingDestroy_);
    pendingDestroy_.clear();
    for (auto& [o, life] : batch) {
      if (!life->alive) continue;
      if (auto* go = dynamic_cast<GameObject*>(o)) DestroyNow(go);
      else if (auto* c = dynamic_cast<Component*>(o)) DestroyComponentNow(c);
    }
  }
  // Compact the object list once enough slots are free.
  if (objects_.size() > 64 && liveObjects_ * 2 < objects_.size()) {
    // Runs when more than half of over 64 entries are free: 49 live objects in 100 entries are
    // packed, 50 are not. Order is kept, so searches still go from oldest to newest.
    size_t w = 0;
    for (size_t r = 0; r < objects_.size(); ++r) {
      if (!objects_[r]) continue;
      objects_[r]->worldIndex_ = w;
      if (w != r) objects_[w] = std::move(objects_[r]);
      ++w;
    }
    objects_.resize(w);
  }
}

// Destroys a whole subtree at once. Components are all disabled first, then OnDestroy runs, and
// objects are freed last, so a callback can still reach other objects of the tree.
void World::DestroyNow(GameObject* root) {
  std::vector<GameObject*> tree;
  struct Collect {
    static void Run(GameObject* g, std::vector<GameObject*>& out) {
      out.push_back(g);
      for (Transform* c : g->transform_->children_) Run(c->gameObject(), out);
    }
  };
  Collect::Run(root, tree);
  std::vector<std::shared_ptr<LifeToken>> lives;
  for (GameObject* g : tree) lives.push_back(g->Life());

  // Marked before any callback runs, so a Destroy call on one of these objects from a callback is
  // not queued.
  for (GameObject* g : tree) g->destroyPending_ = true;
  for (GameObject* g : tree) {
    for (size_t k = 0; k < g->components_.size(); ++k) {
      Component* c = g->components_[k].get();
      DeactivateComponent(c);
      StopRoutinesOf(c);
    }
  }
  for (GameObject* g : tree) {
    for (size_t k = 0; k < g->components_.size(); ++k) {
      Component* c = g->components_[k].get();
      if (c->awoken_ && !c->destroyPending_) {
        c->destroyPending_ = true;
        c->OnDestroy();
      }
      StopRoutinesOf(c);  // OnDestroy may have started one
    }
  }
  // Detach the subtree and drop it.
  Transform* rt = root->transform_;
  if (rt->parent_) {
    auto& s = rt->parent_->children_;
    s.erase(std::find(s.begin(), s.end(), rt));
    rt->parent_ = nullptr;
    // The parent no longer plays a part in the world pose, so the kept one is out of date.
    rt->MarkChanged();
  }
  // Otherwise a staged root destroyed during a build would leave a dangling pointer for StageEnd.
  std::erase(stagedRoots_, root);
  for (GameObject* g : tree) {
    for (auto& c : g->components_) {
      // Tokens can outlive their object, so queued and delayed destroys held elsewhere learn of
      // its death from them.
      c->Life()->alive = false;
      for (int i = 0; i < 3; ++i) {
        // A callback above may have put a component back on a list after it was taken off; no list
        // may keep a pointer to it once it is freed.
        if (c->slot_[i] >= 0) {
          lists_[i][static_cast<size_t>(c->slot_[i])] = nullptr;
          c->slot_[i] = -1;
          listsDirty_ = true;
        }
      }
    }
    g->Life()->alive = false;
  }
  for (GameObject* g : tree) {
    size_t idx = g->worldIndex_;
    // The entry is left empty, so the worldIndex_ of other objects and any loop over objects_ by
    // index stay valid.
    objects_[idx].reset();
    --liveObjects_;
  }
  if (listDepth_ == 0) CompactLists();
}

void World::DestroyComponentNow(Component* c) {
  GameObject* go = c->go_;
  // The Transform lives as long as its GameObject and is never removed alone.
  if (!go || c == go->transform_) return;
  DeactivateComponent(c);
  StopRoutinesOf(c);
  // A component that was never awoken gets no OnDestroy.
  if (c->awoken_) c->OnDestroy();
  StopRoutinesOf(c);
  c->Life()->alive = false;
  for (int i = 0; i < 3; ++i) {
    if (c->slot_[i] >= 0) {
      lists_[i][static_cast<size_t>(c->slot_[i])] = nullptr;
      c->slot_[i] = -1;
      listsDirty_ = true;
    }
  }
  auto& v = go->components_;
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i].get() == c) {
      v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
  if (listDepth_ == 0) CompactLists();
}

void World::DontDestroyOnLoad(GameObject* go) {
  if (!go) return;
  // UnloadScene picks roots by scene handle, so marking the root keeps its whole tree, even when
  // go is a child.
  GameObject* root = go->transform_->root()->gameObject();
  root->sceneHandle_ = persistent_.handle_;
}

GameObject* World::Find(std::string_view name) const {
  size_t slash = name.find('/');
  if (slash != std::string_view::npos) {
    std::string_view first = name.substr(0, slash);
    for (auto& go : objects_) {
      // A path starts at a root: "a/b/c" looks for a root "a", then asks its transform for "b/c".
      // If that fails or finds an inactive object, other roots named "a" are tried. A name without
      // a slash matches an active object at any depth.
      if (!go || go->staged_ || go->transform_->parent_ || go->name() != first) continue;
      Transform* t = go->transform_->Find(name.substr(slash + 1));
      if (t && t->gameObject()->activeInHierarchy_) return t->gameObject();
    }
    return nullptr;
  }
  for (auto& go : objects_)
    if (go && go->activeInHierarchy_ && go->name() == name) return go.get();
  return nullptr;
}

GameObject* World::FindWithTag(std::string_view tag) const {
  for (auto& go : objects_)
    if (go && go->activeInHierarchy_ && go->tag_ == tag) return go.get();
  return nullptr;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (auto& go : objects_)
    if (go && go->activeInHierarchy_ && go->tag_ == tag) out.push_back(go.get());
  return out;
}

// ---------------------------------------------------------------------------
// Templates and clones

void World::RegisterPrefab(std::string name, PrefabBuilder builder) { Reg().prefabs[std::move(name)] = std::move(builder); }
bool World::PrefabExists(std::string_view name) { return Reg().prefabs.find(name) != Reg().prefabs.end(); }

void World::StageBegin() { ++stagingDepth_; }

// Lets staged roots go live. Callers lower stagingDepth_ themselves beforehand, since a nested
// Instantiate ends its own staging without activating anything.
void World::StageEnd(const std::vector<GameObject*>& roots) {
  for (GameObject* r : roots) r->staged_ = false;
  for (GameObject* r : roots) {
    if (!r->Life()->alive) continue;
    Transform* p = r->transform_->parent_;
    Refresh(r, p ? p->gameObject()->activeInHierarchy_ : true);
  }
}

namespace {
void Place(GameObject* root, const Vec3* pos, const Quat* rot, Transform* parent) {
  // The parent comes first, without keeping the world pose; position and rotation are world
  // values, so setting them before would let the new parent shift them.
  if (parent) root->transform()->SetParent(parent, false);
  if (pos) root->transform()->SetPosition(*pos);
  if (rot) root->transform()->SetRotation(*rot);
}
}  // namespace

GameObject* World::Instantiate(const PrefabBuilder& builder, const Vec3* pos, const Quat* rot, Transform* parent) {
  if (!builder) return nullptr;
  // Splits this call's roots from those of an enclosing build: with 2 already staged the mark is
  // 2, and entries from index 2 on are ours.
  const size_t mark = stagedRoots_.size();
  StageBegin();
  GameObject* root = builder();
  --stagingDepth_;
  std::vector<GameObject*> mine(stagedRoots_.begin() + static_cast<std::ptrdiff_t>(mark), stagedRoots_.end());
  stagedRoots_.resize(mark);
  // Placed while still staged, so Awake and OnEnable already see the final pose and parent.
  if (root && root->Life()->alive) Place(root, pos, rot, parent);
  if (stagingDepth_ > 0) {
    // Inside a scene build or another instantiate: go live together with that.
    stagedRoots_.insert(stagedRoots_.end(), mine.begin(), mine.end());
  } else {
    StageEnd(mine);
  }
  return root;
}

GameObject* World::Instantiate(std::string_view prefabName, const Vec3* pos, const Quat* rot, Transform* parent) {
  auto it = Reg().prefabs.find(prefabName);
  if (it == Reg().prefabs.end()) {
    log::Once(LogLevel::Error, "prefab-" + std::string(prefabName),
              "Instantiate: no template named '" + std::string(prefabName) + "'");
    return nullptr;
  }
  return Instantiate(it->second, pos, rot, parent);
}

// Copies a whole subtree by running the copier as a template builder, so the copies are staged and
// nothing wakes until the tree is complete. The clone's scene is the one being built or the active
// one, not the original's.
GameObject* World::Clone(GameObject* original, const Vec3* pos, const Quat* rot, Transform* parent) {
  if (!original || !original->Life()->alive) return nullptr;
  struct Copier {
    World* w;
    GameObject* Copy(GameObject* src, Transform* newParent) {
      GameObject* dst = w->CreateGameObject(src->name(), newParent);
      dst->tag_ = src->tag_;
      dst->layer_ = src->layer_;
      dst->activeSelf_ = src->activeSelf_;
      Transform* st = src->transform_;
      dst->transform_->localPosition_ = st->localPosition_;
      dst->transform_->localRotation_ = st->localRotation_;
      dst->transform_->localScale_ = st->localScale_;
      dst->transform_->MarkChanged();  // no pose read while it was being made may stand
      // Starts at 1 because entry 0 is the Transform, which CreateGameObject made and whose pose
      // was copied above.
      for (size_t k = 1; k < src->components_.size(); ++k) {
        Component* c = src->components_[k].get();
        Component* copy = c->CloneComponent();
        if (!copy) {
          log::Once(LogLevel::Warning, std::string("clone-") + typeid(*c).name(),
                    std::string("Clone: a component of '") + src->name() + "' can't be copied; left out");
          continue;
        }
        dst->Attach(copy, c->callbacks_);
      }
      for (Transform* ch : st->children_) Copy(ch->gameObject(), dst->transform_);
      return dst;
    }
  };
  // Captures by reference, which is fine because Instantiate calls the builder before it returns.
  PrefabBuilder b = [&]() { return Copier{this}.Copy(original, nullptr); };
  if (!pos && !rot && !parent) {
    // The copy holds the original's local pose but has no parent. For an original at local (1,0,0)
    // under a plain parent at (10,0,0), this places the clone at (11,0,0) instead of (1,0,0).
    // Scale stays the local one.
    Vec3 p = original->transform()->position();
    Quat q = original->transform()->rotation();
    return Instantiate(b, &p, &q, nullptr);
  }
  return Instantiate(b, pos, rot, parent);
}

// ---------------------------------------------------------------------------
// Scenes

void World::RegisterScene(std::string name, SceneDefinition def) { Reg().scenes[std::move(name)] = std::move(def); }
void World::RegisterScene(std::string name, SceneStage build) {
  SceneDefinition d;
  d.stages.push_back(std::move(build));
  RegisterScene(std::move(name), std::move(d));
}
bool World::SceneExists(std::string_view name) { return Reg().scenes.find(name) != Reg().scenes.end(); }
// Names come out in sorted order, as the map keeps them.
std::vector<std::string> World::SceneNames() {
  std::vector<std::string> out;
  for (const auto& [name, def] : Reg().scenes) out.push_back(name);
  return out;
}

Scene* World::SceneByHandle(int handle) {
  // The persistent scene is not in scenes_, so it is checked separately.
  if (handle == persistent_.handle_) return &persistent_;
  for (auto& s : scenes_)
    if (s->handle_ == handle) return s.get();
  return nullptr;
}

std::vector<GameObject*> Scene::GetRootGameObjects() const {
  std::vector<GameObject*> out;
  if (!world_) return out;
  for (auto& go : world_->objects_)
    if (go && !go->staged_ && !go->transform()->parent() && go->sceneHandle_ == handle_) out.push_back(go.get());
  return out;
}

bool World::LoadScene(std::string_view name) {
  if (!SceneExists(name)) {
    log::Once(LogLevel::Error, "scene-" + std::string(name), "LoadScene: no scene named '" + std::string(name) + "'");
    return false;
  }
  // The swap happens at the end of Tick. A second call before then replaces the first, while an
  // unknown name leaves an earlier request standing.
  pendingLoad_ = std::string(name);
  return true;
}

std::shared_ptr<AsyncOperation> World::LoadSceneAsync(std::string_view name) {
  auto it = Reg().scenes.find(name);
  if (it == Reg().scenes.end()) {
    log::Once(LogLevel::Error, "scene-" + std::string(name),
              "LoadSceneAsync: no scene named '" + std::string(name) + "'");
    return nullptr;
  }
  auto load = std::make_unique<AsyncLoad>();
  load->op = std::make_shared<AsyncOperation>();
  load->name = std::string(name);
  // Map entries don't move when others are added, so this pointer holds across frames. Registering
  // the same name again replaces the definition in place, and a load under way sees the new one.
  load->def = &it->second;
  auto op = load->op;
  asyncLoads_.push_back(std::move(load));
  return op;
}

void World::BuildSceneInto(Scene* s, const SceneDefinition& def, size_t from, size_t to) {
  // Saved and restored so that a build started inside another hands back the right scene.
  Scene* prevBuilding = buildingScene_;
  buildingScene_ = s;
  for (size_t i = from; i < to && i < def.stages.size(); ++i) {
    if (def.stages[i]) def.stages[i]();
  }
  buildingScene_ = prevBuilding;
}

void World::UnloadScene(Scene* s) {
  if (!s) return;
  for (GameObject* r : s->GetRootGameObjects())
    if (r->Life()->alive) DestroyNow(r);
  // Systems are told after the scene's objects are gone, so they can drop what remains under that
  // handle.
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnSceneUnloaded(s->handle_);
  s->loaded_ = false;
}

// Carries out the pending immediate load, then moves the oldest asynchronous one forward. A new
// scene is built, staged, while the old one still exists, so both are in memory for a time.
void World::ProcessSceneLoads() {
  auto newScene = [this](const std::string& name) {
    auto s = std::make_unique<Scene>();
    s->world_ = this;
    s->name_ = name;
    s->handle_ = nextSceneHandle_++;
    Scene* raw = s.get();
    scenes_.push_back(std::move(s));
    return raw;
  };
  // The old scene's OnDestroy calls come before the new scene's Awake calls. activeScene_ is
  // switched before StageEnd, so objects created in those Awakes belong to the new scene.
  auto activate = [this](Scene* s, std::vector<GameObject*>& roots) {
    Scene* old = activeScene_;
    UnloadScene(old);
    std::erase_if(scenes_, [&](const std::unique_ptr<Scene>& p) { return p.get() == old; });
    activeScene_ = s;
    s->loaded_ = true;
    StageEnd(roots);
  };

  if (!pendingLoad_.empty()) {
    std::string name = std::move(pendingLoad_);
    pendingLoad_.clear();
    auto it = Reg().scenes.find(name);
    if (it != Reg().scenes.end()) {
      Scene* s = newScene(name);
      const size_t mark = stagedRoots_.size();
      StageBegin();
      BuildSceneInto(s, it->second, 0, it->second.stages.size());
      --stagingDepth_;
      std::vector<GameObject*> roots(stagedRoots_.begin() + static_cast<std::ptrdiff_t>(mark), stagedRoots_.end());
      stagedRoots_.resize(mark);
      activate(s, roots);
    }
  }

  // Asynchronous loads advance one stage a frame; activation waits for permission.
  if (!asyncLoads_.empty()) {
    // Just the front load advances; one waiting for permission to activate holds up those behind
    // it.
    AsyncLoad& l = *asyncLoads_.front();
    if (!l.scene) l.scene = newScene(l.name);
    const size_t total = l.def->stages.size();
    if (l.nextStage < total) {
      const size_t mark = stagedRoots_.size();
      StageBegin();
      BuildSceneInto(l.scene, *l.def, l.nextStage, l.nextStage + 1);
      --stagingDepth_;
      l.roots.insert(l.roots.end(), stagedRoots_.begin() + static_cast<std::ptrdiff_t>(mark), stagedRoots_.end());
      stagedRoots_.resize(mark);
      ++l.nextStage;
      // Building fills the first 0.9: three stages give 0.3, 0.6 and 0.9. Activation comes a frame
      // later at the earliest and sets 1.
      l.op->progress_ = 0.9f * static_cast<float>(l.nextStage) / static_cast<float>(total);
    } else {
      l.op->progress_ = 0.9f;
      if (l.op->allowSceneActivation) {
        // Taken off the queue before activating, so a callback that starts another asynchronous
        // load can't disturb this one.
        auto load = std::move(asyncLoads_.front());
        asyncLoads_.erase(asyncLoads_.begin());
        activate(load->scene, load->roots);
        load->op->progress_ = 1.f;
        load->op->done_ = true;
        if (load->op->completed) load->op->completed();
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Conveniences

GameObject* CreateGameObject(std::string name, Transform* parent) {
  return World::Get().CreateGameObject(std::move(name), parent);
}
void Destroy(Object* obj, float delay) {
  // Without a current world this does nothing, whereas CreateGameObject aborts, as it has to
  // return an object.
  if (World* w = World::Current()) w->Destroy(obj, delay);
}
void DontDestroyOnLoad(GameObject* go) {
  if (World* w = World::Current()) w->DontDestroyOnLoad(go);
}

namespace Time {
const TimeState& State() {
  World* w = World::Current();
  // With no world, callers read a default TimeState, so the reference is valid either way.
  return w ? w->time() : kNoWorldTime;
}
void SetTimeScale(float s) {
  if (World* w = World::Current()) w->SetTimeScale(s);
}
}  // namespace Time

}  // namespace engine
