#pragma once
// Helpers around transitions: fan a fade out to many, drive a material property from
// one, grow an element under the pointer, and colour a number label by its value.
#include <memory>
#include <string>
#include <vector>

#include "core/coroutines/coroutine_object.h"
#include "core/ui_transitions/transition.h"
#include "engine/anim/animation_curve.h"
#include "engine/base/types.h"
#include "engine/scene/object.h"
#include "engine/ui/event_system.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_material.h"

namespace VarnelFPSRuntime::UIModules::UIElements::Animation {

// Fades every transition in its hierarchy (itself included) together.
class ProceduralTransitionHandler : public engine::Component {
 public:
  std::vector<engine::Ref<Transition>> transitions;
  void Awake() override { Refresh(); }
  // Collects again (after children were added).
  void Refresh();
  void FadeIn();
  void FadeOut();
};

// Drives a float property of the graphic's material from the nearest transition: fade
// in moves it toward `value`, fade out toward 0.
class UIShaderTransitionHandler : public engine::Component {
 public:
  std::string property;
  float value = 1.f;
  bool sharedMaterial = false;  // false: work on a private copy, leave other graphics alone
  std::shared_ptr<engine::ui::UIMaterial> material;

  ~UIShaderTransitionHandler() override;
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void Unsubscribe();
  engine::Ref<Transition> source_;
  engine::CallbackToken inToken_ = 0, outToken_ = 0;
};

// Grows an element while the pointer is over it (and brings it to the front).
class HighlightScale : public engine::Component,
                       public engine::ui::IPointerEnterHandler,
                       public engine::ui::IPointerExitHandler {
 public:
  float ratio = 1.1f;
  float duration = 0.1f;  // seconds of real time; 0 is immediate
  engine::AnimationCurve curve = engine::AnimationCurve::EaseInOut(0, 0, 1, 1);
  bool autoBringToFront = false;
  int maxLayerPosition = -1;  // -1: no limit
  engine::Ref<engine::Transform> elementTransform;  // the element; defaults to this object
  engine::Ref<engine::ui::Selectable> selectable;   // defaults to the one on this object
  int originalSiblingIndex = 0;
  engine::Vec2 originalScale{1, 1};

  void Awake() override;
  void OnPointerEnter(engine::ui::PointerEventData& e) override;
  void OnPointerExit(engine::ui::PointerEventData& e) override;
  CoreModules::Coroutines::CoroutineObject<float>* resizeCoroutine() const { return resize_.get(); }

 private:
  bool Interactable() const;
  engine::Routine Resize(float r);
  std::unique_ptr<CoreModules::Coroutines::CoroutineObject<float>> resize_;
};

// Colours a number label between two colours by where its value lies in a range.
// Text that is not a number leaves the colour as it is (one log line).
class BlendColor : public engine::Component {
 public:
  float minNumber = 0.f;
  engine::Color minNumberColor = engine::Color::Red();
  float maxNumber = 1.f;
  engine::Color maxNumberColor = engine::Color::White();
  engine::Ref<engine::ui::Text> text;  // defaults to the label on this object

  void Awake() override;
  void Update() override;
  // Parses `s` as a whole number or decimal (surrounding spaces and rich-text markup
  // ignored). False for anything else, including infinities and NaN.
  static bool TryParseNumber(std::string_view s, float& out);
};

}  // namespace VarnelFPSRuntime::UIModules::UIElements::Animation
