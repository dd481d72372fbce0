// The GL device on a real context without a display (OffscreenGL), of each kind the
// game runs on: desktop GL 3.3 core and GLES 3.0 (the phone's). Skipped where no
// context of that kind can be made.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/base/mathx.h"
#include "engine/platform/offscreen.h"
#include "engine/render/light.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "tests/support/render/render_test_support.h"

using namespace engine;

namespace engine {
// Test names and failure lines say which kind of context.
inline void PrintTo(GLApi api, std::ostream* os) { *os << GLApiName(api); }
}  // namespace engine

namespace {

// Runs each test once per kind of context. The real pipeline draws into an offscreen screen, the
// pixels are read back, and the tests check colours at chosen places as well as the GL messages
// logged on the way.
class GLSmoke : public render_test::RenderFixture, public ::testing::WithParamInterface<GLApi> {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    std::string why;
    gl_ = OffscreenGL::Create(kW, kH, &why, GetParam());
    // Skipping here leaves SetUp before the listener is added and keeps the test body from
    // running, but TearDown still runs, so it must cope with a null gl_ and a listener_ of 0.
    if (!gl_) GTEST_SKIP() << why;
    // Fog would tint surfaces by distance, and the tests compare pixels with plain material and
    // background colours.
    RenderSettings::Current().fog = false;
    // Gathers warnings and errors that mention GL, so a test can end by expecting an empty string.
    // The callback holds `this` and must be removed before the fixture is gone.
    listener_ = log::AddListener([this](LogLevel lvl, std::string_view m) {
      if (lvl >= LogLevel::Warning && m.find("GL") != std::string_view::npos) glProblems_ += std::string(m) + "\n";
    });
  }
  void TearDown() override {
    // 0 means no listener was added. Removal comes before the context is released, so messages
    // from the release are not gathered.
    if (listener_) log::RemoveListener(listener_);
    gl_.reset();
    RenderFixture::TearDown();
  }

  // Renders one frame and returns the pixel at a bottom-left-origin position.
  void Frame() {
    // The result stays in pixels_, w_ and h_, and Pixel reads whatever the latest call left there.
    // A test that compares two pictures must copy the colours it needs before drawing again.
    pipeline_.RenderFrame(world_, gl_->device(), kW, kH);
    ASSERT_TRUE(gl_->device().ReadScreen(pixels_, w_, h_));
  }
  // Rows are stored top first with four bytes a pixel, while y counts from the bottom, so the row
  // is flipped: (2, 2) in a 320 by 180 picture is row 177 and byte 226568. Positions off the
  // screen read the nearest edge pixel. A picture must have been read first, because the clamp has
  // no valid range while w_ and h_ are 0.
  Vec3 Pixel(float x, float y) const {
    const int px = std::clamp(int(x), 0, w_ - 1), py = std::clamp(int(y), 0, h_ - 1);
    const size_t i = (size_t(h_ - 1 - py) * size_t(w_) + size_t(px)) * 4;
    return Vec3(pixels_[i], pixels_[i + 1], pixels_[i + 2]) / 255.f;
  }
  // Gives what is visible at that spot, so anything nearer to the camera that covers the point is
  // read instead of it.
  Vec3 PixelAt(const Camera* cam, Vec3 world) const {
    const Vec3 s = cam->WorldToScreenPoint(world);
    return Pixel(s.x, s.y);
  }
  // Without lighting the material's own colour should reach the screen, which lets tests check for
  // exact values.
  static std::shared_ptr<Material> Unlit(Color c) {
    auto m = Material::Create(c);
    m->SetUnlit(true);
    return m;
  }

  static constexpr int kW = 320, kH = 180;
  std::unique_ptr<OffscreenGL> gl_;
  std::vector<uint8_t> pixels_;
  int w_ = 0, h_ = 0;
  uint64_t listener_ = 0;
  std::string glProblems_;
};

TEST_P(GLSmoke, DrawsWhatThePipelineBatchedWithoutGLErrors) {
  Camera* cam = MakeCamera({0, 1, -5}, {0, 0.5f, 0});
  // A dark blue rather than black, so the corner check can tell a cleared background from pixels
  // that were never written.
  cam->SetBackgroundColor(Color(0, 0, 0.2f));
  CreatePrimitive(PrimitiveType::Cube, Unlit(Color(1, 0, 0)))->transform()->SetPosition(Vec3(0, 0.5f, 0));
  Frame();
  const Vec3 centre = PixelAt(cam, Vec3(0, 0.5f, 0));
  EXPECT_NEAR(centre.x, 1.f, 0.02f);
  EXPECT_NEAR(centre.y, 0.f, 0.02f);
  const Vec3 corner = Pixel(2, 2);
  EXPECT_NEAR(corner.z, 0.2f, 0.02f);
  EXPECT_NEAR(corner.x, 0.f, 0.02f);
  EXPECT_EQ(glProblems_, "");
}

TEST_P(GLSmoke, SunShadowDarkensTheFloorUnderABox) {
  // The camera looks in at a slant so that the box does not hide the floor below it: the line of
  // sight to the origin passes the box's height, y = 2, at z = -1.5, in front of the box.
  Camera* cam = MakeCamera({0, 8, -6}, {0, 0, 0});
  GameObject* sun = world_.CreateGameObject("sun");
  sun->transform()->SetEulerAngles(Vec3(90, 0, 0));  // straight down
  // At full strength the shadow takes away all the sun's light, and what remains on the shaded
  // floor is the ambient light tested below.
  sun->AddComponent<Light>()->SetShadowStrength(1.f);
  CreatePrimitive(PrimitiveType::Plane);
  CreatePrimitive(PrimitiveType::Cube)->transform()->SetPosition(Vec3(0, 2, 0));
  for (ShadowQuality q : {ShadowQuality::Low, ShadowQuality::Medium, ShadowQuality::High}) {
    QualitySettings::SetShadows(q);
    Frame();
    // The dot product with thirds is the mean of the three channels. The first point lies directly
    // under the box, the second on the same floor 2.5 units to the side.
    const float shaded = math::Dot(PixelAt(cam, Vec3(0, 0, 0)), Vec3(1 / 3.f));
    const float lit = math::Dot(PixelAt(cam, Vec3(2.5f, 0, 0)), Vec3(1 / 3.f));
    EXPECT_LT(shaded, lit * 0.75f) << "quality " << int(q);
    EXPECT_GT(shaded, 0.05f) << "ambient keeps shadows off black";
  }
  // With shadows off the same two points must match, which shows that the darkening above came
  // from the shadow and not from the floor's own shading.
  QualitySettings::SetShadows(ShadowQuality::Off);
  Frame();
  const float shaded = math::Dot(PixelAt(cam, Vec3(0, 0, 0)), Vec3(1 / 3.f));
  const float lit = math::Dot(PixelAt(cam, Vec3(2.5f, 0, 0)), Vec3(1 / 3.f));
  EXPECT_NEAR(shaded, lit, 0.03f);
  EXPECT_EQ(glProblems_, "");
}

TEST_P(GLSmoke, CameraRendersIntoATextureShownInTheSameFrame) {
  auto rt = std::make_shared<RenderTexture>(64, 64);
  Camera* scope = MakeCamera({0, 0, -3}, {0, 0, 0}, "Untagged");
  scope->SetTargetTexture(rt);
  scope->SetBackgroundColor(Color(0, 1, 0));
  // The scope camera sees only layer 9, where the cube is, and the main camera only layer 0.
  // Without this split the main camera would see the cube directly, in front of the quad, and the
  // red middle would prove nothing about the texture.
  scope->SetCullingMask(Layers::Bit(9));
  GameObject* target = CreatePrimitive(PrimitiveType::Cube, Unlit(Color(1, 0, 0)));
  target->SetLayer(9);

  Camera* cam = MakeCamera({0, 0, -20}, {0, 0, 0});
  cam->SetCullingMask(Layers::Bit(0));
  auto screenMat = Unlit(Color::White());
  screenMat->SetMainTexture(rt);
  GameObject* screen = CreatePrimitive(PrimitiveType::Quad, screenMat);
  screen->transform()->SetPosition(Vec3(0, 0, 0));
  // The quad reaches 3 units from its centre each way, so the probe at 2.7 falls just inside its
  // corner, where the texture should show green background.
  screen->transform()->SetLocalScale(Vec3(6, 6, 1));
  // Only one frame is drawn, so the scope's picture has to be finished before the main camera
  // samples it.
  Frame();
  const Vec3 middle = PixelAt(cam, Vec3(0, 0, 0));
  EXPECT_GT(middle.x, 0.9f) << "the cube seen through the texture";
  EXPECT_LT(middle.y, 0.1f);
  const Vec3 edge = PixelAt(cam, Vec3(2.7f, 2.7f, 0));
  EXPECT_GT(edge.y, 0.9f) << "the scope camera's background";
  EXPECT_NE(gl_->device().NativeTexture(rt.get()), 0u);
  EXPECT_EQ(glProblems_, "");
}

// The canvas pass draws its pictures and glyphs from the same textures and GPU copies
// as the 3-D passes: a picture made in code stands the right way up, a render target
// shows as the camera saw it, and the Alpha8 glyph atlas reaches the screen.
TEST_P(GLSmoke, CanvasDrawsEngineTexturesTheRightWayUp) {
  // Giving the UI the same size as the offscreen screen lets the layout numbers below be used
  // directly as pixel positions.
  ui::SetScreenOverride(ui::MakeScreen(kW, kH));
  // DrawCanvases takes a size but no device, so the device has to be made active beforehand.
  SetActiveRenderDevice(&gl_->device());
  Camera* cam = MakeCamera({0, 0, -10}, {0, 0, 0});
  cam->SetBackgroundColor(Color(0, 0, 0));

  auto picture = std::make_shared<Texture2D>(2, 2, "TwoRows");
  // Point filtering keeps the two rows from blending, so each half of the image is pure red or
  // pure green.
  picture->filterMode = FilterMode::Point;
  picture->wrapMode = WrapMode::Clamp;
  for (int x = 0; x < 2; ++x) {
    picture->SetPixel(x, 0, Color(1, 0, 0));  // bottom row
    picture->SetPixel(x, 1, Color(0, 1, 0));  // top row
  }
  picture->Apply();
  auto target = std::make_shared<RenderTexture>(32, 32);
  Camera* scope = MakeCamera({0, 0, -3}, {0, 0, 0}, "Untagged");
  scope->SetTargetTexture(target);
  scope->SetBackgroundColor(Color(0, 0, 1));
  // Nothing in this test is put on layer 9, so the target holds only the scope's blue background.
  scope->SetCullingMask(Layers::Bit(9));

  GameObject* canvasGo = world_.CreateGameObject("Canvas");
  canvasGo->AddComponent<ui::Canvas>();
  // Anchors and pivot all sit at the bottom left, so x and 20 are the image's lower left corner in
  // pixels. The picture box covers x = 10 to 100 and y = 20 to 160.
  auto box = [&](const char* name, float x, float w) {
    GameObject* go = world_.CreateGameObject(name, canvasGo->transform());
    auto* img = go->AddComponent<ui::Image>();
    ui::RectTransform* rt = img->rectTransform();
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
    rt->anchoredPosition = {x, 20};
    rt->sizeDelta = {w, 140};
    return img;
  };
  box("picture", 10, 90)->sprite = ui::Sprite::Whole(picture);
  box("scope", 110, 90)->sprite = ui::Sprite::Whole(target);
  GameObject* label = world_.CreateGameObject("label", canvasGo->transform());
  auto* text = label->AddComponent<ui::Text>();
  text->SetText("\xE2\x96\x88");  // a full block: every pixel of the glyph covered
  text->fontSize = 80;
  text->color = Color(1, 1, 1);
  text->alignment = ui::TextAnchor::MiddleCenter;
  ui::RectTransform* lrt = text->rectTransform();
  lrt->anchorMin = lrt->anchorMax = lrt->pivot = {0, 0};
  lrt->anchoredPosition = {210, 20};
  lrt->sizeDelta = {100, 140};

  // Frame() is not used because the canvases must be drawn after the scene and before the pixels
  // are read.
  pipeline_.RenderFrame(world_, gl_->device(), kW, kH);
  ui::DrawCanvases(kW, kH);
  ASSERT_TRUE(gl_->device().ReadScreen(pixels_, w_, h_));
  EXPECT_GT(ui::LastCanvasDrawCalls(), 0);
  // x = 55 is the middle of the box, and its two rows meet at y = 90, so 140 and 40 lie well
  // inside the upper and lower halves. A flipped picture would swap the colours.
  const Vec3 top = Pixel(55, 140), bottom = Pixel(55, 40);
  EXPECT_GT(top.y, 0.9f) << "the top row of the picture at the top";
  EXPECT_LT(top.x, 0.1f);
  EXPECT_GT(bottom.x, 0.9f) << "the bottom row at the bottom";
  EXPECT_LT(bottom.y, 0.1f);
  EXPECT_GT(Pixel(155, 90).z, 0.9f) << "the scope camera's picture";
  EXPECT_GT(Pixel(260, 90).x, 0.9f) << "the glyph drawn from its atlas";
  EXPECT_EQ(glProblems_, "");

  // The order matters: the canvas goes first, then the canvas renderer frees its GL objects while
  // their context is still alive, and the active device is cleared before TearDown destroys it.
  world_.Destroy(canvasGo);
  world_.Tick(0);
  ui::ShutdownCanvasRenderer();
  SetActiveRenderDevice(nullptr);
  ui::SetScreenOverride(std::nullopt);
}


// The 3-D scene drawn at a fraction of the screen and stretched onto it: the same
// picture (a camera's viewport still covers its own part of the screen), with and
// without multisampling, and the statistics say what was drawn.
TEST_P(GLSmoke, ScaledSceneFillsTheScreenLikeTheFullOne) {
  Camera* left = MakeCamera({0, 0, -10}, {0, 0, 0});
  left->SetBackgroundColor(Color(1, 0, 0));
  // Each camera fills half the screen with its own colour, so a viewport placed or scaled wrongly
  // shows up as the wrong colour near the edges.
  left->SetRect(ScreenRect(0, 0, 0.5f, 1));
  Camera* right = MakeCamera({0, 0, -10}, {0, 0, 0}, "Untagged");
  right->SetBackgroundColor(Color(0, 0, 1));
  right->SetRect(ScreenRect(0.5f, 0, 0.5f, 1));
  for (int msaa : {0, 4}) {
    for (float scale : {1.f, 0.5f}) {
      QualitySettings::SetAntiAliasing(msaa);
      QualitySettings::SetRenderScale(scale);
      Frame();
      const auto& st = RenderStats::Last();
      // At scale 0.5 the scene is 160 by 90, though the picture read back still has to fill 320 by
      // 180.
      EXPECT_EQ(st.sceneWidth, int(kW * scale)) << "msaa " << msaa << " scale " << scale;
      EXPECT_EQ(st.sceneHeight, int(kH * scale));
      // Samples near the bottom, in the middle and near the top: a half-size scene left
      // unstretched in one corner could not cover them all.
      for (float y : {3.f, 90.f, 176.f}) {
        EXPECT_GT(Pixel(10, y).x, 0.9f) << "left camera, msaa " << msaa << " scale " << scale;
        EXPECT_LT(Pixel(10, y).z, 0.1f);
        EXPECT_GT(Pixel(kW - 10, y).z, 0.9f) << "right camera, msaa " << msaa << " scale " << scale;
        EXPECT_LT(Pixel(kW - 10, y).x, 0.1f);
      }
    }
  }
  EXPECT_EQ(glProblems_, "");
}

// Low's cheap shading stays close to the exact curve: the same scene changes only a
// little, so the quality choice never changes what a player can read.
TEST_P(GLSmoke, FastShadingLooksLikeTheExactOne) {
  Camera* cam = MakeCamera({0, 3, -6}, {0, 0, 0});
  GameObject* sun = world_.CreateGameObject("sun");
  sun->transform()->SetEulerAngles(Vec3(50, 30, 0));
  sun->AddComponent<Light>();
  CreatePrimitive(PrimitiveType::Plane, Material::Create(Color(0.6f, 0.5f, 0.4f)));
  CreatePrimitive(PrimitiveType::Cube, Material::Create(Color(0.2f, 0.4f, 0.8f)))->transform()->SetPosition(Vec3(0, 1, 0));
  // The middle of the cube's front face and two spots on the floor, one to each side of the cube.
  const Vec3 probes[] = {{0, 1, -0.5f}, {2, 0, -1}, {-2, 0, 1}};
  // Shadows stay off for both pictures, so the shading setting is the only thing that differs
  // between them.
  QualitySettings::SetShadows(ShadowQuality::Off);
  Frame();
  // The colours are kept here because the second Frame overwrites pixels_.
  std::vector<Vec3> exact;
  for (Vec3 p : probes) exact.push_back(PixelAt(cam, p));
  const Vec3 skyExact = Pixel(kW / 2.f, kH - 3.f);
  QualitySettings::SetFastShading(true);
  Frame();
  for (size_t i = 0; i < exact.size(); ++i) {
    const Vec3 fast = PixelAt(cam, probes[i]);
    // 0.06 allows a channel to differ by about 15 of its 255 steps.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(fast[c], exact[i][c], 0.06f) << "probe " << i << " channel " << c;
  }
  const Vec3 skyFast = Pixel(kW / 2.f, kH - 3.f);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(skyFast[c], skyExact[c], 0.06f) << "sky channel " << c;
  EXPECT_EQ(glProblems_, "");
}

// A clear graphic (the touch kit's invisible zones) costs no draw and hides nothing.
TEST_P(GLSmoke, ClearGraphicsAreNotDrawn) {
  ui::SetScreenOverride(ui::MakeScreen(kW, kH));
  SetActiveRenderDevice(&gl_->device());
  Camera* cam = MakeCamera({0, 0, -10}, {0, 0, 0});
  cam->SetBackgroundColor(Color(1, 0, 0));
  GameObject* canvasGo = world_.CreateGameObject("Canvas");
  canvasGo->AddComponent<ui::Canvas>();
  GameObject* zone = world_.CreateGameObject("zone", canvasGo->transform());
  auto* img = zone->AddComponent<ui::Image>();
  img->color = Color(1, 1, 1, 0);
  ui::RectTransform* rt = img->rectTransform();
  // Anchors at opposite corners with no extra size stretch the image over the whole canvas, so if
  // it were drawn it would cover the centre pixel checked below.
  rt->anchorMin = {0, 0};
  rt->anchorMax = {1, 1};
  rt->sizeDelta = {0, 0};
  pipeline_.RenderFrame(world_, gl_->device(), kW, kH);
  ui::DrawCanvases(kW, kH);
  ASSERT_TRUE(gl_->device().ReadScreen(pixels_, w_, h_));
  // Both the canvas renderer's own count and the frame statistics must stay at zero.
  EXPECT_EQ(ui::LastCanvasDrawCalls(), 0);
  EXPECT_EQ(RenderStats::Last().uiDrawCalls, 0);
  EXPECT_GT(Pixel(kW / 2.f, kH / 2.f).x, 0.9f);

  // Only the colour changes, so the zero counts above came from the clear alpha and not from a
  // layout that drew nothing.
  img->color = Color(0, 1, 0, 1);  // the same graphic, visible: drawn and counted
  pipeline_.RenderFrame(world_, gl_->device(), kW, kH);
  ui::DrawCanvases(kW, kH);
  ASSERT_TRUE(gl_->device().ReadScreen(pixels_, w_, h_));
  EXPECT_EQ(RenderStats::Last().uiDrawCalls, 1);
  EXPECT_GT(Pixel(kW / 2.f, kH / 2.f).y, 0.9f);
  EXPECT_EQ(glProblems_, "");

  // Same order as in the canvas test above: the canvas renderer is shut down while its context
  // still exists.
  world_.Destroy(canvasGo);
  world_.Tick(0);
  ui::ShutdownCanvasRenderer();
  SetActiveRenderDevice(nullptr);
  ui::SetScreenOverride(std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Paths, GLSmoke, ::testing::Values(GLApi::Desktop, GLApi::ES),
                         [](const ::testing::TestParamInfo<GLApi>& i) {
                           // googletest accepts only letters, digits and underscores in these
                           // suffixes, and each must be unique within the suite.
                           return std::string(i.param == GLApi::ES ? "GLES" : "DesktopGL");
                         });

}  // namespace
