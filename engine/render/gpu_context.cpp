/*
 * Tells registered listeners when GPU objects must be dropped and rebuilt, through one
 * process-wide list and a counter.
 */
#include "engine/render/gpu_context.h"

#include <string>

#include "engine/base/log.h"

namespace engine {

namespace {
struct Listeners {
  CallbackList<GpuContextChange> list;
  int generation = 0;
};
Listeners& L() {
  static Listeners l;
  return l;
}
}  // namespace

CallbackToken AddGpuContextListener(std::function<void(GpuContextChange)> listener) {
  return L().list.Add(std::move(listener));
}
bool RemoveGpuContextListener(CallbackToken token) { return L().list.Remove(token); }

void ReleaseGpuObjects() { L().list.Invoke(GpuContextChange::Lost); }

void RestoreGpuObjects() {
  auto& l = L();
  // Counted before the listeners run, so one that reads GpuContextGeneration during Restored
  // already sees the new number, 1 on the first rebuild.
  ++l.generation;
  l.list.Invoke(GpuContextChange::Restored);
  log::Info("render: GPU objects rebuilt for a new context (" + std::to_string(l.generation) + ")");
}

int GpuContextGeneration() { return L().generation; }

}  // namespace engine
