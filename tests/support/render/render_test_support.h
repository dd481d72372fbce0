#pragma once
// Shared bits of the render tests: a world with the global render state reset, and a
// null-device frame that returns its statistics.
#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "engine/platform/quality_settings.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/render_settings.h"
#include "engine/render/render_stats.h"
#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace render_test {

class RenderFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Screen::ResetForTests();
    engine::RenderSettings::Reset();
    engine::QualitySettings::SetQualityLevel(2);
    device_ = engine::CreateNullRenderDevice();
  }
  void TearDown() override { engine::log::SetConsoleEnabled(true); }

  // A camera at `pos` looking at `target`, clearing to a solid colour so the sky
  // adds no draw call.
  engine::Camera* MakeCamera(engine::Vec3 pos = {0, 0, -10}, engine::Vec3 target = {0, 0, 0},
                             const char* tag = "MainCamera") {
    engine::GameObject* go = world_.CreateGameObject("Camera");
    go->SetTag(tag);
    go->transform()->SetPosition(pos);
    go->transform()->LookAt(target);
    auto* cam = go->AddComponent<engine::Camera>();
    cam->SetClearFlags(engine::CameraClearFlags::SolidColor);
    return cam;
  }

  const engine::RenderStats& Render() {
    pipeline_.RenderFrame(world_, *device_, engine::Screen::width(), engine::Screen::height());
    return engine::RenderStats::Last();
  }

  engine::World world_;
  engine::RenderPipeline pipeline_;
  std::unique_ptr<engine::RenderDevice> device_;
};

}  // namespace render_test
