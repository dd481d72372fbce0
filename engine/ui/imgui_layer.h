#pragma once
// The immediate-mode pass (Dear ImGui): the console, the debug overlay and the
// immediate-mode crosshair draw through callbacks added here. It runs when there is
// a window with desktop GL 3.3 or GLES 3.0 (the phone); headless the callbacks are
// kept but never called.
#include <cstdint>
#include <functional>
#include <string>

namespace engine::ui {

class Imgui {
 public:
  // Called once per frame between NewFrame and Render, in the order added.
  static uint64_t AddDrawCallback(std::function<void()> draw);
  static void RemoveDrawCallback(uint64_t token);

  // Whether ImGui is running (a window and a GL 3.3 or GLES 3.0 context).
  static bool IsActive();
  // ImGui wants the mouse / keyboard this frame (over an ImGui window, typing in the
  // console): game input should ignore them then.
  static bool WantsMouse();
  static bool WantsKeyboard();

  // The console's monospace font: a TrueType file under the content folder
  // ("fonts/DejaVuSansMono.ttf") at `pixelSize`. Taken up before the next frame; a
  // missing or broken file leaves ImGui's own font with one log line.
  static void SetMonospaceFont(const std::string& contentPath, float pixelSize);
  // ImFont* of that font inside a draw callback, null while it is not loaded (ImGui
  // then uses its default font).
  static void* MonospaceFont();
  // Window font scale that draws the loaded font at `pixelSize`.
  static float MonospaceFontScale(float pixelSize);

  // Inside a draw callback: a solid quad over everything (corners in screen pixels,
  // clockwise from the top left; colour RGBA 0..1). Nothing while ImGui is not running.
  static void FillQuad(const float corners[8], const float rgba[4]);

  // Platform glue. `sdlWindow` / `glContext` are SDL_Window* / SDL_GLContext.
  static bool Init(void* sdlWindow, void* glContext);
  static void ProcessEvent(const void* sdlEvent);  // const SDL_Event*
  static void RenderFrame();
  static void Shutdown();
};

}  // namespace engine::ui
