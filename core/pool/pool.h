#pragma once
// Object pool: idle copies of short-lived objects (bullets, casings, decals, tracers)
// are kept deactivated in per-template stacks and handed out again instead of being
// created and destroyed many times a second.
//
// PoolObject  - component on every poolable template and its copies.
// PoolContainer - the idle copies of one template and its growth policy.
// PoolManager - the process-wide registry of containers, keyed by template identifier.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/coroutines/coroutine_object.h"
#include "core/pattern/singleton.h"
#include "core/serialization/collections.h"
#include "engine/base/callback.h"
#include "engine/base/types.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/routine.h"

namespace VarnelFPSRuntime::SystemModules {

class PoolManager;
class PoolContainer;

class IPoolObject {
 public:
  virtual ~IPoolObject() = default;
  virtual void Push() = 0;
};

class IPoolContainer {
 public:
  virtual ~IPoolContainer() = default;
  virtual int GetLength() const = 0;
};

// ------------------------------------------------------------------ PoolObject
class PoolObject : public engine::Component, public IPoolObject {
 public:
  // A fresh 7-digit identifier; copies made from a template carry the template's.
  PoolObject();
  // Copies settings only: the callback lists belong to one instance, and a copy is
  // never "in a pool" until it is pushed.
  PoolObject(const PoolObject& o);
  OUTPOST_CLONEABLE(PoolObject)

  std::string poolObjectID;
  engine::Ref<PoolManager> poolManager;  // the singleton when unset
  engine::CallbackList<> OnBeforePushCallback;
  engine::CallbackList<> OnAfterPushCallback;

  // Returns this copy to its pool. A copy that is already idle, or that is being
  // destroyed, is left alone (two contacts in one step, or an auto-push racing a
  // manual push, must not store it twice). When the container is full and destroys
  // the copy, the after-push hooks are skipped: the copy is gone.
  void Push() override;
  // Waits `time` seconds of game time, then Push().
  engine::Routine DelayedPush(float time);

  const std::string& GetPoolObjectID() const { return poolObjectID; }
  void SetPoolObjectID(std::string value) { poolObjectID = std::move(value); }
  engine::CallbackToken AddOnBeforePushCallback(std::function<void()> f) { return OnBeforePushCallback.Add(std::move(f)); }
  void RemoveOnBeforePushCallback(engine::CallbackToken t) { OnBeforePushCallback.Remove(t); }
  engine::CallbackToken AddOnAfterPushCallback(std::function<void()> f) { return OnAfterPushCallback.Add(std::move(f)); }
  void RemoveOnAfterPushCallback(engine::CallbackToken t) { OnAfterPushCallback.Remove(t); }

  // True while the copy sits idle in a container.
  bool IsPooled() const { return pooled_; }

  PoolManager* ResolveManager();

 protected:
  // Subclasses (bullets, decals) reset themselves here.
  virtual void OnBeforePush() {}
  virtual void OnAfterPush() {}

 private:
  friend class PoolContainer;
  bool pooled_ = false;
};

// ------------------------------------------------------------------ PoolContainer
class PoolContainerBase : public IPoolContainer {
 public:
  enum class Allocator : int32_t { Free = 0, Fixed = 1, Dynamic = 2 };
};

class PoolContainer : public PoolContainerBase {
 public:
  using PoolStack = CoreModules::Serialization::Collections::SerializableStack<engine::Ref<PoolObject>>;

  // What a push did with the copy.
  enum class PushResult { Ignored, Stored, Destroyed };

  explicit PoolContainer(PoolObject* original);  // Dynamic, capacity 1
  PoolContainer(PoolObject* original, Allocator allocator, int capacity);

  PushResult Push(PoolObject* value);
  // An idle copy (activated), a new one, or null (Fixed and empty; no template).
  PoolObject* Pop();
  bool TryPeek(PoolObject*& value);
  void Reallocate(Allocator allocator, int size);
  int GetLength() const override;
  // The idle copies, top of the stack first.
  std::vector<PoolObject*> GetIdle() const;

  const PoolStack& GetObjectsStack() const { return objectsStack; }
  PoolObject* GetOriginal() const { return original.get(); }
  Allocator GetAllocator() const { return allocator; }
  int GetSize() const { return capacity; }

  // Where copies this container makes for itself (Reallocate) are kept while idle.
  void SetIdleParent(engine::Transform* parent) { idleParent_ = engine::Ref<engine::Transform>(parent); }

 private:
  PoolObject* MakeCopy();
  void DropDead();  // idle copies destroyed from outside (scene unload) are forgotten

  PoolStack objectsStack;
  engine::Ref<PoolObject> original;
  Allocator allocator = Allocator::Dynamic;
  int capacity = 1;
  engine::Ref<engine::Transform> idleParent_;
};

// ------------------------------------------------------------------ PoolManager
class PoolManager : public CoreModules::Pattern::Singleton<PoolManager> {
 public:
  using ContainerDictionary =
      CoreModules::Serialization::Collections::SerializableDictionary<std::string, std::shared_ptr<PoolContainer>>;
  using Allocator = PoolContainerBase::Allocator;

  ContainerDictionary pool;

  PoolObject* CreateOrPop(PoolObject* original);
  PoolObject* CreateOrPop(PoolObject* original, engine::Vec3 position, engine::Quat rotation);
  PoolObject* CreateOrPop(PoolObject* original, engine::Vec3 position, engine::Quat rotation, engine::Transform* parent);
  // The popped copy as T; a copy without a T goes straight back to its pool and the
  // call gives null, so the copy is not lost.
  template <class T>
  T* CreateOrPop(PoolObject* original) {
    return As<T>(CreateOrPop(original));
  }
  template <class T>
  T* CreateOrPop(PoolObject* original, engine::Vec3 position, engine::Quat rotation) {
    return As<T>(CreateOrPop(original, position, rotation));
  }
  template <class T>
  T* CreateOrPop(PoolObject* original, engine::Vec3 position, engine::Quat rotation, engine::Transform* parent) {
    return As<T>(CreateOrPop(original, position, rotation, parent));
  }

  PoolObject* Pop(PoolObject* original);
  PoolObject* Pop(std::string_view id);
  // What the copy's container did with it (Ignored for null, idle or dying copies).
  PoolContainer::PushResult Push(PoolObject* value);
  bool TryPeek(PoolObject* original, PoolObject*& value);
  bool TryPeek(std::string_view id, PoolObject*& value);

  // A container filled in advance with `capacity` copies under a holder object. A
  // second container for one identifier is refused (error line) before anything is
  // made, so a failed registration leaves no holder or copies behind.
  bool InstantiateContainer(PoolObject* original, Allocator allocator, int capacity);
  bool ReallocateContainer(PoolObject* original, Allocator allocator, int capacity);
  bool ReallocateContainer(std::string_view id, Allocator allocator, int capacity);
  bool RemoveContainer(PoolObject* original);
  bool RemoveContainer(std::string_view id);
  bool ContainsContainer(PoolObject* original) const;
  bool ContainsContainer(std::string_view id) const;
  PoolContainer* GetPoolContainer(PoolObject* original) const;
  PoolContainer* GetPoolContainer(std::string_view id) const;
  int ContainerCount() const { return static_cast<int>(pool.Count()); }

 private:
  template <class T>
  T* As(PoolObject* copy) {
    if (!copy) return nullptr;
    if (auto* t = copy->GetComponent<T>()) return t;
    engine::log::Warning("[PoolManager] Popped copy of '" + copy->poolObjectID +
                         "' lacks the requested component; returned to its pool");
    Push(copy);
    return nullptr;
  }
  PoolContainer* FindOrRegister(PoolObject* original);
};

// ------------------------------------------------------------------ PoolObjectStorage
}  // namespace VarnelFPSRuntime::SystemModules

namespace VarnelFPSRuntime {
// Several templates under one key of a shared asset (the decal mapping).
struct PoolObjectStorage {
  std::vector<engine::Ref<SystemModules::PoolObject>> poolObjects;
  const std::vector<engine::Ref<SystemModules::PoolObject>>& GetPoolObjects() const { return poolObjects; }
  void SetPoolObjects(std::vector<engine::Ref<SystemModules::PoolObject>> v) { poolObjects = std::move(v); }
};
}  // namespace VarnelFPSRuntime

namespace VarnelFPSRuntime::SystemModules {

// ------------------------------------------------------------------ AutoPush
class AutoPush : public engine::Component {
 public:
  AutoPush() = default;
  AutoPush(const AutoPush& o) : engine::Component(o), delay(o.delay) {}
  OUTPOST_CLONEABLE(AutoPush)

  float delay = 0;  // seconds; 0 returns the copy on the next frame

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  bool IsTimerRunning() const { return timer_ && timer_->IsProcessing(); }

 private:
  engine::Routine Timer();
  engine::Ref<PoolObject> poolObject_;
  std::unique_ptr<CoreModules::Coroutines::CoroutineObject<>> timer_;
};

}  // namespace VarnelFPSRuntime::SystemModules
