// The GL context taken away mid-run and a new one made: every GPU object (meshes,
// textures, shaders, render targets, the font atlas, the canvas renderer's buffers)
// comes back from its sources and the next frame is the same picture.
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/offscreen.h"
#include "engine/render/gpu_context.h"
#include "engine/render/light.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "tests/support/render/image_diff.h"
#include "tests/support/render/render_test_support.h"

using namespace engine;

namespace {

// Renders one scene through the pipeline and the canvas layer, replaces the GL context, renders
// again and compares the two pixel buffers. SetUp makes an offscreen context of the parameter's
// API kind, makes its device the active one and pins the UI screen to the frame size. The test
// runs once for desktop GL and once for GLES.
class ContextLoss : public render_test::RenderFixture, public ::testing::WithParamInterface<GLApi> {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    std::string why;
    gl_ = OffscreenGL::Create(kW, kH, &why, GetParam());
    if (!gl_) GTEST_SKIP() << why;
    RenderSettings::Current().fog = false;
    ui::SetScreenOverride(ui::MakeScreen(kW, kH));
    SetActiveRenderDevice(&gl_->device());
  }
  // This runs after a skipped SetUp too, so gl_ may be null here. The canvas renderer shuts down
  // while its context still exists, and the context goes only once it is no longer the active
  // device.
  void TearDown() override {
    ui::ShutdownCanvasRenderer();
    SetActiveRenderDevice(nullptr);
    ui::SetScreenOverride(std::nullopt);
    gl_.reset();
    RenderFixture::TearDown();
  }
  std::vector<uint8_t> Frame() {
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    // The canvases draw over the world, and the readback comes last so that the UI is part of the
    // comparison.
    pipeline_.RenderFrame(world_, gl_->device(), kW, kH);
    ui::DrawCanvases(kW, kH);
    // A non-fatal check, because ASSERT_TRUE cannot be used in a function that returns a value.
    EXPECT_TRUE(gl_->device().ReadScreen(px, w, h));
    return px;
  }
  static constexpr int kW = 160, kH = 120;
  std::unique_ptr<OffscreenGL> gl_;
};

TEST_P(ContextLoss, TheFrameAfterANewContextMatchesTheOneBefore) {
  Camera* cam = MakeCamera({0, 1, -5}, {0, 0.5f, 0});
  cam->SetBackgroundColor(Color(0, 0, 0.2f));
  auto checker = std::make_shared<Texture2D>(4, 4, "Checker");
  checker->filterMode = FilterMode::Point;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) checker->SetPixel(x, y, (x + y) % 2 ? Color(1, 0.5f, 0) : Color(0, 1, 0.5f));
  checker->Apply();
  auto mat = Material::Create(Color::White());
  mat->SetUnlit(true);
  mat->SetMainTexture(checker);
  CreatePrimitive(PrimitiveType::Cube, mat)->transform()->SetPosition(Vec3(0, 0.5f, 0));
  // A camera drawing into a render target the canvas shows.
  auto target = std::make_shared<RenderTexture>(32, 32);
  Camera* scope = MakeCamera({0, 0, -3}, {0, 0, 0}, "Untagged");
  scope->SetTargetTexture(target);
  scope->SetBackgroundColor(Color(0.8f, 0, 0.8f));
  // The test puts nothing on layer 9, so the target holds just its magenta background.
  scope->SetCullingMask(Layers::Bit(9));

  GameObject* canvasGo = world_.CreateGameObject("Canvas");
  canvasGo->AddComponent<ui::Canvas>();
  GameObject* view = world_.CreateGameObject("scope", canvasGo->transform());
  auto* img = view->AddComponent<ui::Image>();
  img->sprite = ui::Sprite::Whole(target);
  ui::RectTransform* rt = img->rectTransform();
  rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
  rt->anchoredPosition = {4, 4};
  rt->sizeDelta = {30, 30};
  GameObject* label = world_.CreateGameObject("label", canvasGo->transform());
  auto* text = label->AddComponent<ui::Text>();
  text->SetText("AMMO 30");
  text->fontSize = 18;
  text->color = Color(1, 1, 1);
  ui::RectTransform* lrt = text->rectTransform();
  lrt->anchorMin = lrt->anchorMax = lrt->pivot = {0, 0};
  lrt->anchoredPosition = {40, 90};
  lrt->sizeDelta = {110, 26};

  const std::vector<uint8_t> before = Frame();
  ASSERT_FALSE(before.empty());
  // Read after the first frame, so the step of one below belongs to RecreateContext alone.
  const int generation = GpuContextGeneration();
  std::string why;
  ASSERT_TRUE(gl_->RecreateContext(&why)) << why;
  EXPECT_EQ(GpuContextGeneration(), generation + 1);
  EXPECT_EQ(ActiveRenderDevice(), &gl_->device()) << "the new device is the one drawn with";
  const std::vector<uint8_t> after = Frame();
  const render_test::ImageDiff d = render_test::CompareImages(before, after);
  EXPECT_TRUE(d.sameSize);
  // Small rounding differences pass, a lost object does not. At one canvas unit per pixel the 30 x
  // 30 image is 900 of 19200 pixels, about 4.7%, enough to move the 99th percentile.
  EXPECT_LT(d.mean, 0.5) << d;
  EXPECT_LE(d.p99, 2) << d;

  // And it is a picture of the scene, not two empty frames.
  const render_test::ImageDiff vsClear = render_test::CompareImages(before, std::vector<uint8_t>(before.size(), 0));
  EXPECT_GT(vsClear.p99, 40);
  // The canvas goes, and a zero-length tick runs, while the context is still alive.
  world_.Destroy(canvasGo);
  world_.Tick(0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ContextLoss, ::testing::Values(GLApi::Desktop, GLApi::ES),
                         [](const ::testing::TestParamInfo<GLApi>& i) {
                           return std::string(i.param == GLApi::ES ? "GLES" : "DesktopGL");
                         });

}  // namespace
