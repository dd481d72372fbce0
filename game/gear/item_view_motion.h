#pragma once
// A hand-held item's draw and put-away (the grenade, the knife: items without clips of
// their own): it comes up from below the view, tilted, over its select
// time and goes back down over its hide time.
#include "engine/base/types.h"
#include "inventory/items/equippable_object.h"

namespace outpost {

class ItemViewMotion : public VarnelFPSRuntime::SystemModules::InventoryModules::EquippableObjectAnimationSystem {
 public:
  float raiseTime = 0.3f;
  float lowerTime = 0.2f;
  engine::Vec3 loweredOffset{0, -0.28f, -0.05f};
  float loweredPitch = 35.f;  // degrees, muzzle down

  void Awake() override;
  void Update() override;
  void PlayPullAnimation() override;
  void PlayPushAnimation() override;

  // 0 lowered, 1 in place.
  float raised() const { return raised_; }

 private:
  void Apply();
  engine::Vec3 restPosition_{0.f};
  engine::Quat restRotation_{1, 0, 0, 0};
  bool restKnown_ = false;
  float raised_ = 1.f;
  float target_ = 1.f;
  float duration_ = 0.f;
};

}  // namespace outpost
