/*
 * Keeps decals in a ring that Spawn fills at next_, so a full ring overwrites its oldest entry.
 * Slots also free up by age in EndFrame or by scene in OnSceneUnloaded; both lower count_ but
 * leave next_ alone, so holes can open. Live walks round from next_ and skips them.
 */
#include "engine/render/decal.h"

#include <cmath>

#include "engine/base/log.h"
#include "engine/base/mathx.h"

namespace engine {

DecalSystem* DecalSystem::Get() {
  World* w = World::Current();
  return w ? w->GetOrAddSystem<DecalSystem>() : nullptr;
}

int DecalSystem::Spawn(const Decal& d) {
  if (!math::IsFinite(d.position) || !math::IsFinite(d.normal) || !math::IsFinite(d.size) ||
      !std::isfinite(d.rotation) || !std::isfinite(d.lifetime)) {
    log::Once(LogLevel::Warning, "decal-nan", "DecalSystem: decal with non-finite values refused");
    return -1;
  }
  // Negative sizes pass; a zero on either axis is refused.
  if (!(std::abs(d.size.x) > 0) || !(std::abs(d.size.y) > 0)) return -1;
  if (ring_.empty()) ring_.resize(1);
  const int slot = next_;
  Slot& s = ring_[size_t(slot)];
  // Replacing a live decal keeps the count; a free slot adds one.
  if (!s.live) ++count_;
  s.decal = d;
  s.decal.normal = math::SafeNormalize(d.normal, axis::Up);
  s.decal.lifetime = std::max(0.f, d.lifetime);
  s.born = Time::time();
  World* w = World::Current();
  s.sceneHandle = (w && w->activeScene()) ? w->activeScene()->handle() : 0;
  s.live = true;
  next_ = (next_ + 1) % int(ring_.size());
  return slot;
}

void DecalSystem::Clear() {
  for (auto& s : ring_) s.live = false;
  count_ = 0;
  next_ = 0;
}

void DecalSystem::SetCapacity(int n) {
  ring_.assign(size_t(std::max(1, n)), Slot{});
  count_ = 0;
  next_ = 0;
}

// The pointers lead into the ring: a later Spawn can overwrite what they show, and SetCapacity
// invalidates them.
std::vector<const Decal*> DecalSystem::Live() const {
  std::vector<const Decal*> out;
  out.reserve(size_t(count_));
  const size_t n = ring_.size();
  for (size_t k = 0; k < n; ++k) {
    const Slot& s = ring_[(size_t(next_) + k) % n];  // oldest sits where the next one goes
    if (s.live) out.push_back(&s.decal);
  }
  return out;
}

void DecalSystem::EndFrame() {
  const double now = Time::time();
  for (auto& s : ring_) {
    if (s.live && s.decal.lifetime > 0 && now - s.born >= s.decal.lifetime) {
      s.live = false;
      --count_;
    }
  }
}

void DecalSystem::OnSceneUnloaded(int handle) {
  for (auto& s : ring_) {
    if (s.live && s.sceneHandle == handle) {
      s.live = false;
      --count_;
    }
  }
}

}  // namespace engine
