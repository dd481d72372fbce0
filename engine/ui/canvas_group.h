#pragma once
// Controls a whole subtree: its opacity, whether its widgets react, and whether it
// stops pointers (blocksRaycasts = false lets them through to what is below).
#include "engine/scene/component.h"

namespace engine::ui {

class CanvasGroup final : public Component {
 public:
  CanvasGroup() = default;
  OUTPOST_CLONEABLE(CanvasGroup)

  float alpha() const { return alpha_; }
  void SetAlpha(float a);  // clamped to 0..1, NaN refused
  bool interactable = true;
  bool blocksRaycasts = true;
  // Stops the effect of groups further up.
  bool ignoreParentGroups = false;

 private:
  float alpha_ = 1.f;
};

// Walks the groups from `go` upwards (active and enabled only), as the UI sees them.
float GroupAlphaOf(const GameObject* go);
bool GroupsAllowInteraction(const GameObject* go);
bool GroupsBlockRaycasts(const GameObject* go);

}  // namespace engine::ui
