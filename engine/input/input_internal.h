#pragma once
// Glue between the device layer, the actions, rebinding and the named inputs. Not
// for use outside engine/input.
#include <cstdint>

#include "engine/base/types.h"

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

}  // namespace engine::input::detail
