// The device layer's view of the UI: scripted pointers into it, so headless runs and
// tests press on-screen controls the way fingers do, and what a mouse press would hit.
#include "engine/input/input_internal.h"

#include <algorithm>

#include "engine/scene/world.h"
#include "engine/ui/event_system.h"
#include "engine/ui/ui_types.h"

namespace engine::input::detail {

void ForwardPointerToUI(int pointerId, Vec2 position, UiPointerPhase phase) {
  ui::PointerPhase p = ui::PointerPhase::Move;
  switch (phase) {
    case UiPointerPhase::Down: p = ui::PointerPhase::Down; break;
    case UiPointerPhase::Move: p = ui::PointerPhase::Move; break;
    case UiPointerPhase::Up: p = ui::PointerPhase::Up; break;
    case UiPointerPhase::Cancel: p = ui::PointerPhase::Cancel; break;
  }
  ui::PointerButton b = ui::PointerButton::Left;
  if (pointerId == -2) b = ui::PointerButton::Right;
  if (pointerId == -3) b = ui::PointerButton::Middle;
  ui::EventSystem::InjectPointer(pointerId, position, p, b);
}

bool UiTakesPress(Vec2 position) {
  World* w = World::Current();
  const ui::EventSystem* es = w ? w->GetSystem<ui::EventSystem>() : nullptr;
  return es && es->enabled && es->PressTarget(position) != nullptr;
}

Vec2 KeepOnScreen(Vec2 position) {
  const ui::ScreenInfo screen = ui::CurrentScreen();
  if (screen.width > 0) position.x = std::clamp(position.x, 0.f, screen.width);
  if (screen.height > 0) position.y = std::clamp(position.y, 0.f, screen.height);
  return position;
}

}  // namespace engine::input::detail
