#pragma once
// Counters for the last rendered frame, over every camera. Filled the same way by
// the GL device and the null device, so headless runs report the draw calls a real
// frame would have made.
#include <cstdint>

namespace engine {

struct RenderStats {
  int drawCalls = 0;        // every 3-D draw submitted, shadow pass and sky included
  int uiDrawCalls = 0;      // the UI passes' draws after the 3-D frame
  int shadowDrawCalls = 0;  // of which in the shadow pass
  int batches = 0;          // instanced mesh draws in colour passes
  int instances = 0;        // meshes drawn through those batches
  int triangles = 0;        // over every pass
  int visibleRenderers = 0; // after culling, over every camera
  int culledRenderers = 0;
  int cameras = 0;
  int sceneWidth = 0, sceneHeight = 0;  // pixels the screen cameras drew (after the render scale)
  float renderCpuMs = 0;    // building and submitting the frame's draws
  float frameCpuMs = 0;     // the whole frame on the CPU: events, tick, render (no vsync wait)
  uint64_t frame = 0;

  static const RenderStats& Last();
  static RenderStats& Mutable();  // for the render pipeline and the platform loop
};

}  // namespace engine
