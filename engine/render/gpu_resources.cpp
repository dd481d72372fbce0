/*
 * Hands out resource ids and, while tracking is on, queues released ones under one mutex until
 * TakeReleased collects them.
 */
#include "engine/render/gpu_resources.h"

#include <atomic>
#include <mutex>

namespace engine::render_detail {

namespace {
// The first id is 1; the atomic add gives concurrent callers different ids without the mutex.
std::atomic<uint64_t> gNextId{1};
// Leaked on purpose: resources held in static caches die after this file's statics.
std::mutex& gMutexRef = *new std::mutex;
bool gTracking = false;
std::vector<ReleasedResource>& Released() {
  static auto* v = new std::vector<ReleasedResource>;
  return *v;
}
}  // namespace

uint64_t NextResourceId() { return gNextId.fetch_add(1); }

void NotifyReleased(ResourceKind kind, uint64_t id) {
  std::lock_guard lock(gMutexRef);
  if (gTracking) Released().push_back({kind, id});
}

void SetReleaseTracking(bool on) {
  std::lock_guard lock(gMutexRef);
  gTracking = on;
  if (!on) Released().clear();
}

std::vector<ReleasedResource> TakeReleased() {
  std::lock_guard lock(gMutexRef);
  std::vector<ReleasedResource> out;
  // Swapping empties the queue, so each release is reported once.
  out.swap(Released());
  return out;
}

}  // namespace engine::render_detail
