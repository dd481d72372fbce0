#pragma once
// Input actions: an asset of named maps, each a set of named actions bound to controls
// by path. Consumers read an action's value each frame or subscribe to its phases.
//
// Phases, by action type (interactions are set per action, see Interaction):
// - Button, no interaction: started and performed when the actuation reaches the press
//   point (0.5), canceled when it falls below 0.75 × the press point.
// - Value, no interaction: started and performed when the value leaves zero, performed
//   again on every change, canceled when it returns to zero. With an interaction a
//   value action phases like a button but still reads its value.
// - Pass-through: performed on every change of the value, zero included; never started.
// - press(behavior=0) as the default button; behavior=1 started at the press and
//   performed at the release; behavior=2 performed at both.
// - hold(duration=d): started at the press, performed once held for d seconds,
//   canceled at the release (before or after it was performed).
// - tap(duration=d): started at the press, performed at a release within d seconds,
//   canceled as soon as the press outlasts d.
// Disabling an action in progress cancels it first. An action enabled while its
// control is already held waits for a new press (value actions start from the held
// value at the next update). A disabled action reads zero.
//
// Bindings are a flat list per action; a composite is a head binding followed by its
// parts, so binding indices (for overrides and rebinding) count parts too.
// - "1DAxis": parts "negative", "positive"; value = positive − negative (both held: 0,
//   unless whichSideWins says otherwise).
// - "2DVector": parts "up", "down", "left", "right"; mode "digitalNormalized" (default:
//   diagonals have length 1), "digital" (diagonals (±1, ±1)) or "analog" (part values
//   taken as they are). Digital modes count a part as 1 once it reaches 0.5.
// Several bindings on one action: the one actuated most drives it (ties: the first).
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/callback.h"
#include "engine/base/types.h"
#include "engine/input/devices.h"

namespace engine::input {

class InputAction;
namespace detail {
void EvaluateActions(double now);
}

enum class ActionType : uint8_t { Button, Value, PassThrough };
enum class InputActionPhase : uint8_t { Disabled, Waiting, Started, Performed, Canceled };

const char* ToString(ActionType t);
const char* ToString(InputActionPhase p);

// True while action notifications are being delivered. An asset must not be destroyed
// then (its action may be the one notifying): keep it until the next frame.
bool IsDispatching();

struct Interaction {
  enum class Kind : uint8_t { Default, Press, Hold, Tap };
  Kind kind = Kind::Default;
  float pressPoint = kDefaultPressPoint;
  float duration = 0;  // hold: seconds to hold; tap: longest press that still counts
  int behavior = 0;    // press only
  // "" / "press" / "press(behavior=1)" / "hold(duration=0.4)" / "tap(duration=0.2,pressPoint=0.6)".
  // Returns false (out unchanged) on unknown names or bad numbers.
  static bool Parse(std::string_view text, Interaction& out, std::string* error = nullptr);
  std::string ToString() const;
};

// Value processors, applied in order: "invert", "invertVector2(invertX=true,invertY=false)",
// "scale(factor=f)", "scaleVector2(x=a,y=b)", "clamp(min=a,max=b)",
// "axisDeadzone(min=a,max=b)", "stickDeadzone(min=a,max=b)", "normalizeVector2",
// "rate(pixelsPerUnit=n)" — a per-frame delta (mouse) turned into units per second
// using the frame time, so a look rate does not depend on the frame rate.
struct Processor {
  enum class Kind : uint8_t { Invert, InvertVector2, Scale, ScaleVector2, Clamp, AxisDeadzone, StickDeadzone, Normalize, Rate };
  Kind kind;
  float p0 = 0, p1 = 0;
  static bool ParseList(std::string_view text, std::vector<Processor>& out, std::string* error = nullptr);
};
Vec2 ApplyProcessors(const std::vector<Processor>& list, Vec2 v);

class InputAction;
class InputActionMap;
class InputActionAsset;
class RebindingOperation;

// What a phase notification carries. Valid during the call only.
struct CallbackContext {
  InputAction* action = nullptr;
  InputActionPhase phase = InputActionPhase::Waiting;
  const Interaction* interaction = nullptr;  // the action's; never null in a notification
  double time = 0;       // when the phase changed
  double startTime = 0;  // when the interaction started
  Vec2 value{0, 0};
  int dims = 1;
  std::string_view controlPath;  // the control that drove it, "" when none

  template <class T>
  T ReadValue() const;
  bool started() const { return phase == InputActionPhase::Started; }
  bool performed() const { return phase == InputActionPhase::Performed; }
  bool canceled() const { return phase == InputActionPhase::Canceled; }
  double duration() const { return time - startTime; }
};
template <> inline float CallbackContext::ReadValue<float>() const {
  return dims == 1 ? value.x : std::sqrt(value.x * value.x + value.y * value.y);
}
template <> inline Vec2 CallbackContext::ReadValue<Vec2>() const { return value; }

struct InputBinding {
  std::string name;        // composite head: its given name; part: the part name ("up")
  std::string path;        // control path; composite head: "1DAxis" / "2DVector"
  std::string overridePath;  // "" when not overridden
  std::string processors;
  std::string groups;      // free text, e.g. "Keyboard&Mouse" or "Gamepad"
  std::string mode;        // composite head: "digitalNormalized", "whichSideWins=positive", ...
  bool isComposite = false;
  bool isPartOfComposite = false;

  const std::string& effectivePath() const { return overridePath.empty() ? path : overridePath; }
  bool hasOverride() const { return !overridePath.empty(); }
};

class InputAction {
 public:
  using Callbacks = CallbackList<const CallbackContext&>;

  InputAction(std::string name, ActionType type, InputActionMap* map = nullptr);
  ~InputAction();
  InputAction(const InputAction&) = delete;
  InputAction& operator=(const InputAction&) = delete;

  const std::string& name() const { return name_; }
  InputActionMap* actionMap() const { return map_; }
  std::string path() const;  // "Map/Action"
  uint64_t id() const { return id_; }
  ActionType type() const { return type_; }
  InputActionPhase phase() const { return phase_; }
  bool enabled() const { return enabled_; }

  void Enable();
  void Disable();

  Callbacks started;
  Callbacks performed;
  Callbacks canceled;

  template <class T>
  T ReadValue() const;
  float ReadFloat() const;
  Vec2 ReadVector2() const;
  bool IsPressed() const;             // actuated past the press point
  bool triggered() const;             // performed during this frame
  bool WasPerformedThisFrame() const { return triggered(); }
  bool WasPressedThisFrame() const;   // crossed the press point this frame
  bool WasReleasedThisFrame() const;
  const std::string& activeControl() const { return controlPath_; }

  // ---- setup ----
  const Interaction& interaction() const { return interaction_; }
  bool SetInteraction(std::string_view text);  // false (unchanged) on a bad text
  void SetInteraction(const Interaction& i) { interaction_ = i; }
  bool SetProcessors(std::string_view text);
  const std::string& processors() const { return processorText_; }

  // Returns the binding's index.
  int AddBinding(std::string path, std::string processors = {}, std::string groups = {});
  struct Part {
    std::string name;
    std::string path;
  };
  // "1DAxis" or "2DVector" with its parts; returns the head's index, -1 if refused.
  int AddComposite(std::string composite, std::vector<Part> parts, std::string mode = {},
                   std::string name = {}, std::string processors = {});

  const std::vector<InputBinding>& bindings() const { return bindings_; }
  // First binding whose effective path is `path` (case-insensitive), -1 if none.
  int GetBindingIndex(std::string_view path) const;
  std::string GetBindingDisplayString(int bindingIndex) const;

  // Overrides a binding's path (not a composite head). The empty path, or the
  // binding's own path, removes the override. False if refused.
  bool ApplyBindingOverride(int bindingIndex, std::string_view path);
  void RemoveBindingOverride(int bindingIndex);
  void RemoveAllBindingOverrides();

  // Waits for the next actuated control and binds it at bindingIndex (see rebinding.h).
  std::shared_ptr<RebindingOperation> PerformInteractiveRebinding(int bindingIndex);

  // Alive flag shared with handles that may outlive the action (rebinding operations).
  const std::shared_ptr<bool>& aliveToken() const { return alive_; }

 private:
  friend class InputActionMap;
  friend void detail::EvaluateActions(double);
  struct Resolved {
    ControlId control;
    std::vector<Processor> processors;
  };
  void Resolve();
  void Evaluate(double now);
  void ComputeValue(Vec2& value, int& dims, float& magnitude, std::string& control) const;
  bool Fire(Callbacks& list, InputActionPhase phase, double now);  // false if the action went away
  void CancelInProgress(double now);
  void Rearm();

  std::string name_;
  ActionType type_;
  InputActionMap* map_;
  uint64_t id_;
  Interaction interaction_;
  std::string processorText_;
  std::vector<Processor> processors_;
  std::vector<InputBinding> bindings_;
  std::vector<Resolved> resolved_;  // parallel to bindings_

  bool enabled_ = false;
  InputActionPhase phase_ = InputActionPhase::Disabled;
  Vec2 value_{0, 0};
  int dims_ = 1;
  float magnitude_ = 0;
  std::string controlPath_;
  bool pressed_ = false;       // press-point state with hysteresis
  bool tapExpired_ = false;    // a tap that ran out waits for the release
  double startTime_ = 0;
  uint64_t pressedFrame_ = 0, releasedFrame_ = 0, performedFrame_ = 0;
  std::shared_ptr<bool> alive_;
};

template <> inline float InputAction::ReadValue<float>() const { return ReadFloat(); }
template <> inline Vec2 InputAction::ReadValue<Vec2>() const { return ReadVector2(); }

class InputActionMap {
 public:
  explicit InputActionMap(std::string name, InputActionAsset* asset = nullptr);
  InputActionMap(const InputActionMap&) = delete;
  InputActionMap& operator=(const InputActionMap&) = delete;

  const std::string& name() const { return name_; }
  InputActionAsset* asset() const { return asset_; }
  // Null if the name is taken in this map.
  InputAction* AddAction(std::string name, ActionType type = ActionType::Button,
                         std::string_view interaction = {});
  InputAction* FindAction(std::string_view name) const;  // case-insensitive; null if none
  const std::vector<std::unique_ptr<InputAction>>& actions() const { return actions_; }

  void Enable();
  void Disable();
  bool enabled() const;  // any of its actions enabled

 private:
  std::string name_;
  InputActionAsset* asset_;
  std::vector<std::unique_ptr<InputAction>> actions_;
};

class InputActionAsset {
 public:
  InputActionAsset() = default;
  InputActionAsset(const InputActionAsset&) = delete;
  InputActionAsset& operator=(const InputActionAsset&) = delete;

  // ---- loading (asset_json.cpp documents the file) ----
  // Null with a log line (and *error) when the text is not a valid asset.
  static std::unique_ptr<InputActionAsset> FromJson(std::string_view text, std::string* error = nullptr);
  static std::unique_ptr<InputActionAsset> LoadFile(const std::string& file, std::string* error = nullptr);
  // "Input/InputMap" → content/Input/InputMap.json.
  static std::unique_ptr<InputActionAsset> LoadResource(std::string_view resourcePath, std::string* error = nullptr);
  // The shipped Input/InputMap, compiled into the game. Never null.
  static std::unique_ptr<InputActionAsset> BuiltInDefault();
  // The asset at `resourcePath`, or BuiltInDefault() with one log line when that file
  // is missing, not a valid asset, or lacks an action of the default map (or all its
  // bindings): a damaged map would otherwise leave the game without controls.
  static std::unique_ptr<InputActionAsset> LoadResourceOrDefault(std::string_view resourcePath);
  std::string ToJson() const;

  InputActionMap* AddMap(std::string name);  // null if the name is taken
  InputActionMap* FindActionMap(std::string_view name) const;
  // "Map/Action", or an action name searched in every map; null if none.
  InputAction* FindAction(std::string_view path) const;
  const std::vector<std::unique_ptr<InputActionMap>>& actionMaps() const { return maps_; }

  void Enable();
  void Disable();

  // ---- overrides, for the settings file ----
  void RemoveAllBindingOverrides();
  // {"bindings":[{"action":"Player/Jump","index":0,"path":"<Keyboard>/space",
  //               "overridePath":"<Keyboard>/j"}, ...]}
  std::string SaveBindingOverridesAsJson() const;
  // Entries whose action is missing are skipped; an entry whose index no longer holds
  // `path` goes to the action's first binding with that path, or is skipped. False
  // (nothing changed) when the text is not valid JSON of that shape.
  bool LoadBindingOverridesFromJson(std::string_view json, bool removeExisting = true);

 private:
  std::vector<std::unique_ptr<InputActionMap>> maps_;
};

}  // namespace engine::input
