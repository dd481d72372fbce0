#pragma once
// Interactive rebinding: wait for the next control the player actuates and bind it.
//
//   auto op = PerformInteractiveRebinding(*action, index);
//   op->WithCancelingThrough("<Keyboard>/escape")
//      .WithControlsExcluding("<Mouse>")
//      .OnComplete([](RebindingOperation& o) { ... o.selectedControl() ... })
//      .OnCancel([](RebindingOperation& o) { ... })
//      .Start();
//
// While it waits the action is disabled (so the key does not also fire it) and is
// switched back on afterwards if it was on. A control counts when it crosses the press
// point (0.5) after Start; controls already held at Start must be released first.
// Pointer position and motion and "<Keyboard>/anyKey" are never chosen. When the
// binding is a composite part or the action is a button, only button-like controls
// count (keys, buttons, triggers, stick and d-pad directions); otherwise controls of
// the binding's current kind are preferred. The operation keeps itself alive while
// it waits; the caller's handle may be dropped. An action that is destroyed while
// its rebind waits cancels it.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/actions.h"

namespace engine::input {

class RebindingOperation : public std::enable_shared_from_this<RebindingOperation> {
 public:
  using Handler = std::function<void(RebindingOperation&)>;

  RebindingOperation(InputAction& action, int bindingIndex);
  ~RebindingOperation();

  // The control that cancels instead of being bound (several may be given).
  RebindingOperation& WithCancelingThrough(std::string_view path);
  // A full path, or a prefix ending at a segment ("<Mouse>", "<Gamepad>/dpad").
  RebindingOperation& WithControlsExcluding(std::string_view pathOrPrefix);
  RebindingOperation& OnComplete(Handler h);
  RebindingOperation& OnCancel(Handler h);
  RebindingOperation& Start();
  void Cancel();
  // Drops the handlers and ends a waiting operation without calling them.
  void Dispose();

  bool started() const { return started_; }
  bool completed() const { return completed_; }
  bool canceled() const { return canceled_; }
  bool waiting() const { return started_ && !completed_ && !canceled_; }
  InputAction* action() const;  // null once the action is gone
  int bindingIndex() const { return bindingIndex_; }
  const std::string& selectedControl() const { return selected_; }  // canonical path

  // Used by the device layer after each applied event.
  void Check();

 private:
  void Finish(bool complete);
  bool Excluded(const std::string& path) const;

  InputAction* action_;
  std::weak_ptr<bool> actionAlive_;
  int bindingIndex_;
  std::vector<std::string> cancelPaths_;
  std::vector<std::string> excluded_;
  Handler onComplete_, onCancel_;
  std::vector<float> baseline_;  // per control: actuation seen so far
  bool buttonsOnly_ = false;
  ControlKind preferred_ = ControlKind::Button;
  bool wasEnabled_ = false;
  bool started_ = false, completed_ = false, canceled_ = false;
  std::string selected_;
};

std::shared_ptr<RebindingOperation> PerformInteractiveRebinding(InputAction& action, int bindingIndex);

}  // namespace engine::input
