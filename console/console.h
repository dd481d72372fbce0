#pragma once
// The in-game developer console: a drop-down window over the game showing the engine
// log and its own messages, with a prompt that runs the shell's registered commands,
// a history and word completion.
//
// Desktop: backquote opens the small window, left shift + backquote the full one,
// escape closes, enter runs the line, tab completes, up and down walk the history
// (the "Console" map of the input asset). Phone: a three-finger tap opens and closes.
//
// While open, time is frozen (a freeze of the world's own, so a pause or a briefing
// opened or closed meanwhile keeps its own hold, and a scale set by someone else
// while the console was open is the one time runs at after it), the "Player" and "UI" maps are locked so typing does not move the player,
// and the UI event system is off.
//
// The scroll-back, shell, history and completion are shared by every console and live
// for the whole run. Engine log lines may come from any thread: they wait in a locked
// queue that the console drains once a frame on the main thread.
#include <cstdint>
#include <string>
#include <vector>

#include "console/command_auto_complete.h"
#include "console/command_history.h"
#include "console/command_shell.h"
#include "console/console_log.h"
#include "console/log_inbox.h"
#include "console/touch_gesture.h"
#include "core/pattern/singleton.h"
#include "engine/base/callback.h"
#include "engine/base/types.h"
#include "engine/input/named_input.h"
#include "engine/scene/object.h"
#include "player/common/input_links.h"

namespace engine::ui {
class EventSystem;
}

namespace VarnelFPSRuntime::CoreModules::CommandLine {

enum class ConsoleState : uint8_t { Close = 0, OpenSmall = 1, OpenFull = 2 };

class Console : public Pattern::Singleton<Console> {
 public:
  // ---- settings ----
  // Content path of the text font; empty: the shipped monospace font.
  std::string consoleFont;
  bool autoResizeFont = true;
  float fontSize = 15;
  float fontSizeRatio = 39;
  std::string inputCaret = ">";
  bool showGUIButtons = false;
  bool rightAlignButtons = false;
  float inputContrast = 0;
  float inputAlpha = 0.5f;
  engine::Color windowColor = engine::Color::Black();
  engine::Color foregroundColor = engine::Color::White();
  engine::Color shellColor = engine::Color::White();
  engine::Color inputColor{0, 1, 1, 1};
  engine::Color warningColor{1, 0.92f, 0.016f, 1};
  engine::Color errorColor = engine::Color::Red();
  // Action paths in the input asset.
  std::string openSmallInput = "Console/Open Small";
  std::string openFullInput = "Console/Open Full";
  std::string fullModifierInput = "Console/Full Modifier";
  std::string closeInput = "Console/Close";
  std::string applyInput = "Console/Apply";
  std::string autoCompleteInput = "Console/Auto Complete";
  std::string nextCommandInput = "Console/Next Command";
  std::string previousCommandInput = "Console/Previous Command";
  int bufferSize = 512;
  float maxHeight = 0.7f;
  float smallRatio = 0.33f;
  bool hardwareCursor = true;
  bool lockGameUI = true;
  bool crossfade = true;
  float crossfadeDuration = 0.25f;
  bool freezeTime = true;
  float freezeScale = 0;
  std::vector<std::string> lockMapNames{"Player", "UI"};
  bool touchGesture = true;
  engine::CallbackList<ConsoleState> onSwitchEvent;

  // ---- shared by all consoles ----
  static ConsoleLog& Buffer();
  static CommandShell& Shell();
  static CommandHistory& History();
  static CommandAutoComplete& Autocomplete();
  // The queue every line passes through on its way to Buffer (any thread).
  static LogInbox& Inbox();
  // Moves waiting lines into Buffer. Main thread.
  static void Flush();
  // A console message; safe from any thread, shown once drained.
  static void Log(std::string message);
  static void Log(LogType type, std::string message);
  // Back to a fresh start: empty scroll-back, history, shell and completion.
  static void ResetShared();

  // ---- state ----
  void SwitchState(ConsoleState newState);
  void ToggleState(ConsoleState newState);  // the same state again closes
  bool IsClosed() const { return state_ == ConsoleState::Close; }
  ConsoleState state() const { return state_; }
  bool isFocused() const { return isFocused_; }
  // The scale time comes back to once every freeze is let go.
  float previousTimeScale() const;
  // Current window height in pixels (animated) and where it is heading.
  float height() const { return height_; }
  float targetHeight() const { return targetHeight_; }
  // The font size in pixels in use.
  float currentFontSize() const { return currentFontSize_; }

  // ---- the prompt ----
  const std::string& command() const { return command_; }
  void SetCommand(std::string text);
  // What the apply, completion and history keys do.
  void Apply();
  void Complete();
  void NextCommand();
  void PreviousCommand();

  engine::CallbackList<ConsoleState> OnSwitchStateCallback;

  // ---- engine hooks ----
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Open(ConsoleState from);
  void Close();
  void SizeFont();
  float HeightFor(ConsoleState s) const;
  void BindInput();
  void SetPromptActions(bool enabled);
  void UnlockMaps();
  enum class PromptKey : uint8_t { Apply, Complete, Next, Previous };
  void OnPromptKey(PromptKey key);
  void RunPromptKey(PromptKey key);
  void RunPendingPromptKeys();
  void Draw();
  engine::Color ColorOf(LogType type) const;

  ConsoleState state_ = ConsoleState::Close;
  bool isFocused_ = false;
  bool focusRequest_ = false;
  bool scrollRequest_ = false;
  uint64_t freeze_ = 0;  // the world's freeze token while open, 0 when not holding one
  std::string command_;
  uint64_t commandGeneration_ = 0;
  float height_ = 0, startHeight_ = 0, targetHeight_ = 0;
  float fadeTime_ = 0;
  bool fading_ = false;
  float currentFontSize_ = 15;
  int screenW_ = 0, screenH_ = 0;
  uint64_t seenSerial_ = 0;
  engine::CallbackToken predicate_ = 0;
  bool unlockPending_ = false;
  std::vector<PromptKey> pendingKeys_;
  int drawsSinceKey_ = 0;
  uint64_t unlockAfterFrame_ = 0;
  // The event system of this console's own world, which outlives the console.
  engine::ui::EventSystem* lockedEvents_ = nullptr;
  bool eventsWereEnabled_ = true;
  uint64_t drawToken_ = 0;
  SystemModules::InputLinks::ActionSubscriptions subscriptions_;
  ThreeFingerTap tap_;
  bool bound_ = false;
  engine::CursorLockMode cursorLock_ = engine::CursorLockMode::None;
  bool cursorVisible_ = true;
  bool cursorTaken_ = false;
};

}  // namespace VarnelFPSRuntime::CoreModules::CommandLine
