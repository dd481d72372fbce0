#pragma once
// A pausable wait condition a routine can `co_await`, polled once per frame, that
// reports its life through four callback lists.
#include "engine/base/callback.h"
#include "engine/scene/routine.h"

namespace VarnelFPSRuntime::CoreModules::Coroutines {

class VarnelYieldInstruction;
using YieldCallback = engine::CallbackList<VarnelYieldInstruction*>;

class IVarnelYieldInstruction {
 public:
  virtual ~IVarnelYieldInstruction() = default;
  virtual bool IsExecuting() const = 0;
  virtual bool IsPaused() const = 0;
  virtual void Pause() = 0;
  virtual void Resume() = 0;
  virtual void Terminate() = 0;
  virtual engine::CallbackToken AddOnStartedCallback(YieldCallback::Fn fn) = 0;
  virtual void RemoveOnStartedCallback(engine::CallbackToken t) = 0;
  virtual engine::CallbackToken AddOnPausedCallback(YieldCallback::Fn fn) = 0;
  virtual void RemoveOnPausedCallback(engine::CallbackToken t) = 0;
  virtual engine::CallbackToken AddOnTerminatedCallback(YieldCallback::Fn fn) = 0;
  virtual void RemoveOnTerminatedCallback(engine::CallbackToken t) = 0;
  virtual engine::CallbackToken AddOnDoneCallback(YieldCallback::Fn fn) = 0;
  virtual void RemoveOnDoneCallback(engine::CallbackToken t) = 0;
};

class VarnelYieldInstruction : public engine::YieldInstruction, public IVarnelYieldInstruction {
 public:
  // One poll (the engine calls it at the wait and once per frame after that).
  // Returns true while the routine must keep waiting.
  bool MoveNext();
  // Enumerator reset: clears the paused and stopped marks; `isExecuting` stays.
  void ResetEnumerator();
  VarnelYieldInstruction* GetCurrent() const { return current_; }
  void SetCurrent(VarnelYieldInstruction* v) { current_ = v; }

  void Pause() override;
  void Resume() override;
  bool Stop();
  void Terminate() override;
  void Reset();

  bool IsExecuting() const override { return isExecuting_; }
  bool IsPaused() const override { return isPaused_; }
  bool IsStopped() const { return isStopped_; }

  engine::CallbackToken AddOnStartedCallback(YieldCallback::Fn fn) override { return onStarted_.Add(std::move(fn)); }
  void RemoveOnStartedCallback(engine::CallbackToken t) override { onStarted_.Remove(t); }
  engine::CallbackToken AddOnPausedCallback(YieldCallback::Fn fn) override { return onPaused_.Add(std::move(fn)); }
  void RemoveOnPausedCallback(engine::CallbackToken t) override { onPaused_.Remove(t); }
  engine::CallbackToken AddOnTerminatedCallback(YieldCallback::Fn fn) override {
    return onTerminated_.Add(std::move(fn));
  }
  void RemoveOnTerminatedCallback(engine::CallbackToken t) override { onTerminated_.Remove(t); }
  engine::CallbackToken AddOnDoneCallback(YieldCallback::Fn fn) override { return onDone_.Add(std::move(fn)); }
  void RemoveOnDoneCallback(engine::CallbackToken t) override { onDone_.Remove(t); }

  // engine::YieldInstruction
  void BeginWait() override;
  bool KeepWaiting() override { return MoveNext(); }

 protected:
  virtual void OnStarted() {}
  virtual void OnPaused() {}
  virtual void OnResumed() {}
  virtual void OnTerminated() {}
  virtual void OnDone() {}
  // True while the routine must keep waiting.
  virtual bool Update() = 0;

 private:
  VarnelYieldInstruction* current_ = nullptr;
  bool isExecuting_ = false;
  bool isPaused_ = false;
  bool isStopped_ = false;
  bool stoppedByCompletion_ = false;
  YieldCallback onStarted_, onPaused_, onTerminated_, onDone_;
};

}  // namespace VarnelFPSRuntime::CoreModules::Coroutines
