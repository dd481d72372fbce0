/*
 * Turns key and gamepad presses into focus moves and presses on the menu's topmost active layer.
 * Each frame Update checks the lock, then the directions, then submit, then back. No focus is
 * stored here: Focused looks for the event system's selected object among what Reachable returns,
 * so hiding a layer or disabling a control drops the focus with no further bookkeeping. Move picks
 * the next control by its centre on screen, so layouts need no explicit links.
 */
#include "game/shop/menu_navigation.h"

#include <algorithm>
#include <limits>

#include "engine/input/devices.h"
#include "engine/scene/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "game/shop/menu_sounds.h"
#include "hud/widgets/button_sfx.h"

namespace outpost {

namespace in = engine::input;
using engine::Vec2;

namespace {

bool Pressed(std::initializer_list<const char*> paths) {
  for (const char* p : paths)
    if (in::WasControlPressedThisFrame(in::FindControl(p))) return true;
  return false;
}

// A control without a RectTransform counts as sitting at the screen's origin.
Vec2 Centre(engine::ui::Selectable* b) {
  auto* rt = b->gameObject()->GetComponent<engine::ui::RectTransform>();
  if (!rt) return {0, 0};
  const engine::ui::Rect r = rt->screenRect();
  return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
}

}  // namespace

engine::GameObject* MenuNavigator::TopLayer() const {
  for (auto it = layers.rbegin(); it != layers.rend(); ++it)
    if (engine::GameObject* g = it->get(); g && g->activeInHierarchy()) return g;
  return nullptr;
}

std::vector<engine::ui::Selectable*> MenuNavigator::Reachable() const {
  std::vector<engine::ui::Selectable*> out;
  engine::GameObject* top = TopLayer();
  if (!top) return out;
  for (engine::ui::Selectable* b : top->GetComponentsInChildren<engine::ui::Selectable>()) {
    // Drop-downs open lists of their own that the keys do not walk.
    const bool handled = dynamic_cast<engine::ui::Button*>(b) || dynamic_cast<engine::ui::Toggle*>(b) ||
                         dynamic_cast<engine::ui::Slider*>(b);
    if (handled && b->enabled() && b->gameObject()->activeInHierarchy() && b->IsInteractable()) out.push_back(b);
  }
  return out;
}

// A selection outside the top layer, or on a control that can no longer be used, counts as none,
// so the next Move starts afresh in the top layer.
engine::ui::Selectable* MenuNavigator::Focused() const {
  auto* es = engine::ui::EventSystem::Current();
  engine::GameObject* sel = es ? es->currentSelectedGameObject() : nullptr;
  if (!sel) return nullptr;
  for (engine::ui::Selectable* b : Reachable())
    if (b->gameObject() == sel) return b;
  return nullptr;
}

bool MenuNavigator::Move(Vec2 dir) {
  auto* es = engine::ui::EventSystem::Current();
  const std::vector<engine::ui::Selectable*> all = Reachable();
  if (!es || all.empty()) return false;
  engine::ui::Selectable* from = Focused();
  if (auto* slider = dynamic_cast<engine::ui::Slider*>(from); slider && dir.x != 0 && dir.y == 0) {
    const float before = slider->value();
    // One press moves a tenth of the range: on a 0 to 50 slider, right adds 5. If the value ends
    // up unchanged the result is false, and Update plays no click.
    slider->SetValue(before + dir.x * (slider->maxValue() - slider->minValue()) / 10);
    return slider->value() != before;
  }
  engine::ui::Selectable* best = nullptr;
  if (!from) {
    // The first press only shows where the focus is: the top-left button.
    float bestScore = std::numeric_limits<float>::max();
    for (auto* b : all) {
      const Vec2 c = Centre(b);
      // y points up, so the lowest score is at the top left: a centre at (100, 500) scores -900,
      // one at (400, 500) -600 and one at (100, 300) -500.
      const float score = c.x - 2 * c.y;
      if (score < bestScore) bestScore = score, best = b;
    }
  } else {
    const Vec2 c0 = Centre(from);
    float bestScore = std::numeric_limits<float>::max();
    for (auto* b : all) {
      if (b == from) continue;
      const Vec2 d = Centre(b) - c0;
      const float along = d.x * dir.x + d.y * dir.y;
      // Controls level with the focus or behind it are no candidates; the margin of 1 absorbs tiny
      // differences in alignment.
      if (along <= 1) continue;
      const float across = std::abs(d.x * dir.y - d.y * dir.x);
      // Straight ahead beats nearer but far off to the side.
      const float score = along + 2 * across;
      // Going right, a control 300 straight ahead scores 300, while one 100 ahead and 120 to the
      // side scores 340 and loses.
      if (score < bestScore) bestScore = score, best = b;
    }
  }
  if (!best) return false;
  // The stock tint of a selected button is too faint on the menu's dark buttons to
  // show where the focus is.
  best->colors.selectedColor = {1.6f, 1.6f, 1.6f, 1};
  es->SetSelectedGameObject(best->gameObject());
  return true;
}

bool MenuNavigator::Submit() {
  // With no focus f is null, both casts give null and nothing is pressed. A focused slider also
  // falls through to the final false.
  engine::ui::Selectable* f = Focused();
  if (auto* b = dynamic_cast<engine::ui::Button*>(f)) {
    // A press from the keys makes the sound a pointer press would.
    if (auto* sfx = b->GetComponent<VarnelFPSRuntime::UIModules::UIElements::ButtonSFX>()) sfx->PlayClick();
    b->Press();
    return true;
  }
  if (auto* t = dynamic_cast<engine::ui::Toggle*>(f)) {
    t->SetIsOn(!t->isOn());
    return true;
  }
  return false;
}

void MenuNavigator::Update() {
  // While something else holds the keys (the developer console locks the menu's UI),
  // they are typed into it, not into the menu.
  const engine::ui::EventSystem* es = engine::ui::EventSystem::Current();
  const bool locked = !es || !es->enabled;
  const bool skip = locked || lockedLastFrame_;
  lockedLastFrame_ = locked;
  if (skip) return;
  struct Way {
    std::initializer_list<const char*> keys;
    Vec2 dir;
  };
  static const Way ways[] = {
      {{"<Keyboard>/upArrow", "<Gamepad>/dpad/up", "<Gamepad>/leftStick/up"}, {0, 1}},
      {{"<Keyboard>/downArrow", "<Gamepad>/dpad/down", "<Gamepad>/leftStick/down"}, {0, -1}},
      {{"<Keyboard>/leftArrow", "<Gamepad>/dpad/left", "<Gamepad>/leftStick/left"}, {-1, 0}},
      {{"<Keyboard>/rightArrow", "<Gamepad>/dpad/right", "<Gamepad>/leftStick/right"}, {1, 0}},
  };
  // A direction with nowhere to go stays silent, since the sound depends on Move returning true.
  for (const Way& w : ways)
    if (Pressed(w.keys) && Move(w.dir)) MenuSounds::Play("ui_click");
  if (Pressed({"<Keyboard>/enter", "<Keyboard>/numpadEnter", "<Keyboard>/space", "<Gamepad>/buttonSouth"})) Submit();
  if (Pressed({"<Keyboard>/escape", "<Gamepad>/buttonEast"}) && onBack) onBack();
}

}  // namespace outpost
