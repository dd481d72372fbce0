#pragma once
// The world: every live GameObject, the frame loop with its lifecycle calls, time,
// routines, deferred destruction, scenes and templates. One World is current at a
// time (World::Current()); tests make their own and step it with a manual clock.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/base/types.h"
#include "engine/scene/game_object.h"
#include "engine/scene/routine.h"

namespace engine {

// Clocks are doubles: a float stops advancing by a 60 Hz frame after about six days
// (2^19 s), and a phone left paused on the menu gets there. Deltas stay float.
struct TimeState {
  double time = 0;              // game time at the start of this frame
  float deltaTime = 0;          // scaled; fixedDeltaTime inside FixedUpdate
  double unscaledTime = 0;
  float unscaledDeltaTime = 0;
  double fixedTime = 0;
  float fixedDeltaTime = 0.02f;
  float fixedUnscaledDeltaTime = 0.02f;
  float timeScale = 1;
  float smoothDeltaTime = 0;
  float maximumDeltaTime = 1.0f / 3.0f;  // bounds the physics catch-up after a stall
  double realtimeSinceStartup = 0;
  int frameCount = 0;
  bool inFixedTimeStep = false;
  float frameDeltaTime = 0;     // this frame's scaled delta, also inside FixedUpdate
};

// Engine services hooked into the frame (physics, navigation, animation, rendering).
class WorldSystem {
 public:
  virtual ~WorldSystem() = default;
  virtual void FixedStep(float /*dt*/) {}  // after every FixedUpdate pass
  virtual void PostUpdate() {}              // after Update and routines, before LateUpdate
  virtual void PostLateUpdate() {}          // after LateUpdate
  virtual void EndFrame() {}                // after end-of-frame routines, before destroys
  virtual void OnSceneUnloaded(int /*sceneHandle*/) {}
};

class Scene {
 public:
  const std::string& name() const { return name_; }
  int handle() const { return handle_; }
  bool isLoaded() const { return loaded_; }
  std::vector<GameObject*> GetRootGameObjects() const;

 private:
  friend class World;
  World* world_ = nullptr;
  std::string name_;
  int handle_ = 0;
  bool loaded_ = false;
};

using SceneStage = std::function<void()>;
struct SceneDefinition {
  std::vector<SceneStage> stages;  // one per frame when loaded asynchronously
};

class AsyncOperation {
 public:
  float progress() const { return progress_; }   // 0..0.9 while building, 1 when done
  bool isDone() const { return done_; }
  bool allowSceneActivation = true;
  std::function<void()> completed;

 private:
  friend class World;
  float progress_ = 0;
  bool done_ = false;
};

// A template: builds an object tree and returns its root. Instantiate makes the tree
// live only after it is placed, so Awake sees the final position and parent.
using PrefabBuilder = std::function<GameObject*()>;

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  static World* Current() { return current_; }
  static World& Get();  // the current world; logs and aborts if there is none
  void MakeCurrent() { current_ = this; }

  // ---- frame loop ----
  // Advances one frame by `realDelta` seconds of real time.
  void Tick(float realDelta);
  void Quit();  // OnApplicationQuit to every live component
  void SetPaused(bool paused);  // focus loss/backgrounding: OnApplicationPause
  bool paused() const { return paused_; }

  TimeState& time() { return time_; }
  const TimeState& time() const { return time_; }
  // The scale time runs at once no freeze is held. NaN/negative refused; clamped to
  // [0, 100]. While a freeze is held this only changes what time comes back to.
  void SetTimeScale(float s);
  // Freezes nest: a pause over the briefing, the console over the pause. Each holder
  // pushes its own freeze and pops it by token, in any order; the time scale is the
  // lowest scale of the freezes held (0 for a plain freeze) while any is held, and the
  // last scale set through SetTimeScale once the last one is popped. Popping an unknown
  // or already popped token does nothing, so a holder may release twice.
  using FreezeToken = uint64_t;
  FreezeToken PushFreeze(float scale = 0);
  void PopFreeze(FreezeToken token);
  bool frozen() const { return !freezes_.empty(); }
  float unfrozenTimeScale() const { return unfrozenTimeScale_; }

  // ---- objects ----
  GameObject* CreateGameObject(std::string name = "GameObject", Transform* parent = nullptr);
  void Destroy(Object* obj, float delaySeconds = 0);
  void DontDestroyOnLoad(GameObject* go);
  GameObject* Instantiate(std::string_view prefabName, const Vec3* position = nullptr,
                          const Quat* rotation = nullptr, Transform* parent = nullptr);
  GameObject* Instantiate(const PrefabBuilder& builder, const Vec3* position = nullptr,
                          const Quat* rotation = nullptr, Transform* parent = nullptr);
  // Copies a live object tree (components through CloneComponent).
  GameObject* Clone(GameObject* original, const Vec3* position = nullptr,
                    const Quat* rotation = nullptr, Transform* parent = nullptr);

  GameObject* Find(std::string_view name) const;  // active objects only; "a/b" finds by path
  GameObject* FindWithTag(std::string_view tag) const;
  std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (auto& go : objects_) {
      if (!go || (!includeInactive && !go->activeInHierarchy())) continue;
      if (go->staged_) continue;
      if (auto* c = go->GetComponent<T>()) return c;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (auto& go : objects_) {
      if (!go || (!includeInactive && !go->activeInHierarchy()) || go->staged_) continue;
      for (T* c : go->GetComponents<T>()) out.push_back(c);
    }
    return out;
  }
  size_t ObjectCount() const;
  // Components the world calls for one per-step call (kCallsUpdate, kCallsFixedUpdate
  // or kCallsLateUpdate): enabled, active ones whose type overrides it.
  size_t ScheduledCount(ComponentCallbacks call) const;

  // ---- routines ----
  RoutineHandle StartRoutine(Component* owner, Routine routine);
  void StopRoutine(RoutineHandle h);
  void StopRoutinesOf(const Component* owner);
  bool IsRoutineRunning(RoutineHandle h) const;
  // Called once when the routine ends for any reason (finished, stopped, owner gone).
  void SetRoutineEndedCallback(RoutineHandle h, std::function<void()> cb);
  size_t RoutineCount() const;

  // ---- scenes ----
  static void RegisterScene(std::string name, SceneDefinition def);
  static void RegisterScene(std::string name, SceneStage build);
  static bool SceneExists(std::string_view name);
  // Every registered scene's name, in name order.
  static std::vector<std::string> SceneNames();
  // Takes effect at the end of the frame. Unknown names log once and return false.
  bool LoadScene(std::string_view name);
  std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
  Scene* activeScene() { return activeScene_; }
  Scene* persistentScene() { return &persistent_; }
  Scene* SceneByHandle(int handle);
  // Scene-builders create objects into the scene being built.

  // ---- templates ----
  static void RegisterPrefab(std::string name, PrefabBuilder builder);
  static bool PrefabExists(std::string_view name);

  // ---- systems ----
  template <class T>
  T* GetSystem() const {
    auto it = systemIndex_.find(std::type_index(typeid(T)));
    return it == systemIndex_.end() ? nullptr : static_cast<T*>(it->second);
  }
  // Systems may be added at any time, also from inside a system's own hook: the frame
  // loop walks them by index.
  template <class T, class... Args>
  T* AddSystem(Args&&... args) {
    if (T* s = GetSystem<T>()) return s;
    auto p = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = p.get();
    systems_.push_back(std::move(p));
    systemIndex_[std::type_index(typeid(T))] = raw;
    return raw;
  }
  template <class T>
  T* GetOrAddSystem() { return AddSystem<T>(); }

  // Internal, used by GameObject/Component/Transform.
  void OnHierarchyChanged(GameObject* go);
  void OnComponentEnabledChanged(Component* c);
  void ComponentAttached(Component* c);

 private:
  struct DelayedDestroy {
    double at;
    std::shared_ptr<LifeToken> life;
    Object* obj;
  };
  struct AsyncLoad;

  void RunPendingStarts();
  void CallList(int which);
  void AddToLists(Component* c);
  void RemoveFromLists(Component* c);
  void CompactLists();
  void Refresh(GameObject* go, bool parentActive);
  void ActivateComponent(Component* c);
  void DeactivateComponent(Component* c);
  void ProcessDestroys();
  void DestroyNow(GameObject* go);
  void DestroyComponentNow(Component* c);
  void ResumeRoutines(int phase);
  void CompactRoutines();
  void FinishTask(RoutineTask* t);
  void ResumeTask(RoutineTask* t);
  void ProcessSceneLoads();
  void UnloadScene(Scene* s);
  void StageBegin();
  void StageEnd(const std::vector<GameObject*>& roots);
  void BuildSceneInto(Scene* s, const SceneDefinition& def, size_t fromStage, size_t toStage);
  void ActivateScene(Scene* s);

  friend struct Routine::WaitAwaiter;
  friend struct Routine::promise_type;
  friend class RoutineHandle;
  friend class Scene;

  static World* current_;
  TimeState time_;
  void ApplyTimeScale();
  struct Freeze {
    FreezeToken token;
    float scale;
  };
  std::vector<Freeze> freezes_;
  FreezeToken nextFreeze_ = 1;
  float unfrozenTimeScale_ = 1;
  float fixedAccumulator_ = 0;
  std::vector<std::unique_ptr<GameObject>> objects_;
  size_t liveObjects_ = 0;
  std::vector<Component*> lists_[3];  // update, fixed, late
  bool listsDirty_ = false;
  int listDepth_ = 0;
  std::vector<Ref<Component>> pendingStarts_;
  // With its life: an entry may be freed by another path (a scene unload) before its turn.
  std::vector<std::pair<Object*, std::shared_ptr<LifeToken>>> pendingDestroy_;
  std::vector<DelayedDestroy> delayedDestroy_;

  std::vector<std::unique_ptr<RoutineTask>> tasks_;
  std::unordered_map<uint64_t, RoutineTask*> taskById_;
  uint64_t nextTaskId_ = 1;
  uint64_t routinePass_ = 1;
  bool tasksDirty_ = false;

  Scene persistent_;
  std::vector<std::unique_ptr<Scene>> scenes_;
  Scene* activeScene_ = nullptr;
  Scene* buildingScene_ = nullptr;  // objects created now belong here
  int stagingDepth_ = 0;
  std::vector<GameObject*> stagedRoots_;
  // Lists of what an activation change switches on and off, kept between calls (a
  // pooled mark goes in and out every shot); one pair per nesting level, as an
  // OnEnable may switch something else.
  struct RefreshLists {
    std::vector<GameObject*> on, off;
  };
  std::vector<std::unique_ptr<RefreshLists>> refreshLists_;
  size_t refreshDepth_ = 0;
  int nextSceneHandle_ = 2;
  std::string pendingLoad_;
  std::vector<std::unique_ptr<AsyncLoad>> asyncLoads_;

  std::vector<std::unique_ptr<WorldSystem>> systems_;
  std::unordered_map<std::type_index, WorldSystem*> systemIndex_;
  bool paused_ = false;
};

// Conveniences on the current world.
GameObject* CreateGameObject(std::string name = "GameObject", Transform* parent = nullptr);
void Destroy(Object* obj, float delaySeconds = 0);
inline void Destroy(const Ref<GameObject>& r, float delay = 0) { if (auto* p = r.get()) Destroy(p, delay); }
void DontDestroyOnLoad(GameObject* go);

namespace Time {
const TimeState& State();
inline double time() { return State().time; }
inline float deltaTime() { return State().deltaTime; }
inline float unscaledDeltaTime() { return State().unscaledDeltaTime; }
inline double unscaledTime() { return State().unscaledTime; }
inline float fixedDeltaTime() { return State().fixedDeltaTime; }
inline double fixedTime() { return State().fixedTime; }
inline float timeScale() { return State().timeScale; }
inline float smoothDeltaTime() { return State().smoothDeltaTime; }
inline double realtimeSinceStartup() { return State().realtimeSinceStartup; }
inline int frameCount() { return State().frameCount; }
void SetTimeScale(float s);
}  // namespace Time

}  // namespace engine
