/*
 * Runs the drop-down console: its life cycle, sliding height, hold on the game, key handling and
 * drawing. Log lines enter a shared inbox, Flush moves them to the shared buffer, and Draw shows
 * that buffer with the prompt. A prompt key goes through OnPromptKey, at once or by way of a queue
 * that Update empties, to a method such as Apply, which hands the line to the shell. State changes
 * go through SwitchState, which calls Open or Close to take or give back maps, time, event system
 * and cursor.
 */
#include "console/console.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "console/stats_analyst.h"
#include "core/input/input_receiver.h"
#include "engine/input/devices.h"
#include "engine/input/named_input.h"
#include "engine/platform/screen.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/event_system.h"
#include "engine/ui/imgui_console_view.h"
#include "engine/ui/imgui_layer.h"

namespace VarnelFPSRuntime::CoreModules::CommandLine {

namespace in = engine::input;
using InputSystem::InputReceiver;

namespace {
// DejaVu Sans Mono stands in for the classic typewriter face the console was drawn
// with: it ships with the game and has every glyph the log prints.
constexpr const char* kDefaultFont = "fonts/DejaVuSansMono.ttf";

struct Shared {
  ConsoleLog buffer{512};
  CommandShell shell;
  CommandHistory history;
  CommandAutoComplete autocomplete;
  LogInbox inbox{512};
};
// C++ runs the initialiser of a function-local static exactly once, even when several threads make
// the first call together.
Shared& S() {
  static Shared* s = new Shared();  // never destroyed: log lines may arrive during exit
  return *s;
}

bool Finite(float v) { return std::isfinite(v); }
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}
}  // namespace

ConsoleLog& Console::Buffer() { return S().buffer; }
CommandShell& Console::Shell() { return S().shell; }
CommandHistory& Console::History() { return S().history; }
CommandAutoComplete& Console::Autocomplete() { return S().autocomplete; }
LogInbox& Console::Inbox() { return S().inbox; }
void Console::Flush() { S().inbox.DrainInto(S().buffer); }
void Console::Log(std::string message) { Log(LogType::ShellMessage, std::move(message)); }
void Console::Log(LogType type, std::string message) { S().inbox.Post(type, message); }

void Console::ResetShared() {
  Shared& s = S();
  s.inbox.Unsubscribe();
  // Waiting lines are moved over before the buffer is cleared; otherwise they would turn up in the
  // fresh scroll-back at the next Flush.
  s.inbox.DrainInto(s.buffer);
  s.buffer.Clear();
  s.buffer.SetMaxItems(512);
  s.inbox.SetCapacity(512);
  s.shell.Reset();
  s.history.Clear();
  s.autocomplete.Clear();
  StatsAnalyst::Instance().Reset();
}

// ---------------------------------------------------------------- lifecycle

void Console::Awake() {
  Pattern::Singleton<Console>::Awake();
  if (Instance() != this) {
    // One console per game: a scene that brings its own while one lives already
    // (the menu's console came along into the level) drops the newcomer.
    engine::Destroy(gameObject());
    return;
  }
  CommandShell& shell = Shell();
  // Start logs whatever error is left in the shell, so an old one is cleared first and only
  // trouble from this registration is reported.
  shell.ClearErrorMessage();
  shell.RegisterCommands();
  for (const auto& [name, info] : shell.Commands()) Autocomplete().Register(name);
  // A negative bufferSize would become a huge count when cast to size_t, so it is raised to 0
  // first.
  const size_t cap = static_cast<size_t>(std::max(bufferSize, 0));
  Buffer().SetMaxItems(cap);
  Inbox().SetCapacity(cap);
  OnSwitchStateCallback += [this](ConsoleState s) { onSwitchEvent.Invoke(s); };
}

void Console::OnEnable() {
  // Keeps a console that Awake turned away from binding keys or adding a second draw callback.
  if (Instance() != this) return;
  screenW_ = engine::Screen::width();
  screenH_ = engine::Screen::height();
  SizeFont();
  Inbox().Subscribe();
  BindInput();
  if (!drawToken_) drawToken_ = engine::ui::Imgui::AddDrawCallback([this] { Draw(); });
}

void Console::Start() {
  // The first height is set directly, without a slide.
  height_ = targetHeight_ = HeightFor(state_);
  if (!Shell().IssuedErrorMessage().empty()) {
    Log(LogType::Error, "Error: " + Shell().IssuedErrorMessage());
    Shell().ClearErrorMessage();
  }
}

void Console::OnDisable() {
  if (Instance() != this) return;
  if (!IsClosed()) SwitchState(ConsoleState::Close);
  // Closing leaves the maps to be unlocked by a later Update, but a disabled console cannot count
  // on one, so they are given back here.
  if (unlockPending_) UnlockMaps();
  // Nothing on the log's threads reaches a console that is not running.
  Inbox().Unsubscribe();
  subscriptions_.Clear();
  bound_ = false;
  if (drawToken_) engine::ui::Imgui::RemoveDrawCallback(drawToken_);
  drawToken_ = 0;
}

void Console::OnDestroy() {
  // The callback captures this, so it has to be removed before the object is gone.
  if (drawToken_) engine::ui::Imgui::RemoveDrawCallback(drawToken_);
  drawToken_ = 0;
  Pattern::Singleton<Console>::OnDestroy();
}

void Console::Update() {
  if (Instance() != this) return;
  Flush();
  if (engine::Screen::width() != screenW_ || engine::Screen::height() != screenH_) {
    screenW_ = engine::Screen::width();
    screenH_ = engine::Screen::height();
    // During a slide only the target moves, so the animation carries on from where it is and ends
    // at the height for the new screen size.
    if (!fading_) height_ = targetHeight_ = HeightFor(state_);
    else targetHeight_ = HeightFor(state_);
  }
  // Cheap, and follows the settings as well as the screen.
  SizeFont();
  if (!bound_) BindInput();
  if (unlockPending_ && in::FrameIndex() != unlockAfterFrame_) UnlockMaps();
  RunPendingPromptKeys();
  if (touchGesture && tap_.Update(in::Touches(), in::Now()))
    SwitchState(IsClosed() ? ConsoleState::OpenSmall : ConsoleState::Close);

  // Unscaled time, because an open console may have frozen the world and a slide on scaled time
  // would then stand still.
  const float dt = engine::Time::unscaledDeltaTime();
  if (fading_) {
    fadeTime_ += Finite(dt) && dt > 0 ? dt : 0;
    // Share of the slide that is done: 0.1 s into a 0.25 s fade gives 0.4, so a slide from 0 to
    // 250 pixels stands at 100. If the duration is set to 0 during a fade, the share is 1 and the
    // slide ends at once.
    const float t = crossfadeDuration > 0 && Finite(crossfadeDuration) ? std::clamp(fadeTime_ / crossfadeDuration, 0.f, 1.f) : 1.f;
    height_ = startHeight_ + (targetHeight_ - startHeight_) * t;
    if (t >= 1) fading_ = false;
  }
  StatsAnalyst::Instance().Tick(dt);
}

// ---------------------------------------------------------------- state

float Console::HeightFor(ConsoleState s) const {
  // With the default settings a 1080 pixel high screen gives 756 for the full window and about 249
  // for the small one. screenH_ is 0 until OnEnable has run, so the screen is asked directly in
  // that case.
  const float full = maxHeight * static_cast<float>(screenH_ > 0 ? screenH_ : engine::Screen::height());
  float h = s == ConsoleState::OpenFull ? full : s == ConsoleState::OpenSmall ? full * smallRatio : 0.f;
  if (!Finite(h) || h < 0) h = 0;
  return h;
}

void Console::SizeFont() {
  currentFontSize_ = fontSize;
  if (autoResizeFont && fontSizeRatio > 0 && Finite(fontSizeRatio)) {
    // The shorter side is used, so turning a phone does not change the text size. At 1920 by 1080
    // and a ratio of 39 the font is about 27.7 pixels.
    const float side = static_cast<float>(std::min(screenW_, screenH_));
    currentFontSize_ = side / fontSizeRatio;
  }
  // A ratio of 0 or below, or a zero-sized screen, would give no text or a negative
  // size: the set size is kept instead, and every size stays readable.
  if (!Finite(currentFontSize_) || currentFontSize_ <= 0) currentFontSize_ = Finite(fontSize) && fontSize > 0 ? fontSize : 15.f;
  currentFontSize_ = std::clamp(currentFontSize_, 6.f, 96.f);
  engine::ui::Imgui::SetMonospaceFont(consoleFont.empty() ? kDefaultFont : consoleFont, currentFontSize_);
}

void Console::ToggleState(ConsoleState s) { SwitchState(state_ == s ? ConsoleState::Close : s); }

void Console::SwitchState(ConsoleState s) {
  const ConsoleState from = state_;
  targetHeight_ = HeightFor(s);
  if (crossfade && crossfadeDuration > 0 && Finite(crossfadeDuration)) {
    // The slide starts at the current height, not at that of the old state, so reversing it
    // halfway does not make the window jump.
    startHeight_ = height_;
    fadeTime_ = 0;
    fading_ = true;
  } else {
    height_ = targetHeight_;
    fading_ = false;
  }
  // Set before Open, Close and the callbacks run, so code they reach already sees the new state.
  state_ = s;
  // Going between small and full calls neither Open nor Close. The hold on the game stays as it
  // is, and the cursor and event system values saved at opening are not overwritten with the
  // console's own.
  if (from == ConsoleState::Close && s != ConsoleState::Close) Open(from);
  if (from != ConsoleState::Close && s == ConsoleState::Close) Close();
  OnSwitchStateCallback.Invoke(s);
}

void Console::Open(ConsoleState) {
  isFocused_ = true;
  focusRequest_ = true;
  scrollRequest_ = true;
  // While an unlock is pending the earlier predicate is still in place; adding another would
  // overwrite its token and leave no way to remove it.
  if (!unlockPending_) {
    const auto& maps = lockMapNames;
    // Answers false for the locked maps, ignoring case. The lambda holds its own copy of the
    // names, so later edits to lockMapNames do not affect it.
    predicate_ = InputReceiver::AddEnableMapPredicate(
        [maps](const std::string& name) {
          return std::none_of(maps.begin(), maps.end(), [&](const std::string& m) { return SameName(m, name); });
        },
        this);
    for (const std::string& m : lockMapNames) InputReceiver::DisableMap(m);
  }
  unlockPending_ = false;  // reopened before the maps came back: they simply stay locked
  if (freezeTime && !freeze_) freeze_ = world().PushFreeze(freezeScale);
  if (lockGameUI && engine::World::Current() == &world()) {
    if (engine::ui::EventSystem* es = engine::ui::EventSystem::Current()) {
      lockedEvents_ = es;
      // Remembered so that an event system that was already off stays off after closing.
      eventsWereEnabled_ = es->enabled;
      es->enabled = false;
    }
  }
  if (hardwareCursor) {
    // Lock mode and visibility are read before HardwareCursor is called, since Close puts these
    // values back. cursorTaken_ records that they were saved, so changing the hardwareCursor
    // setting while open does not upset the restore.
    cursorLock_ = engine::Cursor::lockState();
    cursorVisible_ = engine::Cursor::visible();
    cursorTaken_ = true;
    InputReceiver::HardwareCursor(true);
  }
  SetPromptActions(true);
}

void Console::UnlockMaps() {
  unlockPending_ = false;
  // The predicate goes first, because it still answers false for the very maps that are enabled
  // below.
  if (predicate_) InputReceiver::RemoveEnableMapPredicate(predicate_);
  predicate_ = 0;
  for (const std::string& m : lockMapNames) InputReceiver::EnableMap(m);
}

float Console::previousTimeScale() const { return world().unfrozenTimeScale(); }

void Console::Close() {
  SetCommand({});
  // Keys still waiting for a draw must not act on the prompt of the next opening.
  pendingKeys_.clear();
  isFocused_ = false;
  // The maps come back on the next input frame, not this one: the key that closed the
  // console (escape) is still down now and would reach the game's own use of it
  // (the pause menu) as a fresh press.
  unlockPending_ = true;
  unlockAfterFrame_ = in::FrameIndex();
  if (freeze_) world().PopFreeze(freeze_);
  freeze_ = 0;
  if (lockedEvents_) {
    // The pointer is compared before it is used: if another event system is current by now, the
    // saved one is left alone.
    if (engine::ui::EventSystem::Current() == lockedEvents_) lockedEvents_->enabled = eventsWereEnabled_;
    lockedEvents_ = nullptr;
  }
  if (cursorTaken_) {
    engine::Cursor::SetLockState(cursorLock_);
    engine::Cursor::SetVisible(cursorVisible_);
    cursorTaken_ = false;
  }
  SetPromptActions(false);
}

// ---------------------------------------------------------------- input

void Console::BindInput() {
  // Dropping the old subscriptions first keeps a second binding from running each key's handler
  // twice.
  subscriptions_.Clear();
  bound_ = false;
  in::InputActionAsset& asset = InputReceiver::Asset();
  auto find = [&](const std::string& path) { return asset.FindAction(path); };
  in::InputAction* small = find(openSmallInput);
  in::InputAction* full = find(openFullInput);
  in::InputAction* modifier = find(fullModifierInput);
  in::InputAction* close = find(closeInput);
  if (!small && !full && !close) return;  // no asset yet: tried again next frame
  bound_ = true;
  // The modifier is touched only while its alive token holds, as the action may be gone by the
  // time a key arrives. With no modifier, held() is false: the small key works and the full key
  // does nothing.
  auto held = [modifier, alive = modifier ? std::weak_ptr<bool>(modifier->aliveToken()) : std::weak_ptr<bool>()] {
    auto a = alive.lock();
    return a && *a && modifier->IsPressed();
  };
  using Ctx = SystemModules::InputLinks::Context;
  if (small) {
    small->Enable();
    // Small and full may share a key, so the modifier decides which handler acts. The small one
    // also needs a closed console, while the full one can enlarge a small window.
    subscriptions_.OnPerformed(*small, [this, held](const Ctx&) {
      if (!held() && IsClosed()) SwitchState(ConsoleState::OpenSmall);
    });
  }
  if (full) {
    full->Enable();
    subscriptions_.OnPerformed(*full, [this, held](const Ctx&) {
      if (held()) SwitchState(ConsoleState::OpenFull);
    });
  }
  if (modifier) modifier->Enable();
  if (close) {
    close->Enable();
    subscriptions_.OnPerformed(*close, [this](const Ctx&) { SwitchState(ConsoleState::Close); });
  }
  if (auto* a = find(applyInput)) subscriptions_.OnPerformed(*a, [this](const Ctx&) { OnPromptKey(PromptKey::Apply); });
  if (auto* a = find(autoCompleteInput))
    subscriptions_.OnPerformed(*a, [this](const Ctx&) { OnPromptKey(PromptKey::Complete); });
  if (auto* a = find(nextCommandInput)) subscriptions_.OnPerformed(*a, [this](const Ctx&) { OnPromptKey(PromptKey::Next); });
  if (auto* a = find(previousCommandInput))
    subscriptions_.OnPerformed(*a, [this](const Ctx&) { OnPromptKey(PromptKey::Previous); });
  // Brings the prompt keys in line with the current state, as binding can happen while the console
  // is open.
  SetPromptActions(!IsClosed());
}

void Console::OnPromptKey(PromptKey key) {
  if (IsClosed()) return;
  // The text field takes its typed characters when the frame is drawn, after this key
  // arrived: the last letters typed just before enter or tab would be missed. With a
  // window, the key waits until the field has drawn once.
  if (engine::ui::Imgui::IsActive()) {
    pendingKeys_.push_back(key);
    // A new key restarts the wait for the keys already queued too, so they run together and in the
    // order pressed.
    drawsSinceKey_ = 0;
    return;
  }
  RunPromptKey(key);
}

void Console::RunPromptKey(PromptKey key) {
  switch (key) {
    case PromptKey::Apply: Apply(); break;
    case PromptKey::Complete: Complete(); break;
    case PromptKey::Next: NextCommand(); break;
    case PromptKey::Previous: PreviousCommand(); break;
  }
}

void Console::RunPendingPromptKeys() {
  if (pendingKeys_.empty() || drawsSinceKey_ == 0) return;
  // The queue is swapped out first because a key may run a command that closes the console, and
  // Close clears pendingKeys_, which would break a loop over it. Keys left after such a close are
  // dropped.
  std::vector<PromptKey> keys;
  keys.swap(pendingKeys_);
  for (PromptKey k : keys)
    if (!IsClosed()) RunPromptKey(k);
}

void Console::SetPromptActions(bool on) {
  in::InputActionAsset& asset = InputReceiver::Asset();
  for (const std::string* p : {&applyInput, &autoCompleteInput, &nextCommandInput, &previousCommandInput}) {
    if (in::InputAction* a = asset.FindAction(*p)) on ? a->Enable() : a->Disable();
  }
}

// ---------------------------------------------------------------- the prompt

void Console::SetCommand(std::string text) {
  command_ = std::move(text);
  // Draw passes this count on with the text, so a prompt replaced by code can be told from one
  // changed by typing.
  ++commandGeneration_;
}

void Console::Apply() {
  std::string line = command_;
  // The key that opened the console may have reached the text field as well.
  std::erase(line, '`');
  // The echo is posted before the command runs, so the command's output and any error appear below
  // it.
  Log(LogType::Input, inputCaret + " " + line);
  CommandShell& shell = Shell();
  shell.RunCommand(line);
  // Stored after the run, so a command that reads or clears the history does not find its own line
  // there. Push ignores a blank line but still puts the walk back at the end.
  History().Push(line);
  if (!shell.IssuedErrorMessage().empty()) Log(LogType::Error, "Error: " + shell.IssuedErrorMessage());
  SetCommand({});
  scrollRequest_ = true;
  Flush();
}

void Console::Complete() {
  std::string text = command_;
  int width = 0;
  const std::vector<std::string> found = Autocomplete().Complete(text, width);
  if (found.empty()) return;
  SetCommand(std::move(text));
  if (found.size() >= 2) {
    std::string row;
    // Pads each word to the widest plus four blanks: with HELP and HISTORY the width is 7, so HELP
    // gets 7 blanks and HISTORY 4, and the columns line up.
    for (const std::string& w : found) row += w + std::string(static_cast<size_t>(width) + 4 - w.size(), ' ');
    Log(LogType::ShellMessage, row);
    scrollRequest_ = true;
    Flush();
  }
}

void Console::NextCommand() { SetCommand(History().Next()); }
void Console::PreviousCommand() { SetCommand(History().Previous()); }

// ---------------------------------------------------------------- drawing

engine::Color Console::ColorOf(LogType t) const {
  switch (t) {
    case LogType::Error:
    case LogType::Assert:
    case LogType::Exception: return errorColor;
    case LogType::Warning: return warningColor;
    case LogType::Message: return foregroundColor;
    case LogType::Input: return inputColor;
    case LogType::ShellMessage: return shellColor;
  }
  return foregroundColor;
}

void Console::Draw() {
  if (!enabled() || !gameObject()->activeInHierarchy() || Instance() != this) return;
  ++drawsSinceKey_;
  const StatsAnalyst& stats = StatsAnalyst::Instance();
  // Drawn before the height test, so the statistics also show while the console is closed; height_
  // is passed along for their placement.
  if (stats.AnyShown()) engine::ui::DrawImguiTextOverlay(stats.Lines(), currentFontSize_, height_);
  if (height_ < 1.f) return;
  engine::ui::ImguiConsoleFrame f;
  f.height = height_;
  f.windowColor = windowColor;
  f.inputColor = inputColor;
  f.inputBackground = engine::Color(inputContrast, inputContrast, inputContrast, inputAlpha);
  f.fontSize = currentFontSize_;
  f.caret = inputCaret;
  for (const LogItem& item : Buffer().Logs()) f.lines.push_back({item.message, ColorOf(item.type)});
  f.input = &command_;
  f.rejectChars = "`~";
  f.inputGeneration = commandGeneration_;
  f.focusInput = isFocused_;
  // Follows the end only when asked to or when the buffer's serial has changed since the last
  // drawn frame, so a player who scrolled up is otherwise left in place.
  f.scrollToEnd = scrollRequest_ || Buffer().serial() != seenSerial_;
  f.showButtons = showGUIButtons;
  f.rightAlignButtons = rightAlignButtons;
  const engine::ui::ImguiConsoleResult r = engine::ui::DrawImguiConsole(f);
  focusRequest_ = false;
  scrollRequest_ = false;
  seenSerial_ = Buffer().serial();
  // The buttons toggle: pressing the one for the current size closes the window, the other changes
  // its size.
  if (r.smallPressed) ToggleState(ConsoleState::OpenSmall);
  if (r.fullPressed) ToggleState(ConsoleState::OpenFull);
}

}  // namespace VarnelFPSRuntime::CoreModules::CommandLine
