#pragma once
// Routines: work that spans frames, written as C++20 coroutines returning Routine and
// started on a component (Component::StartCoroutine). Inside one, `co_await` a wait:
//   co_await NextFrame{};                  resumed after the next frame's updates
//   co_await WaitForSeconds{1.5f};         game time (stops while the time scale is 0)
//   co_await WaitForSecondsRealtime{1.5f}; real time
//   co_await WaitForFixedUpdate{};         after the next physics step
//   co_await WaitForEndOfFrame{};          at the end of this frame
//   co_await WaitUntil{pred}; co_await WaitWhile{pred};   polled once per frame
//   co_await OtherRoutine(args);           nested: runs at once, resumes when it ends
//   co_await handle;                       a routine started elsewhere, until it ends
//   co_await instruction;                  a YieldInstruction, polled once per frame
//
// Built with clang: g++ 12 destroys temporaries inside a co_await expression twice
// (a lambda capturing a Ref or shared_ptr in `co_await WaitUntil{[r]{...}}` frees it
// twice), so the presets pick clang++, which Android's toolchain uses as well.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace engine {

class World;
struct RoutineTask;

// A custom wait condition. BeginWait is called each time a routine starts waiting on
// it; KeepWaiting is then polled at once and once per frame after that until it
// returns false.
class YieldInstruction {
 public:
  virtual ~YieldInstruction() = default;
  virtual void BeginWait() {}
  virtual bool KeepWaiting() = 0;
};

struct NextFrame {};
struct WaitForSeconds {
  float seconds = 0;
};
struct WaitForSecondsRealtime {
  float seconds = 0;
};
struct WaitForFixedUpdate {};
struct WaitForEndOfFrame {};
struct WaitUntil {
  std::function<bool()> predicate;
};
struct WaitWhile {
  std::function<bool()> predicate;
};

// Handle of a started routine. Cheap to copy; stale handles are harmless.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  uint64_t id() const { return id_; }
  explicit operator bool() const { return id_ != 0; }
  bool operator==(const RoutineHandle&) const = default;
  // True while the routine has neither ended nor been stopped.
  bool IsRunning() const;

 private:
  friend class World;
  friend class Component;
  explicit RoutineHandle(uint64_t id) : id_(id) {}
  uint64_t id_ = 0;
};

enum class WaitKind : uint8_t {
  None, NextFrame, Seconds, Realtime, FixedUpdate, EndOfFrame, Until, While, Task, Instruction
};

class [[nodiscard]] Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Destroy(); }

  bool Valid() const { return static_cast<bool>(h_); }
  Handle Release() { return std::exchange(h_, {}); }

  // Awaiting a Routine runs it as a nested routine of the awaiting one.
  struct NestedAwaiter {
    Handle inner;
    bool await_ready() const noexcept { return !inner || inner.done(); }
    std::coroutine_handle<> await_suspend(Handle outer) noexcept;
    void await_resume() const noexcept {}
    ~NestedAwaiter() {
      if (inner) inner.destroy();
    }
  };

  struct WaitAwaiter {
    RoutineTask* task = nullptr;
    WaitKind kind = WaitKind::None;
    float seconds = 0;
    std::function<bool()> predicate;
    uint64_t taskId = 0;
    YieldInstruction* instruction = nullptr;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> h);
    void await_resume() const noexcept {}
  };

  struct promise_type {
    RoutineTask* task = nullptr;
    std::coroutine_handle<> continuation;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() const noexcept { return false; }
      std::coroutine_handle<> await_suspend(Handle h) noexcept;
      void await_resume() const noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    static WaitAwaiter W(RoutineTask* t, WaitKind k) {
      WaitAwaiter a;
      a.task = t;
      a.kind = k;
      return a;
    }
    WaitAwaiter await_transform(NextFrame) { return W(task, WaitKind::NextFrame); }
    WaitAwaiter await_transform(WaitForSeconds w) {
      auto a = W(task, WaitKind::Seconds);
      a.seconds = w.seconds;
      return a;
    }
    WaitAwaiter await_transform(WaitForSecondsRealtime w) {
      auto a = W(task, WaitKind::Realtime);
      a.seconds = w.seconds;
      return a;
    }
    WaitAwaiter await_transform(WaitForFixedUpdate) { return W(task, WaitKind::FixedUpdate); }
    WaitAwaiter await_transform(WaitForEndOfFrame) { return W(task, WaitKind::EndOfFrame); }
    WaitAwaiter await_transform(const WaitUntil& w) {
      auto a = W(task, WaitKind::Until);
      a.predicate = w.predicate;
      return a;
    }
    WaitAwaiter await_transform(const WaitWhile& w) {
      auto a = W(task, WaitKind::While);
      a.predicate = w.predicate;
      return a;
    }
    WaitAwaiter await_transform(RoutineHandle h) {
      auto a = W(task, WaitKind::Task);
      a.taskId = h.id();
      return a;
    }
    WaitAwaiter await_transform(YieldInstruction& y) { return await_transform(&y); }
    WaitAwaiter await_transform(YieldInstruction* y) {
      auto a = W(task, WaitKind::Instruction);
      a.instruction = y;
      return a;
    }
    NestedAwaiter await_transform(Routine r) { return {r.Release()}; }
  };

 private:
  explicit Routine(Handle h) : h_(h) {}
  void Destroy() {
    if (h_) h_.destroy();
    h_ = {};
  }
  Handle h_;
};

}  // namespace engine
