/*
 * Connects handlers to input actions and feeds touch controls into the same handlers.
 * Subscriptions are recorded as they are added so that Clear can undo them, while touch buttons
 * are polled and reported through contexts made here.
 */
#include "player/common/input_links.h"

#include <cmath>

#include "engine/input/touch_controls.h"

namespace VarnelFPSRuntime::SystemModules::InputLinks {

namespace in = engine::input;

void ActionSubscriptions::Add(in::InputAction& action, in::InputAction::Callbacks& list, Handler h) {
  // An empty handler leaves no subscription and no entry.
  if (!h) return;
  const engine::CallbackToken t = list.Add(std::move(h));
  entries_.push_back({&action, action.aliveToken(), &list, t});
}

void ActionSubscriptions::OnStarted(in::InputAction& action, Handler h) { Add(action, action.started, std::move(h)); }
void ActionSubscriptions::OnPerformed(in::InputAction& action, Handler h) { Add(action, action.performed, std::move(h)); }
void ActionSubscriptions::OnCanceled(in::InputAction& action, Handler h) { Add(action, action.canceled, std::move(h)); }
void ActionSubscriptions::OnPerformedAndCanceled(in::InputAction& action, Handler h) {
  // Copied here and moved below; moving first would leave the second subscription without a
  // dependable handler.
  Add(action, action.performed, h);
  Add(action, action.canceled, std::move(h));
}

void ActionSubscriptions::Clear() {
  // The list belongs to the action, so the alive flag is tested before the list pointer is
  // followed.
  for (auto& e : entries_)
    if (e.alive && *e.alive) e.list->Remove(e.token);
  entries_.clear();
}

Context MakeContext(in::InputActionPhase phase, float value) {
  // Static because the returned context keeps a pointer to it.
  static const in::Interaction kDefault{};
  Context c;
  c.phase = phase;
  c.interaction = &kDefault;
  c.value = engine::Vec2(value, 0);
  c.dims = 1;
  c.time = in::Now();
  c.startTime = c.time;
  return c;
}

float MergedAxis(const in::InputAction& action, std::string_view touchAxis) {
  float a = action.ReadFloat();
  if (!std::isfinite(a)) a = 0;
  if (touchAxis.empty()) return a;
  float t = in::touch::TouchControls::GetAxis(touchAxis);
  if (!std::isfinite(t)) t = 0;
  // The sign survives: 0.5 against a touch value of -0.8 gives -0.8. A tie keeps the action's
  // value.
  return std::fabs(t) > std::fabs(a) ? t : a;
}

void TouchButtonRelay::Poll() const {
  using TC = in::touch::TouchControls;
  if (!handler_ || button_.empty()) return;
  if (TC::GetButtonDown(button_)) handler_(MakeContext(in::InputActionPhase::Performed, 1));
  if (relayRelease_ && TC::GetButtonUp(button_)) handler_(MakeContext(in::InputActionPhase::Canceled, 0));
}

}  // namespace VarnelFPSRuntime::SystemModules::InputLinks
