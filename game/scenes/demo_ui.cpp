// The renderer demo's overlay: a rich-text label, a button, a slider and the touch
// controls, so one screenshot shows every layer of the presentation.
#include <string>

#include "engine/input/touch_controls.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/scenes/scenes.h"
#include "game/ui_kit/ui_kit.h"

namespace ui = engine::ui;
using namespace outpost::uikit;

namespace outpost {

// Builds everything under one canvas in a single pass. Offsets run from the top-left corner with y
// going down: the title at -34 is 40 tall and ends at -74, just above the click label at -80.
void BuildDemoUi() {
  engine::input::touch::TouchControls::Create();
  ui::Canvas* canvas = MakeCanvas("Demo Canvas", 5);
  engine::Transform* root = canvas->transform();
  Panel(root, "panel", {0, 1}, {20, -20}, {430, 210}, {0.05f, 0.06f, 0.07f, 0.75f});
  ui::Text* title = Label(root, "title", "<#FFAF00>Outpost Strike</color> renderer demo", 26, {0, 1}, {40, -34},
                          {400, 40}, {1, 1, 1, 1}, 3);
  (void)title;
  ui::Text* clicks = Label(root, "clicks", "Button: <#7CFC00>0</color> clicks", 20, {0, 1}, {40, -80}, {400, 30},
                           {0.9f, 0.9f, 0.9f, 1}, 3);
  // The click handler outlives this function, so it holds a Ref that is checked for null in case
  // the label is gone, and a shared counter that every copy of the handler adds to.
  engine::Ref<ui::Text> clicksRef(clicks);
  auto count = std::make_shared<int>(0);
  Button(root, "button", "PRESS", {0, 1}, {40, -116}, {160, 48}, {0.2f, 0.55f, 0.28f, 0.95f}, [clicksRef, count] {
    ++*count;
    // Rewrites the whole string, colour tag included, so its wording has to match the label's
    // starting text.
    if (auto* t = clicksRef.get()) t->SetText("Button: <#7CFC00>" + std::to_string(*count) + "</color> clicks");
  });
  // Slider: background, fill and handle.
  engine::GameObject* sliderGo = Element(root, "slider", {0, 1}, {40, -184}, {360, 22});
  sliderGo->AddComponent<ui::Image>()->color = {0.2f, 0.2f, 0.22f, 1};
  engine::GameObject* fill = Stretch(sliderGo->transform(), "fill");
  fill->AddComponent<ui::Image>()->color = {1.0f, 0.69f, 0.0f, 1};
  engine::GameObject* handle = Element(sliderGo->transform(), "handle", {0.5f, 0.5f}, {0, 0}, {26, 34});
  handle->AddComponent<ui::Image>()->color = {1, 1, 1, 1};
  auto* slider = sliderGo->AddComponent<ui::Slider>();
  // Fill and handle are handed over and the range set before the value, so 0.65 is applied to a
  // slider that is complete.
  slider->fillRect = fill->GetComponent<ui::RectTransform>();
  slider->handleRect = handle->GetComponent<ui::RectTransform>();
  slider->SetRange(0, 1);
  slider->SetValue(0.65f);
}

}  // namespace outpost
