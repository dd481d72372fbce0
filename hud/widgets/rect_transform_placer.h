#pragma once
// Keeps a label beside an object that turns: above it, below it or to one side, and on
// the other side once the object is turned over past a tolerance (a health label over
// a crate that has been flipped stays readable). Runs after every per-frame update.
#include "engine/base/types.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class Transform;
namespace ui {
class RectTransform;
}
}  // namespace engine

namespace VarnelFPSRuntime::UIModules::UIElements::HUD {

class RectTransformPlacer : public engine::Component {
 public:
  enum class Side { Top = 0, Bottom = 1, Left = 2, Right = 3 };

  Side side = Side::Top;
  engine::Ref<engine::Transform> relativeObject;  // the root of this hierarchy when left empty
  float smooth = 7.5f;     // share of the way to the target per second
  float tolerance = 0.2f;  // how far the reference must turn over before the side flips
  float offset = 0.1f;     // gap added to the element's own size
  engine::Ref<engine::ui::RectTransform> elementTransform;  // the one on this object when left empty
  engine::Vec2 originalAnchoredPosition{0, 0};

  // The direction in which the element is moved off its original position for a
  // reference whose world up and right are `up` and `right`.
  static engine::Vec2 Direction(Side side, engine::Vec3 up, engine::Vec3 right, float tolerance);
  // Where the element is headed now.
  engine::Vec2 Target() const;

  void Awake() override;
  void LateUpdate() override;
};

}  // namespace VarnelFPSRuntime::UIModules::UIElements::HUD
