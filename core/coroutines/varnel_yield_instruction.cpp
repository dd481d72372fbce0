#include "core/coroutines/varnel_yield_instruction.h"

namespace VarnelFPSRuntime::CoreModules::Coroutines {

void VarnelYieldInstruction::BeginWait() {
  // An instruction that completed an earlier wait still carries its stopped mark; left
  // alone, the next wait on it would end at once without polling. A reused instruction
  // waits again. An explicit Stop() before the wait still ends it at once.
  if (stoppedByCompletion_) {
    isStopped_ = false;
    isPaused_ = false;
    stoppedByCompletion_ = false;
  }
}

bool VarnelYieldInstruction::MoveNext() {
  if (isStopped_) {
    isPaused_ = false;
    isStopped_ = false;
    stoppedByCompletion_ = false;
    return false;
  }
  if (!isExecuting_) {
    isExecuting_ = true;
    OnStarted();
    if (!onStarted_.Empty()) onStarted_.Invoke(this);
  }
  if (isPaused_) return true;
  if (Update()) return true;
  OnDone();
  onDone_.Invoke(this);
  isStopped_ = true;
  stoppedByCompletion_ = true;
  return false;
}

void VarnelYieldInstruction::ResetEnumerator() {
  isPaused_ = false;
  isStopped_ = false;
  stoppedByCompletion_ = false;
}

void VarnelYieldInstruction::Pause() {
  if (!isExecuting_ || isPaused_) return;
  isPaused_ = true;
  OnPaused();
  onPaused_.Invoke(this);
}

void VarnelYieldInstruction::Resume() {
  isPaused_ = false;
  OnResumed();
}

bool VarnelYieldInstruction::Stop() {
  if (!isExecuting_) return false;
  isPaused_ = false;
  isStopped_ = true;
  stoppedByCompletion_ = false;
  return true;
}

void VarnelYieldInstruction::Terminate() {
  if (!Stop()) return;
  OnTerminated();
  onTerminated_.Invoke(this);
}

void VarnelYieldInstruction::Reset() {
  Terminate();
  onStarted_.Clear();
  onPaused_.Clear();
  onTerminated_.Clear();
  onDone_.Clear();
}

}  // namespace VarnelFPSRuntime::CoreModules::Coroutines
