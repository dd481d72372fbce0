#pragma once
// The back end that executes the pipeline's view packets: the GL device (desktop GL
// 3.3 core or GLES 3.0, needs a current context) or the null device (headless, tests).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/types.h"

namespace engine {

class Texture;
namespace render_detail {
struct ViewPacket;
}

class RenderDevice {
 public:
  virtual ~RenderDevice() = default;
  virtual bool isNull() const = 0;
  // screen size in pixels; msaa = samples for the screen's 3-D pass (0 = none);
  // sceneScale = fraction of the screen's width and height at which screen cameras
  // draw (1 = full; lower draws fewer pixels and is stretched onto the screen, the UI
  // passes after EndFrame stay at full resolution).
  virtual void BeginFrame(int screenWidth, int screenHeight, int msaa, float sceneScale = 1.f) = 0;
  virtual void RenderView(const render_detail::ViewPacket& view) = 0;
  // For frames in which no camera drew to the screen.
  virtual void ClearScreen(Color c) = 0;
  // Resolves the 3-D image onto the default framebuffer and leaves GL in a plain
  // state (framebuffer 0, full viewport, no program, no blending, depth test off) for
  // the UI passes that draw after it.
  virtual void EndFrame() = 0;
  // The default framebuffer as RGBA8, top row first. False without a GPU.
  virtual bool ReadScreen(std::vector<uint8_t>& rgba, int& width, int& height) = 0;
  // GL texture name for a texture (uploaded if needed); 0 without a GPU. Lets the UI
  // show a RenderTexture (the scope view) or a loaded image.
  virtual uint32_t NativeTexture(const Texture* t) = 0;
  // The GL_RENDERER string ("null" for the null device), and whether it names a
  // rasteriser that runs on the CPU (Mesa's llvmpipe/softpipe, SwiftShader): those
  // need the cheapest quality to keep their frame rate.
  virtual const std::string& rendererName() const = 0;
  bool isSoftware() const { return IsSoftwareRenderer(rendererName()); }
  static bool IsSoftwareRenderer(std::string_view glRenderer);
  // Pixels along one side of the scaled scene: never below 1, scale clamped to
  // [0.25, 1] and a non-finite one read as 1.
  static int ScaledSize(int screenPixels, float sceneScale);
  // Size the screen cameras drew at in the last frame, after the scene scale.
  virtual int sceneWidth() const = 0;
  virtual int sceneHeight() const = 0;
};

std::unique_ptr<RenderDevice> CreateNullRenderDevice();
// Needs a current GL context made through epoxy's loader. Null and a log line when
// the context is too old or a shader fails to build.
std::unique_ptr<RenderDevice> CreateGLRenderDevice();
// What every shader for the current GL context starts with: its #version line and,
// on GLES, the default precisions ("#version 330 core" / "#version 300 es" ...).
const char* GLSLHeader();

// The device the platform loop renders with (null headless); null before RunLoop.
RenderDevice* ActiveRenderDevice();
void SetActiveRenderDevice(RenderDevice* d);

}  // namespace engine
