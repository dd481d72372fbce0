/*
 * Hands out deactivated copies of templates and takes them back. PoolManager finds the container
 * by the object's identifier, which copies share with their template; the container pops an idle
 * copy or clones the template. On return, PoolObject::Push runs the hooks around
 * PoolManager::Push, which lets the container store or destroy the copy and then moves a stored
 * one under the manager. The pooled_ flag ties these steps together: it is set when a container
 * stores a copy and cleared before the copy leaves, which is how a repeated push is recognised.
 * AutoPush makes the return on a timer.
 */
#include "core/pool/pool.h"

#include <algorithm>

#include "core/math/varnel_extension.h"
#include "engine/base/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace VarnelFPSRuntime::SystemModules {

namespace {
// Shorter than the first GUID group of 8 characters, so the cut never reaches a dash and the
// identifier has exactly 7 hex digits.
constexpr int kIdLength = 7;

// Destroys the whole game object, not just the component.
void DestroyCopy(PoolObject* copy) {
  if (copy && copy->gameObject()) engine::Destroy(copy->gameObject());
}
}  // namespace

// ------------------------------------------------------------------ PoolObject

PoolObject::PoolObject() : poolObjectID(CoreModules::VarnelExtension::GenerateID(kIdLength)) {}

// The identifier must be carried over: it is the key by which a returned copy finds its template's
// container. The callback lists and pooled_ are left at their defaults.
PoolObject::PoolObject(const PoolObject& o)
    : engine::Component(o), IPoolObject(o), poolObjectID(o.poolObjectID), poolManager(o.poolManager) {}

// The manager is looked up once and kept. If the singleton is unavailable, as while the game
// quits, the result is null and the next call tries again.
PoolManager* PoolObject::ResolveManager() {
  if (PoolManager* m = poolManager.get()) return m;
  PoolManager* m = PoolManager::GetRuntimeInstance();
  poolManager = engine::Ref<PoolManager>(m);
  return m;
}

void PoolObject::Push() {
  // Already idle or on its way out: a second push must neither store it twice nor run
  // the reset hooks on a copy someone else now owns.
  if (pooled_ || IsDestroyPending() || !gameObject() || gameObject()->IsDestroyPending()) return;
  // Resolved before the hooks run, so without a manager the copy is neither reset nor deactivated.
  PoolManager* manager = ResolveManager();
  if (!manager) {
    engine::log::Once(engine::LogLevel::Warning, "pool-no-manager", "[PoolObject] No pool manager; copy not returned");
    return;
  }
  OnBeforePush();
  OnBeforePushCallback.Invoke();
  // A handler may have pushed us already (or destroyed us).
  if (pooled_ || IsDestroyPending()) return;
  // Only a stored copy gets the after-push hooks. By then it is inactive and sits under the
  // manager.
  if (manager->Push(this) != PoolContainer::PushResult::Stored) return;
  OnAfterPush();
  OnAfterPushCallback.Invoke();
}

// A time of 0 or less pushes without any wait, unlike AutoPush, which lets at least one frame
// pass.
engine::Routine PoolObject::DelayedPush(float time) {
  if (time > 0) co_await engine::WaitForSeconds{time};
  Push();
}

// ------------------------------------------------------------------ PoolContainer

PoolContainer::PoolContainer(PoolObject* original) : PoolContainer(original, Allocator::Dynamic, 1) {}

// A negative capacity is taken as 0. With Fixed or Dynamic, that means every returned copy is
// destroyed.
PoolContainer::PoolContainer(PoolObject* o, Allocator a, int c)
    : original(o), allocator(a), capacity(std::max(0, c)) {}

void PoolContainer::DropDead() {
  bool anyDead = false;
  for (const auto& r : objectsStack.ToArray()) anyDead |= !r;
  if (!anyDead) return;
  std::vector<engine::Ref<PoolObject>> alive = objectsStack.ToArray();
  objectsStack.Clear();
  // The array runs from the top of the stack down, so pushing it back from its end keeps the order
  // in which copies will be popped.
  for (auto it = alive.rbegin(); it != alive.rend(); ++it)
    if (*it) objectsStack.Push(*it);
}

int PoolContainer::GetLength() const {
  int n = 0;
  // Dead entries are skipped but not removed, so this can be less than the stack's own count until
  // DropDead next runs.
  for (const auto& r : objectsStack.ToArray()) n += r ? 1 : 0;
  return n;
}

std::vector<PoolObject*> PoolContainer::GetIdle() const {
  std::vector<PoolObject*> out;
  for (const auto& r : objectsStack.ToArray())
    if (PoolObject* p = r.get()) out.push_back(p);
  return out;
}

PoolContainer::PushResult PoolContainer::Push(PoolObject* value) {
  // Checked here as well as in PoolObject::Push, because PoolManager::Push can be called directly.
  if (!value || value->pooled_ || value->IsDestroyPending() || !value->gameObject() ||
      value->gameObject()->IsDestroyPending())
    return PushResult::Ignored;
  // Dead entries must go before the count is taken, or they would use up capacity and get a live
  // copy destroyed.
  DropDead();
  const int size = static_cast<int>(objectsStack.Count());
  switch (allocator) {
    case Allocator::Free:
      value->gameObject()->SetActive(false);
      objectsStack.Push(engine::Ref<PoolObject>(value));
      value->pooled_ = true;
      // Free never turns a copy away; its capacity is a figure that stays ahead of the count.
      // Starting at capacity 1, the first push makes it 2 and the second makes it 3.
      if (size + 1 == capacity) capacity = size + 2;
      return PushResult::Stored;
    case Allocator::Fixed:
    // Fixed and Dynamic store alike and differ only in Pop, where an empty Dynamic container makes
    // a new copy and an empty Fixed one gives null.
    case Allocator::Dynamic:
      if (size >= capacity) {
        DestroyCopy(value);
        return PushResult::Destroyed;
      }
      value->gameObject()->SetActive(false);
      objectsStack.Push(engine::Ref<PoolObject>(value));
      value->pooled_ = true;
      return PushResult::Stored;
  }
  return PushResult::Ignored;
}

// Gives null when the template has been destroyed. The clone is made in the template's own world
// and is not yet marked as pooled.
PoolObject* PoolContainer::MakeCopy() {
  PoolObject* o = original.get();
  if (!o || !o->gameObject()) return nullptr;
  engine::GameObject* copy = o->gameObject()->world().Clone(o->gameObject());
  if (!copy) return nullptr;
  PoolObject* p = copy->GetComponent<PoolObject>();
  if (!p) {
    engine::log::Once(engine::LogLevel::Error, "pool-copy-" + o->poolObjectID,
                      "[PoolContainer] A copy of '" + o->gameObject()->name() + "' has no pool object; dropped");
    engine::Destroy(copy);
    return nullptr;
  }
  return p;
}

PoolObject* PoolContainer::Pop() {
  while (auto top = objectsStack.Pop()) {
    PoolObject* p = top->get();
    if (!p || p->IsDestroyPending()) continue;  // destroyed while idle: forget it
    // Cleared before activation, so code that runs as the copy wakes already sees it as handed
    // out.
    p->pooled_ = false;
    p->gameObject()->SetActive(true);
    return p;
  }
  // Copies in use are not counted against capacity. A Dynamic container of capacity 2 can hand out
  // three copies; when all three return, two are stored and the third is destroyed.
  if (allocator != Allocator::Free && allocator != Allocator::Dynamic) return nullptr;
  // Templates sit inactive; a popped copy is live like a reused one.
  PoolObject* fresh = MakeCopy();
  if (fresh && !fresh->gameObject()->activeSelf()) fresh->gameObject()->SetActive(true);
  return fresh;
}

// The copy stays in the stack, inactive and still marked as pooled; the caller only gets to look
// at it.
bool PoolContainer::TryPeek(PoolObject*& value) {
  DropDead();
  const engine::Ref<PoolObject>* top = objectsStack.Peek();
  value = top ? top->get() : nullptr;
  return value != nullptr;
}

void PoolContainer::Reallocate(Allocator a, int size) {
  size = std::max(0, size);
  allocator = a;
  capacity = size;
  DropDead();
  // Trims from the top: with five idle copies and size 3, the top two are destroyed. Copies in use
  // are not affected.
  while (static_cast<int>(objectsStack.Count()) > size) {
    auto top = objectsStack.Pop();
    if (PoolObject* p = top ? top->get() : nullptr) {
      p->pooled_ = false;
      DestroyCopy(p);
    }
  }
  // The loop compares with size, not capacity. Under Free the push that fills the last place
  // raises capacity again (filling to 3 leaves it at 4), so a loop on capacity would never end.
  while (static_cast<int>(objectsStack.Count()) < size) {
    PoolObject* p = MakeCopy();
    if (!p) break;  // no template: leave it short rather than loop
    // The container's own Push does not change the parent; only PoolManager::Push does, so it has
    // to be set here.
    if (engine::Transform* parent = idleParent_.get()) p->transform()->SetParent(parent, true);
    // A push that stores nothing leaves the count as it was, and going on would clone forever.
    if (Push(p) != PushResult::Stored) break;
  }
}

// ------------------------------------------------------------------ PoolManager

PoolContainer* PoolManager::GetPoolContainer(std::string_view id) const {
  const auto* c = pool.Find(std::string(id));
  return c ? c->get() : nullptr;
}
PoolContainer* PoolManager::GetPoolContainer(PoolObject* original) const {
  return original ? GetPoolContainer(original->poolObjectID) : nullptr;
}
bool PoolManager::ContainsContainer(std::string_view id) const { return pool.ContainsKey(std::string(id)); }
bool PoolManager::ContainsContainer(PoolObject* original) const {
  return original && ContainsContainer(original->poolObjectID);
}

// Makes a Free container on first use, so neither a first pop nor a push for an unknown identifier
// is refused. When the call comes from Push, the returned object itself becomes the new
// container's template.
PoolContainer* PoolManager::FindOrRegister(PoolObject* original) {
  if (!original) return nullptr;
  if (PoolContainer* c = GetPoolContainer(original->poolObjectID)) return c;
  auto c = std::make_shared<PoolContainer>(original, Allocator::Free, 1);
  c->SetIdleParent(transform());
  // Taken before the move empties c. The registry holds the container from then on, so the pointer
  // is good until the container is removed.
  PoolContainer* raw = c.get();
  pool.Add(original->poolObjectID, std::move(c));
  return raw;
}

PoolObject* PoolManager::CreateOrPop(PoolObject* original) {
  PoolContainer* c = FindOrRegister(original);
  return c ? c->Pop() : nullptr;
}

PoolObject* PoolManager::CreateOrPop(PoolObject* original, engine::Vec3 position, engine::Quat rotation) {
  PoolObject* p = CreateOrPop(original);
  if (p) {
    p->transform()->SetPosition(position);
    p->transform()->SetRotation(rotation);
  }
  return p;
}

// Without a parent argument, a reused copy stays under the object it idled under, since Pop does
// not change the parent.
PoolObject* PoolManager::CreateOrPop(PoolObject* original, engine::Vec3 position, engine::Quat rotation,
                                     engine::Transform* parent) {
  PoolObject* p = CreateOrPop(original, position, rotation);
  if (p) p->transform()->SetParent(parent, true);
  return p;
}

// Unlike CreateOrPop, this never registers a container: an unknown identifier gives null.
PoolObject* PoolManager::Pop(PoolObject* original) { return original ? Pop(original->poolObjectID) : nullptr; }
PoolObject* PoolManager::Pop(std::string_view id) {
  PoolContainer* c = GetPoolContainer(id);
  return c ? c->Pop() : nullptr;
}

bool PoolManager::TryPeek(PoolObject* original, PoolObject*& value) {
  // Set first, because a null original ends the expression below before the other overload can
  // clear value.
  value = nullptr;
  return original && TryPeek(original->poolObjectID, value);
}
bool PoolManager::TryPeek(std::string_view id, PoolObject*& value) {
  value = nullptr;
  PoolContainer* c = GetPoolContainer(id);
  return c && c->TryPeek(value);
}

// Stores the copy without running its hooks or callbacks; PoolObject::Push is the entry that runs
// them.
PoolContainer::PushResult PoolManager::Push(PoolObject* value) {
  if (!value) return PoolContainer::PushResult::Ignored;
  PoolContainer* c = FindOrRegister(value);
  const auto result = c->Push(value);
  // A destroyed copy is not touched again; only a stored one is moved under us.
  if (result == PoolContainer::PushResult::Stored) value->transform()->SetParent(transform(), true);
  return result;
}

bool PoolManager::InstantiateContainer(PoolObject* original, Allocator allocator, int capacity) {
  if (!original || !original->gameObject()) return false;
  const std::string& id = original->poolObjectID;
  if (ContainsContainer(id)) {
    engine::log::Error("[PoolManager] A container for '" + id + "' already exists; registration refused");
    return false;
  }
  capacity = std::max(0, capacity);
  engine::GameObject* holder = world().CreateGameObject(id + " [Container]", transform());
  holder->transform()->SetLocalPosition(engine::Vec3(0));
  holder->transform()->SetLocalRotation(engine::QuatIdentity());
  auto c = std::make_shared<PoolContainer>(original, allocator, capacity);
  c->SetIdleParent(holder->transform());
  engine::World& w = world();
  for (int i = 0; i < capacity; ++i) {
    engine::GameObject* copy = w.Clone(original->gameObject());
    PoolObject* p = copy ? copy->GetComponent<PoolObject>() : nullptr;
    if (!p) {
      if (copy) engine::Destroy(copy);
      // Cloning stops at the first failure, but the container is still registered with the copies
      // made so far.
      break;
    }
    copy->transform()->SetParent(holder->transform(), false);
    copy->transform()->SetLocalPosition(engine::Vec3(0));
    copy->transform()->SetLocalRotation(engine::QuatIdentity());
    // Pushed straight into the container, because PoolManager::Push would move the copy from the
    // holder to the manager.
    c->Push(p);
  }
  pool.Add(id, std::move(c));
  return true;
}

bool PoolManager::ReallocateContainer(PoolObject* original, Allocator allocator, int capacity) {
  return original && ReallocateContainer(original->poolObjectID, allocator, capacity);
}
// False only means that no container has this identifier; a container that could not be filled to
// capacity still gives true.
bool PoolManager::ReallocateContainer(std::string_view id, Allocator allocator, int capacity) {
  PoolContainer* c = GetPoolContainer(id);
  if (!c) return false;
  c->Reallocate(allocator, capacity);
  return true;
}

bool PoolManager::RemoveContainer(PoolObject* original) { return original && RemoveContainer(original->poolObjectID); }
bool PoolManager::RemoveContainer(std::string_view id) {
  // An own copy of the key, since id may view the identifier of an object that is destroyed before
  // the Remove below.
  const std::string key(id);
  auto* entry = pool.Find(key);
  if (!entry) return false;
  if (*entry)
    for (PoolObject* p : (*entry)->GetIdle()) DestroyCopy(p);
  pool.Remove(key);
  return true;
}

// ------------------------------------------------------------------ AutoPush

void AutoPush::Awake() {
  poolObject_ = engine::Ref<PoolObject>(GetComponent<PoolObject>());
  timer_ = std::make_unique<CoreModules::Coroutines::CoroutineObject<>>(this);
}

void AutoPush::OnEnable() {
  // The timer exists only after Awake. From then on each activation, and so each pop of a pooled
  // copy, starts a new countdown.
  if (!timer_) return;
  timer_->Start([this]() { return Timer(); }, true);
}

void AutoPush::OnDisable() {
  // A copy returned early must not keep its old countdown, which would push it in the middle of
  // its next use.
  if (timer_) timer_->Stop();
}

engine::Routine AutoPush::Timer() {
  // The timer starts inside the pop that hands the copy out: pushing it back there
  // would give the same copy to the next pop. No delay still waits one frame.
  if (delay > 0) co_await engine::WaitForSeconds{delay};
  else co_await engine::NextFrame{};
  // If the copy was already returned by other means, PoolObject::Push sees pooled_ and does
  // nothing.
  if (PoolObject* p = poolObject_.get()) {
    p->Push();
  } else {
    engine::log::Once(engine::LogLevel::Warning, "autopush-no-object",
                      "[AutoPush] No pool object on '" + gameObject()->name() + "'; nothing pushed");
  }
}

}  // namespace VarnelFPSRuntime::SystemModules
