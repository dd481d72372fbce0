#pragma once
// Renders one frame of a world: every enabled camera in order, each culled, batched
// and sorted on the CPU, then handed to the device. Fills RenderStats.
#include <memory>

#include "engine/render/render_device.h"
#include "engine/scene/world.h"

namespace engine {

class RenderPipeline {
 public:
  RenderPipeline();
  ~RenderPipeline();
  RenderPipeline(const RenderPipeline&) = delete;
  RenderPipeline& operator=(const RenderPipeline&) = delete;

  // Draws `world` through `device` onto a screen of the given pixel size. Ends with
  // device.EndFrame() so the UI passes can draw on top.
  void RenderFrame(World& world, RenderDevice& device, int screenWidth, int screenHeight);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
