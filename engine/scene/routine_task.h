#pragma once
// Scheduler record of one started routine. Private to the scene module.
#include <coroutine>
#include <functional>

#include "engine/scene/component.h"
#include "engine/scene/routine.h"

namespace engine {

struct RoutineTask {
  uint64_t id = 0;
  World* world = nullptr;
  Ref<Component> owner;
  const Component* ownerPtr = nullptr;  // identity only; may dangle once the owner died
  Routine::Handle root;
  std::coroutine_handle<> leaf;  // innermost frame: the one to resume

  WaitKind wait = WaitKind::None;
  double until = 0;
  std::function<bool()> predicate;
  uint64_t waitTask = 0;
  YieldInstruction* instruction = nullptr;
  uint64_t pass = 0;  // scheduler pass in which the wait began: never resumed in the same pass

  bool running = false;
  bool stopRequested = false;
  bool finished = false;
  bool failed = false;
  bool dead = false;
  std::function<void()> onEnded;
};

}  // namespace engine
