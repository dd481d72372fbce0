/*
 * Draws the console window and a statistics overlay with Dear ImGui, from data the caller fills in
 * afresh for each call. Button presses come back in the result, while typing goes straight into
 * the caller's string through InputCallback(). Two statics inside DrawImguiConsole() outlive the
 * frame: the callback's state and the last input generation shown. A changed generation makes the
 * field take focus, reload its text and move the cursor to the end. Style and font pushes are
 * matched by pops before returning.
 */
#include "engine/ui/imgui_console_view.h"

#include <algorithm>
#include <cstring>

#include <imgui.h>

#include "engine/ui/imgui_layer.h"

namespace engine::ui {

namespace {
ImVec4 V(Color c) { return ImVec4(c.r, c.g, c.b, c.a); }

struct InputState {
  std::string* text = nullptr;
  bool moveToEnd = false;
  std::string_view reject;
};

// Keeps the std::string and ImGui's buffer in step, and puts the cursor at the end
// once after the console replaced the text.
int InputCallback(ImGuiInputTextCallbackData* data) {
  auto* s = static_cast<InputState*>(data->UserData);
  if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
    // Resizing may move the string's storage, so ImGui has to be given the new pointer before it
    // writes on.
    s->text->resize(static_cast<size_t>(data->BufTextLen));
    data->Buf = s->text->data();
    return 0;
  }
  // A non-zero return makes ImGui drop the character. Codes from 128 up pass untested, since the
  // cast to char could turn them into a rejected one.
  if (data->EventFlag == ImGuiInputTextFlags_CallbackCharFilter)
    return data->EventChar < 128 && s->reject.find(static_cast<char>(data->EventChar)) != std::string_view::npos;
  if (data->EventFlag == ImGuiInputTextFlags_CallbackAlways && s->moveToEnd) {
    data->CursorPos = data->SelectionStart = data->SelectionEnd = data->BufTextLen;
    s->moveToEnd = false;
  }
  // Tab and the arrows belong to the console's own input actions.
  return 0;
}
}  // namespace

ImguiConsoleResult DrawImguiConsole(const ImguiConsoleFrame& f) {
  ImguiConsoleResult result;
  // Leaves before anything is pushed, so the font and style stacks stay balanced.
  if (!Imgui::IsActive() || f.height < 1.f || !f.input) return result;
  const ImGuiIO& io = ImGui::GetIO();
  const float width = io.DisplaySize.x;
  const float height = std::min(f.height, io.DisplaySize.y);

  ImGui::PushFont(static_cast<ImFont*>(Imgui::MonospaceFont()));
  // The font comes from the atlas at its loaded size, so the requested size is reached by scaling
  // the window.
  const float scale = Imgui::MonospaceFontScale(f.fontSize);
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImVec2(width, height));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, V(f.windowColor));
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                 ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing;
  if (ImGui::Begin("##console", nullptr, flags)) {
    ImGui::SetWindowFontScale(scale);
    const float lineH = ImGui::GetFrameHeightWithSpacing();
    if (f.showButtons) {
      if (f.rightAlignButtons) {
        // Two labels, a left and right padding for each button (4 in all) and the one gap between
        // them.
        const float w = ImGui::CalcTextSize("Small").x + ImGui::CalcTextSize("Full").x +
                        ImGui::GetStyle().FramePadding.x * 4 + ImGui::GetStyle().ItemSpacing.x;
        ImGui::SetCursorPosX(std::max(0.f, width - w - ImGui::GetStyle().WindowPadding.x));
      }
      result.smallPressed = ImGui::Button("Small");
      ImGui::SameLine();
      result.fullPressed = ImGui::Button("Full");
    }
    // Leaves one row at the bottom for the prompt: with 300 pixels free and lineH at 23, the
    // scroll-back gets 277.
    ImGui::BeginChild("##scrollback", ImVec2(0, std::max(0.f, ImGui::GetContentRegionAvail().y - lineH)), false,
                      ImGuiWindowFlags_HorizontalScrollbar);
    for (const ImguiConsoleLine& l : f.lines) {
      ImGui::PushStyleColor(ImGuiCol_Text, V(l.color));
      // The text is a string_view that need not end in a null, so its end is passed along.
      ImGui::TextUnformatted(l.text.data(), l.text.data() + l.text.size());
      ImGui::PopStyleColor();
    }
    // Has to come after the last line and before EndChild: it scrolls the current child so that
    // the cursor position sits at the bottom.
    if (f.scrollToEnd) ImGui::SetScrollHereY(1.f);
    ImGui::EndChild();

    ImGui::PushStyleColor(ImGuiCol_Text, V(f.inputColor));
    ImGui::AlignTextToFramePadding();  // the caret on the text field's baseline
    ImGui::TextUnformatted(f.caret.data(), f.caret.data() + f.caret.size());
    ImGui::SameLine();
    ImGui::PushStyleColor(ImGuiCol_FrameBg, V(f.inputBackground));
    ImGui::SetNextItemWidth(-1);
    // Kept between frames because moveToEnd stays pending until the field is active and its
    // callback runs.
    static InputState state;
    // Starts at a value that differs from generation 0, so the first draw already counts as a
    // replacement.
    static uint64_t shownGeneration = ~uint64_t(0);
    // Refreshed on each draw, as the caller's string and reject list may be different ones from
    // last time.
    state.text = f.input;
    state.reject = f.rejectChars;
    if (shownGeneration != f.inputGeneration) state.moveToEnd = true;
    // Focus is asked for only while nothing is being edited: asking again every frame
    // would restart the field under the player's fingers.
    if ((f.focusInput && !ImGui::IsAnyItemActive()) || shownGeneration != f.inputGeneration)
      ImGui::SetKeyboardFocusHere();
    // A new id for every replacement: ImGui keeps its own copy of a field being edited,
    // and a fresh field reads the console's text again.
    ImGui::PushID(static_cast<int>(f.inputGeneration & 0x7fffffff));
    // The size ImGui gets includes the terminating null, hence capacity() + 1. The completion and
    // history flags send Tab and the up and down arrows to the callback, which ignores them, so
    // Tab does not move the focus away.
    ImGui::InputText("##input", f.input->data(), f.input->capacity() + 1,
                     ImGuiInputTextFlags_CallbackResize | ImGuiInputTextFlags_CallbackAlways |
                         ImGuiInputTextFlags_CallbackCompletion | ImGuiInputTextFlags_CallbackHistory |
                         ImGuiInputTextFlags_CallbackCharFilter,
                     InputCallback, &state);
    ImGui::PopID();
    // Stored only after both comparisons above have used the old value.
    shownGeneration = f.inputGeneration;
    ImGui::PopStyleColor(2);
  }
  // End() is due even when Begin() returned false, so it and the pops below stand outside the if.
  ImGui::End();
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(2);
  ImGui::PopFont();
  return result;
}

void DrawImguiTextOverlay(const std::vector<std::string>& lines, float fontSize, float top) {
  if (!Imgui::IsActive() || lines.empty()) return;
  const ImGuiIO& io = ImGui::GetIO();
  ImGui::PushFont(static_cast<ImFont*>(Imgui::MonospaceFont()));
  // The pivot (1, 0) pins the window's top right corner: on a 1920 pixel wide screen it stays at x
  // = 1912 however wide the text grows.
  ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x - 8, top + 8), ImGuiCond_Always, ImVec2(1, 0));
  ImGui::SetNextWindowBgAlpha(0.55f);
  if (ImGui::Begin("##stats", nullptr,
                   ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                       ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoInputs)) {
    ImGui::SetWindowFontScale(Imgui::MonospaceFontScale(fontSize));
    for (const std::string& l : lines) ImGui::TextUnformatted(l.c_str());
  }
  ImGui::End();
  ImGui::PopFont();
}

}  // namespace engine::ui
