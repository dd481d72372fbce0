#pragma once
// Dear ImGui's OpenGL 3 renderer, built here so that one build draws on desktop GL 3.3
// and on OpenGL ES 3.0 (the phone) alike. Internal to engine/ui: only imgui_layer.cpp
// calls it. `glslVersion` is the shaders' first line ("#version 330 core" or
// "#version 300 es").
struct ImDrawData;

namespace engine::ui::imgui_gl {

// Whether this build can draw on an ES context (false where only the packaged
// desktop-only renderer was found at build time).
bool SupportsES();
bool Init(const char* glslVersion);
void Shutdown();
void NewFrame();
void RenderDrawData(ImDrawData* data);
void RebuildFontsTexture();
void DestroyDeviceObjects();

}  // namespace engine::ui::imgui_gl
