#pragma once
// A restartable handle owning at most one running routine for one owner component.
// Components keep one per kind of work (reload, crouch, field-of-view change...) and
// restart it instead of juggling raw routine handles.
#include <functional>
#include <utility>

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/routine.h"
#include "engine/scene/world.h"

namespace VarnelFPSRuntime::CoreModules::Coroutines {

class ICoroutineObjectBase {
 public:
  virtual ~ICoroutineObjectBase() = default;
  virtual bool IsProcessing() const = 0;
};

class CoroutineObjectBase : public ICoroutineObjectBase {
 public:
  explicit CoroutineObjectBase(engine::Component* owner) : owner_(owner) {}
  CoroutineObjectBase(const CoroutineObjectBase&) = delete;
  CoroutineObjectBase& operator=(const CoroutineObjectBase&) = delete;
  ~CoroutineObjectBase() override;

  // True while the running mark is set.
  bool IsProcessing() const override { return static_cast<bool>(coroutine_); }
  // Stops the running routine; false if none was running. The stored work stays.
  bool Stop();

  engine::Component* GetOwner() const { return owner_.get(); }
  void SetOwner(engine::Component* owner) { owner_ = engine::Ref<engine::Component>(owner); }
  engine::RoutineHandle GetCoroutine() const { return coroutine_; }
  void SetCoroutine(engine::RoutineHandle h) { coroutine_ = h; }

 protected:
  // Steps 1-3 of Start: refuse while running (unless forced) or on an inactive owner,
  // then stop what runs.
  bool BeginStart(bool force);
  // Step 5: starts the wrapper on the owner and sets the running mark.
  void Launch(engine::Routine wrapper);
  void ClearMark() { coroutine_ = {}; }

 private:
  engine::Ref<engine::Component> owner_;
  engine::RoutineHandle coroutine_;
};

template <class... Args>
class CoroutineObject : public CoroutineObjectBase {
 public:
  using RoutineFn = std::function<engine::Routine(Args...)>;
  using CoroutineObjectBase::CoroutineObjectBase;

  // Starts `routine(args...)` on the owner. Returns false (and changes nothing) when
  // a routine is running and `force` is false, or the owner is inactive.
  bool Start(RoutineFn routine, Args... args, bool force = false) {
    if (!routine || !BeginStart(force)) return false;
    routine_ = std::move(routine);
    Launch(Process(this, routine_, args...));
    return true;
  }

  const RoutineFn& GetRoutine() const { return routine_; }
  void SetRoutine(RoutineFn r) { routine_ = std::move(r); }

 private:
  // The wrapper: run the work to its end, then clear the running mark. It holds a copy
  // of the work so that SetRoutine during the run can't pull it out from under it.
  static engine::Routine Process(CoroutineObject* self, RoutineFn routine, Args... args) {
    co_await routine(args...);
    self->ClearMark();
  }
  RoutineFn routine_;
};

}  // namespace VarnelFPSRuntime::CoreModules::Coroutines
