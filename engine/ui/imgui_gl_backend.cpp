// Dear ImGui's OpenGL 3 renderer, compiled from the source the imgui package ships
// with GL calls going through epoxy, in its ES 3.0 form. That form leaves out only
// what ES lacks (polygon mode, base-vertex draws, sampler and primitive-restart state
// saving), and nothing of it is missing on desktop GL 3.3, so one build serves both
// kinds of context: the shaders follow the #version line given to Init. The packaged
// library's own copy reaches GL through its own loader, which knows desktop GL only.
#include "engine/ui/imgui_gl_backend.h"

#include <epoxy/gl.h>

#include <imgui.h>

#if OUTPOST_IMGUI_GL_SOURCE
// The renderer's public functions under names of our own, so they cannot be confused
// with the packaged library's desktop-only ones.
#define ImGui_ImplOpenGL3_Init OutpostImguiGL_Init
#define ImGui_ImplOpenGL3_Shutdown OutpostImguiGL_Shutdown
#define ImGui_ImplOpenGL3_NewFrame OutpostImguiGL_NewFrame
#define ImGui_ImplOpenGL3_RenderDrawData OutpostImguiGL_RenderDrawData
#define ImGui_ImplOpenGL3_CreateFontsTexture OutpostImguiGL_CreateFontsTexture
#define ImGui_ImplOpenGL3_DestroyFontsTexture OutpostImguiGL_DestroyFontsTexture
#define ImGui_ImplOpenGL3_CreateDeviceObjects OutpostImguiGL_CreateDeviceObjects
#define ImGui_ImplOpenGL3_DestroyDeviceObjects OutpostImguiGL_DestroyDeviceObjects
#define IMGUI_IMPL_OPENGL_ES3
// epoxy has declared every GL function already: the ES header the ES form asks for
// would declare them again.
#define __gles2_gl3_h_ 1
// epoxy defines desktop GL's enums too; ES has no glPolygonMode (epoxy would abort on
// the call) and the engine never changes the polygon mode.
#undef GL_POLYGON_MODE
#include "imgui_impl_opengl3.cpp"
#else
#include <backends/imgui_impl_opengl3.h>
#endif

namespace engine::ui::imgui_gl {

bool SupportsES() { return OUTPOST_IMGUI_GL_SOURCE != 0; }
bool Init(const char* glslVersion) { return ImGui_ImplOpenGL3_Init(glslVersion); }
void Shutdown() { ImGui_ImplOpenGL3_Shutdown(); }
void NewFrame() { ImGui_ImplOpenGL3_NewFrame(); }
void RenderDrawData(ImDrawData* data) { ImGui_ImplOpenGL3_RenderDrawData(data); }
// The next NewFrame makes them again in whatever context is current then.
void DestroyDeviceObjects() { ImGui_ImplOpenGL3_DestroyDeviceObjects(); }
void RebuildFontsTexture() {
  ImGui_ImplOpenGL3_DestroyFontsTexture();
  ImGui_ImplOpenGL3_CreateFontsTexture();
}

}  // namespace engine::ui::imgui_gl
