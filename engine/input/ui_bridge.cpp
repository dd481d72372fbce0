// Scripted pointers into the UI, so headless runs and tests press on-screen controls
// the way fingers do.
#include "engine/input/input_internal.h"
#include "engine/ui/event_system.h"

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

}  // namespace engine::input::detail
