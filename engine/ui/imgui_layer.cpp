// The immediate-mode pass. Debian's Dear ImGui is built for desktop GL only, so on a
// GLES context (Android) and without a window (headless) it stays off and the draw
// callbacks are simply never called.
#include "engine/ui/imgui_layer.h"

#include <epoxy/gl.h>

#include <SDL.h>

#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include "engine/base/callback.h"
#include "engine/base/log.h"

namespace engine::ui {

namespace {
struct State {
  CallbackList<> draws;
  bool active = false;
};
State& S() {
  static State s;
  return s;
}
}  // namespace

uint64_t Imgui::AddDrawCallback(std::function<void()> draw) { return S().draws.Add(std::move(draw)); }
void Imgui::RemoveDrawCallback(uint64_t token) { S().draws.Remove(token); }
bool Imgui::IsActive() { return S().active; }
bool Imgui::WantsMouse() { return S().active && ImGui::GetIO().WantCaptureMouse; }
bool Imgui::WantsKeyboard() { return S().active && ImGui::GetIO().WantCaptureKeyboard; }

bool Imgui::Init(void* sdlWindow, void* glContext) {
  State& s = S();
  if (s.active) return true;
#if defined(__ANDROID__)
  (void)sdlWindow;
  (void)glContext;
  log::Info("ui: immediate-mode pass off on Android");
  return false;
#else
  if (!sdlWindow || !glContext) return false;
  if (!epoxy_is_desktop_gl() || epoxy_gl_version() < 33) {
    log::Info("ui: immediate-mode pass needs desktop GL 3.3; off");
    return false;
  }
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // window layout is not worth a file in the player's folder
  ImGui::StyleColorsDark();
  if (!ImGui_ImplSDL2_InitForOpenGL(static_cast<SDL_Window*>(sdlWindow), glContext) ||
      !ImGui_ImplOpenGL3_Init("#version 330")) {
    log::Warning("ui: Dear ImGui backends failed to start; immediate-mode pass off");
    ImGui::DestroyContext();
    return false;
  }
  s.active = true;
  return true;
#endif
}

void Imgui::ProcessEvent(const void* sdlEvent) {
  if (!S().active || !sdlEvent) return;
  ImGui_ImplSDL2_ProcessEvent(static_cast<const SDL_Event*>(sdlEvent));
}

void Imgui::RenderFrame() {
  State& s = S();
  if (!s.active) return;
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  s.draws.Invoke();
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void Imgui::Shutdown() {
  State& s = S();
  if (!s.active) return;
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
  s.active = false;
}

}  // namespace engine::ui
