#pragma once
// How the controllers and cameras listen to input: subscriptions to the input
// receiver's actions that are safe to drop after the action went away, and the
// touch-control kit's joystick and buttons folded into the same handlers, so a phone
// (which has no keys bound to the actions) drives the player exactly like a keyboard.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/callback.h"
#include "engine/input/actions.h"

namespace VarnelFPSRuntime::SystemModules::InputLinks {

using Context = engine::input::CallbackContext;
using Handler = std::function<void(const Context&)>;

// The subscriptions one component holds; Clear() removes them all. Removing after the
// action was destroyed (asset replaced) is harmless.
class ActionSubscriptions {
 public:
  ActionSubscriptions() = default;
  ActionSubscriptions(const ActionSubscriptions&) = delete;
  ActionSubscriptions& operator=(const ActionSubscriptions&) = delete;
  ~ActionSubscriptions() { Clear(); }

  void OnStarted(engine::input::InputAction& action, Handler h);
  void OnPerformed(engine::input::InputAction& action, Handler h);
  void OnCanceled(engine::input::InputAction& action, Handler h);
  void OnPerformedAndCanceled(engine::input::InputAction& action, Handler h);
  void Clear();
  bool Empty() const { return entries_.empty(); }

 private:
  struct Entry {
    engine::input::InputAction* action;
    std::shared_ptr<bool> alive;
    engine::input::InputAction::Callbacks* list;
    engine::CallbackToken token;
  };
  void Add(engine::input::InputAction& action, engine::input::InputAction::Callbacks& list, Handler h);
  std::vector<Entry> entries_;
};

// A notification made up for a touch button, shaped like the action's own.
Context MakeContext(engine::input::InputActionPhase phase, float value);

// The larger in magnitude of the action's value and the touch kit's axis (0 when the
// kit has no such axis or is hidden). Non-finite values count as 0.
float MergedAxis(const engine::input::InputAction& action, std::string_view touchAxis);

// Polls one touch-kit button per frame and turns its press into a "performed" and its
// release into a "canceled" notification for the given handler.
class TouchButtonRelay {
 public:
  TouchButtonRelay() = default;
  TouchButtonRelay(std::string button, Handler handler, bool relayRelease)
      : button_(std::move(button)), handler_(std::move(handler)), relayRelease_(relayRelease) {}
  void Poll() const;
  const std::string& button() const { return button_; }

 private:
  std::string button_;
  Handler handler_;
  bool relayRelease_ = true;
};

}  // namespace VarnelFPSRuntime::SystemModules::InputLinks
