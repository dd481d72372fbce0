/*
 * Runs coroutines as tasks that the world resumes in three phases, numbered 0 to 2. StartRoutine
 * gives a routine a record and runs it at once up to its first wait. The awaiter writes what it
 * waits for into that record, and ResumeRoutines later tests the condition and resumes the
 * innermost frame. FinishTask destroys the frames but only marks the record dead; CompactRoutines
 * removes it once no routine is on the stack.
 */
#include <algorithm>

#include "engine/base/log.h"
#include "engine/scene/routine_task.h"
#include "engine/scene/world.h"

namespace engine {

// ---- coroutine plumbing ----

std::coroutine_handle<> Routine::NestedAwaiter::await_suspend(Handle outer) noexcept {
  // Moving leaf to the nested frame makes the scheduler resume that one; continuation remembers
  // the frame to return to when it ends.
  RoutineTask* t = outer.promise().task;
  inner.promise().task = t;
  inner.promise().continuation = outer;
  if (t) t->leaf = inner;
  return inner;  // the nested routine runs at once
}

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(Handle h) noexcept {
  promise_type& p = h.promise();
  RoutineTask* t = p.task;
  // A nested routine that ended normally passes control back to its awaiter. After a failure or a
  // stop the outer frame stays suspended, and ResumeTask then finishes the whole task.
  if (p.continuation && t && !t->failed && !t->stopRequested) {
    t->leaf = p.continuation;
    return p.continuation;
  }
  if (t && !p.continuation) t->finished = true;
  return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    log::Error(std::string("routine ended by an exception: ") + e.what());
  } catch (...) {
    log::Error("routine ended by an unknown exception");
  }
  if (task) {
    task->failed = true;
    // ResumeTask tests stopRequested and not failed, so this flag is what ends the task, outer
    // routines included.
    task->stopRequested = true;
  }
}

bool Routine::WaitAwaiter::await_suspend(std::coroutine_handle<> h) {
  RoutineTask* t = task;
  if (!t) return false;  // not started through the scheduler: nothing to wait with
  World* w = t->world;
  t->leaf = h;
  t->wait = kind;
  t->pass = w->routinePass_;
  switch (kind) {
    case WaitKind::Seconds:
      // A non-finite duration counts as 0, since a NaN or infinite deadline would never be
      // reached. At time 10, a wait of 1.5 sets until to 11.5.
      t->until = w->time_.time + (std::isfinite(seconds) ? seconds : 0.f);
      break;
    case WaitKind::Realtime:
      t->until = w->time_.realtimeSinceStartup + (std::isfinite(seconds) ? seconds : 0.f);
      break;
    case WaitKind::Until:
    case WaitKind::While: {
      if (!predicate) return false;
      const bool met = predicate();
      // Returning false resumes the coroutine without suspending it. WaitWhile with a false
      // predicate compares false == false and goes on; WaitUntil with the same predicate compares
      // true == false and waits.
      if ((kind == WaitKind::Until) == met) return false;  // already satisfied: go on
      t->predicate = std::move(predicate);
      break;
    }
    case WaitKind::Task:
      // Waiting on itself would never end, and a task that is gone from the map has already ended,
      // so both go on at once.
      if (!taskId || taskId == t->id || !w->taskById_.count(taskId)) return false;
      t->waitTask = taskId;
      break;
    case WaitKind::Instruction:
      if (!instruction) return false;
      instruction->BeginWait();
      if (!instruction->KeepWaiting()) return false;
      t->instruction = instruction;
      break;
    default:
      break;
  }
  return true;
}

// ---- scheduler ----

RoutineHandle World::StartRoutine(Component* owner, Routine routine) {
  if (!routine.Valid()) return {};
  if (!owner || !owner->gameObject() || !owner->gameObject()->activeInHierarchy()) {
    log::Warning("StartCoroutine: '" + (owner ? owner->name() : std::string("?")) +
                 "' is inactive; the routine was not started");
    return {};
  }
  auto task = std::make_unique<RoutineTask>();
  RoutineTask* t = task.get();
  t->id = nextTaskId_++;
  t->world = this;
  t->owner = Ref<Component>(owner);
  t->ownerPtr = owner;
  t->root = routine.Release();
  t->root.promise().task = t;
  t->leaf = t->root;
  tasks_.push_back(std::move(task));
  taskById_[t->id] = t;
  const uint64_t id = t->id;
  // The record is already listed, so the routine can be stopped during this first stretch. It may
  // also end here, in which case the returned handle is stale from the start.
  ResumeTask(t);
  return RoutineHandle(id);
}

void World::ResumeTask(RoutineTask* t) {
  // The old wait is cleared before resuming, because the routine may store its next one during
  // resume().
  t->wait = WaitKind::None;
  t->predicate = nullptr;
  t->instruction = nullptr;
  t->waitTask = 0;
  t->running = true;
  t->leaf.resume();
  t->running = false;
  if (t->finished || t->stopRequested) FinishTask(t);
}

void World::FinishTask(RoutineTask* t) {
  if (t->dead) return;
  if (t->running) {  // stopped from inside itself: ends at its next wait
    t->stopRequested = true;
    return;
  }
  // Set before the frames are destroyed: a destructor in them may stop this task again, and the
  // check at the top then returns.
  t->dead = true;
  taskById_.erase(t->id);
  if (t->root) {
    auto root = std::exchange(t->root, {});
    root.destroy();  // destroys nested frames through their awaiters
  }
  tasksDirty_ = true;
  // Runs after a stop as well as a normal end. The id has left the map by now, so the routine no
  // longer counts as running inside the callback.
  if (auto cb = std::move(t->onEnded)) {
    t->onEnded = nullptr;
    cb();
  }
}

void World::StopRoutine(RoutineHandle h) {
  auto it = taskById_.find(h.id());
  if (it != taskById_.end()) FinishTask(it->second);
}

void World::StopRoutinesOf(const Component* owner) {
  if (taskById_.empty()) return;
  // Indexed, with the size read anew each turn, because an onEnded callback may start routines and
  // make tasks_ reallocate.
  for (size_t i = 0; i < tasks_.size(); ++i) {
    RoutineTask* t = tasks_[i].get();
    if (!t->dead && t->ownerPtr == owner) FinishTask(t);
  }
}

bool World::IsRoutineRunning(RoutineHandle h) const { return taskById_.count(h.id()) != 0; }

void World::SetRoutineEndedCallback(RoutineHandle h, std::function<void()> cb) {
  auto it = taskById_.find(h.id());
  if (it != taskById_.end()) it->second->onEnded = std::move(cb);
}

size_t World::RoutineCount() const { return taskById_.size(); }

void World::ResumeRoutines(int phase) {
  if (taskById_.empty()) {
    CompactRoutines();
    return;
  }
  // Passes count calls, not frames: a routine resumed in phase 1 that then awaits
  // WaitForEndOfFrame can still go on in phase 2 of that frame.
  const uint64_t pass = ++routinePass_;
  const double now = time_.time;
  const double realNow = time_.realtimeSinceStartup;
  // The count is fixed up front, so routines started during this pass are not visited until the
  // next one.
  const size_t n = tasks_.size();
  for (size_t i = 0; i < n; ++i) {
    RoutineTask* t = tasks_[i].get();
    if (t->dead || t->running || t->pass >= pass) continue;
    bool go = false;
    switch (t->wait) {
      case WaitKind::FixedUpdate: go = phase == 0; break;
      case WaitKind::EndOfFrame: go = phase == 2; break;
      case WaitKind::NextFrame: go = phase == 1; break;
      case WaitKind::Seconds: go = phase == 1 && now >= t->until; break;
      case WaitKind::Realtime: go = phase == 1 && realNow >= t->until; break;
      case WaitKind::Until: go = phase == 1 && t->predicate(); break;
      case WaitKind::While: go = phase == 1 && !t->predicate(); break;
      case WaitKind::Task: go = phase == 1 && !taskById_.count(t->waitTask); break;
      case WaitKind::Instruction: go = phase == 1 && !t->instruction->KeepWaiting(); break;
      case WaitKind::None: break;
    }
    // The predicate or KeepWaiting just called may have stopped this very task, so dead is tested
    // again.
    if (go && !t->dead) ResumeTask(t);
  }
  CompactRoutines();
}

void World::CompactRoutines() {
  if (!tasksDirty_) return;
  // Only when no routine is on the stack: their records must stay put until they return.
  for (auto& t : tasks_)
    if (t->running) return;
  std::erase_if(tasks_, [](const std::unique_ptr<RoutineTask>& t) { return t->dead; });
  tasksDirty_ = false;
}

}  // namespace engine
