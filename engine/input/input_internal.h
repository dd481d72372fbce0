#pragma once
// Glue between the device layer, the actions, rebinding and the named inputs. Not
// for use outside engine/input.
#include <cstdint>

#include "engine/base/types.h"
#include "engine/input/devices.h"

namespace engine::input {
class InputAction;
}

namespace engine::input::detail {

// actions.cpp: enabled actions are evaluated after every applied event and once more
// at the end of each Update (timeouts of holds and taps, per-frame deltas).
void RegisterAction(InputAction* action);
void UnregisterAction(InputAction* action);
void EvaluateActions(double now);

// rebinding.cpp: runs after every applied event while an operation waits.
void RebindingAfterEvent();
bool RebindingActive();

// named_input.cpp: smoothing of the named axes, once per Update.
void NamedInputFrame(float dt);

// Events queued while one of these lives came from SDL. The UI reads SDL pointer
// events itself; only scripted pointer events are handed to it from here.
struct SdlSourceScope {
  SdlSourceScope();
  ~SdlSourceScope();
};

// ui_bridge.cpp: a scripted pointer event into the current world's UI event system.
// pointerId: fingers 0.., mouse buttons −1 (left), −2 (right), −3 (middle).
enum class UiPointerPhase : uint8_t { Down, Move, Up, Cancel };
void ForwardPointerToUI(int pointerId, Vec2 position, UiPointerPhase phase);
// ui_bridge.cpp: whether a mouse press here would go to a UI element of the current
// world (a button, a slider; not the bare screen under the touch kit's zones).
bool UiTakesPress(Vec2 position);
// ui_bridge.cpp: a pixel position held inside the UI's screen.
Vec2 KeepOnScreen(Vec2 position);

// devices.cpp, for sdl_input.cpp. A mouse button with whether the UI takes the press
// (1, 0; -1: ask the UI when the event is applied), decided as the platform event
// came, before the UI acted on it. Relative motion of a locked cursor together with
// where the platform keeps the hidden pointer.
void QueueMouseButton(MouseButton button, bool down, int uiTakesPress);
void QueueLockedMotion(Vec2 delta, Vec2 position);

}  // namespace engine::input::detail
