#include "core/coroutines/coroutine_object.h"

namespace VarnelFPSRuntime::CoreModules::Coroutines {

CoroutineObjectBase::~CoroutineObjectBase() {
  // The handle dies with its holder: nothing may call back into it afterwards.
  if (coroutine_) {
    if (engine::World* w = engine::World::Current()) {
      w->SetRoutineEndedCallback(coroutine_, nullptr);
      w->StopRoutine(coroutine_);
    }
  }
}

bool CoroutineObjectBase::Stop() {
  if (!coroutine_) return false;
  engine::RoutineHandle h = std::exchange(coroutine_, {});
  if (engine::Component* o = owner_.get()) o->StopCoroutine(h);
  return true;
}

bool CoroutineObjectBase::BeginStart(bool force) {
  if (coroutine_ && !force) return false;
  engine::Component* o = owner_.get();
  if (!o || !o->gameObject()->activeInHierarchy()) return false;
  Stop();
  return true;
}

void CoroutineObjectBase::Launch(engine::Routine wrapper) {
  engine::Component* o = owner_.get();
  engine::RoutineHandle h = o->StartCoroutine(std::move(wrapper));
  // Work that finished without waiting has already run its second step.
  if (!h.IsRunning()) return;
  coroutine_ = h;
  // The engine also ends routines on its own (owner deactivated or destroyed); the
  // mark must not stay set then, or the handle would refuse every later Start.
  o->world().SetRoutineEndedCallback(h, [this, id = h.id()] {
    if (coroutine_.id() == id) coroutine_ = {};
  });
}

}  // namespace VarnelFPSRuntime::CoreModules::Coroutines
