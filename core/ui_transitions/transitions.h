#pragma once
// The transitions that fade something real: a canvas group, one graphic, or a list of
// graphics.
#include <vector>

#include "core/ui_transitions/transition.h"
#include "engine/scene/object.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"

namespace VarnelFPSRuntime::UIModules::UIElements::Animation {

// Fades a whole overlay. With handleInteraction the group takes pointers only once a
// fade in has completed, and stops the moment a fade out begins.
class GroupTransition : public Transition {
 public:
  explicit GroupTransition(AwakeAction action = AwakeAction::Nothing) : Transition(action) {}
  engine::Ref<engine::ui::CanvasGroup> group;  // defaults to the group on this object
  float maxAlpha = 1.f;
  bool handleInteraction = true;

  void Awake() override;
  void Start() override;
  void OnFadeIn(float smooth) override;
  void OnFadeOut(float smooth) override;
};

// Fades one graphic's opacity, keeping its colour.
class SingleTransition : public Transition {
 public:
  explicit SingleTransition(AwakeAction action = AwakeAction::Nothing) : Transition(action) {}
  engine::Ref<engine::ui::Graphic> element;  // defaults to the graphic on this object
  float maxAlpha = 1.f;

  void Awake() override;
  void OnFadeIn(float smooth) override;
  void OnFadeOut(float smooth) override;
};

class CollectionTransition : public Transition {
 public:
  struct GraphicElement {
    engine::Ref<engine::ui::Graphic> source;
    float maxAlpha = 1.f;
    GraphicElement() = default;
    explicit GraphicElement(engine::ui::Graphic* g, float max = 1.f) : source(g), maxAlpha(max) {}
  };
  explicit CollectionTransition(AwakeAction action = AwakeAction::Nothing) : Transition(action) {}
  std::vector<GraphicElement> elements;

  void OnFadeIn(float smooth) override;
  void OnFadeOut(float smooth) override;
};

// Moves `g`'s opacity a fraction `s` of the way to `alpha`, colour unchanged.
void FadeGraphicAlpha(engine::ui::Graphic* g, float alpha, float s);

}  // namespace VarnelFPSRuntime::UIModules::UIElements::Animation
