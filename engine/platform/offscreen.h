#pragma once
// A GL context with no window on screen (SDL's offscreen driver through EGL), for
// tests and benchmarks that want the real GL device without a display, and for
// headless screenshots. Create gives null, with the reason in `error`, where no such
// context can be made (of the asked `api`: desktop GL 3.3 core or GLES 3.0).
#include <memory>
#include <string>

#include "engine/platform/gl_api.h"
#include "engine/render/render_device.h"

namespace engine {

class OffscreenGL {
 public:
  static std::unique_ptr<OffscreenGL> Create(int width, int height, std::string* error = nullptr,
                                             GLApi api = GLApi::Desktop);
  ~OffscreenGL();
  OffscreenGL(const OffscreenGL&) = delete;
  OffscreenGL& operator=(const OffscreenGL&) = delete;

  RenderDevice& device() { return *device_; }
  int width() const { return width_; }
  int height() const { return height_; }
  void* nativeContext() const { return context_; }  // SDL_GLContext
  void* nativeWindow() const { return window_; }    // SDL_Window*, hidden
  // Waits until the GPU has finished every command given so far (for timing).
  void Finish();
  // Destroys the context with every GPU object (ReleaseGpuObjects first), makes a
  // new one of the same kind with a new device, then RestoreGpuObjects: what a phone
  // that dropped the context needs. device() is a new object afterwards. False (and
  // no device) when the new context cannot be made.
  bool RecreateContext(std::string* error = nullptr);

 private:
  OffscreenGL() = default;
  void* window_ = nullptr;
  void* context_ = nullptr;
  std::unique_ptr<RenderDevice> device_;
  int width_ = 0, height_ = 0;
  GLApi api_ = GLApi::Desktop;
};

}  // namespace engine
