#pragma once
// Steps every enabled Animator once a frame, after Update and the routines and before
// LateUpdate (the world's post-update), with the frame's scaled delta time (or the
// unscaled one for animators in UnscaledTime mode).
#include <cstdint>
#include <vector>

#include "engine/scene/world.h"

namespace engine {

class Animator;

class AnimationSystem final : public WorldSystem {
 public:
  void PostUpdate() override;

  void Add(Animator* a);
  void Remove(Animator* a);
  size_t count() const { return live_; }

 private:
  World* world_ = nullptr;
  std::vector<Animator*> animators_;  // null where one left during a pass
  size_t live_ = 0;
  bool iterating_ = false;
  bool dirty_ = false;
};

}  // namespace engine
