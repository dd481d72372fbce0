#pragma once
// The drop-down console's window drawn in the immediate-mode pass: the scroll-back,
// the prompt with its text field and the optional Small / Full buttons, plus a plain
// text overlay for statistics. The console's logic lives above the engine; this is
// only the drawing, called from inside an Imgui draw callback.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/types.h"

namespace engine::ui {

struct ImguiConsoleLine {
  std::string_view text;
  Color color;
};

struct ImguiConsoleFrame {
  float height = 0;  // pixels from the top of the screen; nothing is drawn at 0
  Color windowColor = Color::Black();
  Color inputColor{0, 1, 1, 1};
  Color inputBackground{0, 0, 0, 0.5f};
  float fontSize = 15;  // pixels
  std::string_view caret = ">";
  std::vector<ImguiConsoleLine> lines;
  std::string* input = nullptr;  // the typed line, edited in place
  // Bumped whenever the console replaced the typed line (history, completion,
  // clearing): the field then shows the new text with the cursor at its end.
  uint64_t inputGeneration = 0;
  // Characters the field refuses (the keys that open the console).
  std::string_view rejectChars;
  bool focusInput = false;
  bool scrollToEnd = false;
  bool showButtons = false;
  bool rightAlignButtons = false;
};

struct ImguiConsoleResult {
  bool smallPressed = false;
  bool fullPressed = false;
};

// Without an active pass (headless, Android) these do nothing.
ImguiConsoleResult DrawImguiConsole(const ImguiConsoleFrame& frame);
void DrawImguiTextOverlay(const std::vector<std::string>& lines, float fontSize, float top);

}  // namespace engine::ui
