// The immediate-mode pass. It runs on a window with desktop GL 3.3 or GLES 3.0 (the
// phone, or --gles); without a window (headless) it stays off and the draw callbacks
// are simply never called.
#include "engine/ui/imgui_layer.h"

#include <epoxy/gl.h>

#include <SDL.h>

#include <imgui.h>
#include <backends/imgui_impl_sdl.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/base/callback.h"
#include "engine/base/content.h"
#include "engine/base/content_file.h"
#include "engine/base/log.h"
#include "engine/render/gpu_context.h"
#include "engine/ui/imgui_gl_backend.h"

namespace engine::ui {

namespace {
struct State {
  CallbackList<> draws;
  bool active = false;
  // Monospace font: what was asked for and what the atlas holds.
  std::string monoPath;
  float monoWanted = 0;
  std::string monoLoadedPath;
  float monoLoadedSize = 0;
  ImFont* mono = nullptr;
  bool monoFailed = false;
  std::string monoBytes;  // the atlas keeps pointing at the font data
  CallbackToken contextListener = 0;
};

// Rounded, and kept to sizes an atlas can hold.
float AtlasSize(float px) { return std::clamp(std::round(px), 6.f, 96.f); }

// Rebuilds the font atlas when the wanted font changed. Runs between frames only:
// the atlas cannot change while a frame is being built.
void ApplyMonospaceFont(State& s) {
  if (s.monoPath.empty() || s.monoWanted <= 0) return;
  const float size = AtlasSize(s.monoWanted);
  if (s.monoPath == s.monoLoadedPath && size == s.monoLoadedSize) return;
  if (s.monoFailed && s.monoPath == s.monoLoadedPath) return;
  s.monoLoadedPath = s.monoPath;
  s.monoLoadedSize = size;
  const std::string file = ContentPath(s.monoPath);
  std::string bytes = ReadContentFile(file).value_or(std::string());
  ImGuiIO& io = ImGui::GetIO();
  io.Fonts->Clear();
  s.monoBytes = std::move(bytes);
  std::string& font = s.monoBytes;
  io.Fonts->AddFontDefault();
  s.mono = nullptr;
  if (font.size() < 12) {
    s.monoFailed = true;
    log::Warning("ui: console font '" + s.monoPath + "' missing; ImGui's own font used");
  } else {
    ImFontConfig cfg;
    cfg.FontDataOwnedByAtlas = false;
    s.mono = io.Fonts->AddFontFromMemoryTTF(font.data(), static_cast<int>(font.size()), size, &cfg);
    s.monoFailed = s.mono == nullptr;
    if (!s.mono) log::Warning("ui: console font '" + s.monoPath + "' is not a font; ImGui's own font used");
  }
  imgui_gl::RebuildFontsTexture();
}
// Never destroyed: a world kept in a static (a benchmark's level, a test's fixture) is
// torn down at exit after a function-local static made during its life, and its
// console unsubscribes its draw from here on the way out.
State& S() {
  static State* s = new State;
  return *s;
}
}  // namespace

void Imgui::SetMonospaceFont(const std::string& contentPath, float pixelSize) {
  State& s = S();
  if (contentPath != s.monoPath) s.monoFailed = false;
  s.monoPath = contentPath;
  if (std::isfinite(pixelSize) && pixelSize > 0) s.monoWanted = pixelSize;
}
void* Imgui::MonospaceFont() { return S().mono; }
float Imgui::MonospaceFontScale(float pixelSize) {
  const State& s = S();
  if (!s.mono || s.monoLoadedSize <= 0 || !std::isfinite(pixelSize) || pixelSize <= 0) return 1.f;
  return pixelSize / s.monoLoadedSize;
}

uint64_t Imgui::AddDrawCallback(std::function<void()> draw) { return S().draws.Add(std::move(draw)); }
void Imgui::RemoveDrawCallback(uint64_t token) { S().draws.Remove(token); }
bool Imgui::IsActive() { return S().active; }
bool Imgui::WantsMouse() { return S().active && ImGui::GetIO().WantCaptureMouse; }
bool Imgui::WantsKeyboard() { return S().active && ImGui::GetIO().WantCaptureKeyboard; }

bool Imgui::Init(void* sdlWindow, void* glContext) {
  State& s = S();
  if (s.active) return true;
  if (!sdlWindow || !glContext) return false;
  const bool es = !epoxy_is_desktop_gl();
  if (es ? (epoxy_gl_version() < 30 || !imgui_gl::SupportsES()) : epoxy_gl_version() < 33) {
    log::Info(es ? "ui: immediate-mode pass needs GLES 3.0 and a renderer built for it; off"
                 : "ui: immediate-mode pass needs desktop GL 3.3; off");
    return false;
  }
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // window layout is not worth a file in the player's folder
  ImGui::StyleColorsDark();
  if (!ImGui_ImplSDL2_InitForOpenGL(static_cast<SDL_Window*>(sdlWindow), glContext) ||
      !imgui_gl::Init(es ? "#version 300 es" : "#version 330 core")) {
    log::Warning("ui: Dear ImGui backends failed to start; immediate-mode pass off");
    ImGui::DestroyContext();
    return false;
  }
  s.active = true;
  // Shaders, buffers and the font texture belong to the context; the backend's next
  // NewFrame makes them again in the new one.
  s.contextListener = AddGpuContextListener([](GpuContextChange c) {
    if (c == GpuContextChange::Lost) imgui_gl::DestroyDeviceObjects();
  });
  return true;
}

void Imgui::ProcessEvent(const void* sdlEvent) {
  if (!S().active || !sdlEvent) return;
  ImGui_ImplSDL2_ProcessEvent(static_cast<const SDL_Event*>(sdlEvent));
}

void Imgui::RenderFrame() {
  State& s = S();
  if (!s.active) return;
  // The backend makes its device objects in its first NewFrame; the atlas is rebuilt
  // after that.
  imgui_gl::NewFrame();
  ApplyMonospaceFont(s);
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  s.draws.Invoke();
  ImGui::Render();
  imgui_gl::RenderDrawData(ImGui::GetDrawData());
}

void Imgui::FillQuad(const float c[8], const float rgba[4]) {
  if (!S().active || !ImGui::GetCurrentContext()) return;
  const ImU32 col = ImGui::ColorConvertFloat4ToU32(ImVec4(rgba[0], rgba[1], rgba[2], rgba[3]));
  ImGui::GetForegroundDrawList()->AddQuadFilled(ImVec2(c[0], c[1]), ImVec2(c[2], c[3]), ImVec2(c[4], c[5]),
                                                ImVec2(c[6], c[7]), col);
}

void Imgui::Shutdown() {
  State& s = S();
  if (!s.active) return;
  RemoveGpuContextListener(s.contextListener);
  s.contextListener = 0;
  imgui_gl::Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
  s.active = false;
  s.mono = nullptr;
  s.monoLoadedPath.clear();
  s.monoLoadedSize = 0;
}

}  // namespace engine::ui
