#include "engine/anim/animation_system.h"

#include <algorithm>

#include "engine/anim/animator.h"

namespace engine {

void AnimationSystem::Add(Animator* a) {
  if (!a || a->systemSlot_ >= 0) return;
  if (!world_) world_ = &a->world();
  a->systemSlot_ = static_cast<int32_t>(animators_.size());
  animators_.push_back(a);
  ++live_;
}

void AnimationSystem::Remove(Animator* a) {
  if (!a || a->systemSlot_ < 0) return;
  const auto slot = static_cast<size_t>(a->systemSlot_);
  a->systemSlot_ = -1;
  if (slot >= animators_.size() || animators_[slot] != a) return;
  --live_;
  if (iterating_) {
    animators_[slot] = nullptr;
    dirty_ = true;
    return;
  }
  // Swap-remove keeps the list dense; the order of animators never matters. The last
  // one is only dropped: moving it onto its own slot would hand it its slot back, and
  // it would count as still added and never be stepped again.
  if (slot + 1 < animators_.size()) {
    animators_[slot] = animators_.back();
    animators_[slot]->systemSlot_ = static_cast<int32_t>(slot);
  }
  animators_.pop_back();
}

void AnimationSystem::PostUpdate() {
  if (!world_ || animators_.empty()) return;
  const TimeState& t = world_->time();
  iterating_ = true;
  // Indexing (not iterators): a callback may enable another animator mid-pass.
  for (size_t i = 0; i < animators_.size(); ++i) {
    Animator* a = animators_[i];
    if (!a || !a->isActiveAndEnabled()) continue;
    a->Advance(a->updateMode == AnimatorUpdateMode::UnscaledTime ? t.unscaledDeltaTime : t.deltaTime);
  }
  iterating_ = false;
  if (dirty_) {
    dirty_ = false;
    std::erase(animators_, nullptr);
    for (size_t i = 0; i < animators_.size(); ++i) animators_[i]->systemSlot_ = static_cast<int32_t>(i);
  }
}

}  // namespace engine
