#pragma once
// What shows the loader's progress: a number, a slider or a filled image. Each reads
// its loader every frame and shows nothing while it has none.
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine::ui {
class Text;
class Slider;
class Image;
}  // namespace engine::ui
namespace VarnelFPSRuntime::CoreModules::SceneManagement {
class SceneLoader;
}

namespace VarnelFPSRuntime::UIModules::UIElements {

// `loadingProgress` x 100 as text; `format` "F<n>" gives n decimals (default a whole number).
class ValueLoadingProgress : public engine::Component {
 public:
  engine::Ref<CoreModules::SceneManagement::SceneLoader> sceneLoader;
  engine::Ref<engine::ui::Text> text;
  std::string format = "F0";
  void Update() override;
  static std::string Format(float progress01, const std::string& format);
};

class SliderLoadingProgress : public engine::Component {
 public:
  engine::Ref<CoreModules::SceneManagement::SceneLoader> sceneLoader;
  engine::Ref<engine::ui::Slider> slider;
  void Update() override;
};

class CircleLoadingProgress : public engine::Component {
 public:
  engine::Ref<CoreModules::SceneManagement::SceneLoader> sceneLoader;
  engine::Ref<engine::ui::Image> image;
  void Update() override;
};

}  // namespace VarnelFPSRuntime::UIModules::UIElements
