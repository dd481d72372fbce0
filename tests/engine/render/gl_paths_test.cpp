// The phone's renderer path (OpenGL ES 3.0) against the desktop's (GL 3.3 core): one
// scene with everything the renderer draws (sky with clouds, lit, textured and normal-mapped surfaces, sun
// shadows, a point light, fog, a see-through pane, a cut-out and an additive surface,
// the canvas with a panel and text) drawn offscreen on both and compared picture against picture, under each
// quality setting that takes its own route through the device. Skipped only where a
// context of one of the two kinds cannot be made.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/mathx.h"
#include "engine/platform/offscreen.h"
#include "engine/render/light.h"
#include "engine/render/procedural_texture.h"
#include "engine/render/render_settings.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "tests/support/render/image_diff.h"
#include "tests/support/render/render_test_support.h"

using namespace engine;

namespace {

struct Setting {
  const char* name;
  ShadowQuality shadows;
  int msaa;
  float scale;
  bool fast;
};

// Each one a different way through the device: shadow taps 1, 4 and 9, the
// multisampled buffer with its resolve, the scaled buffer stretched onto the screen
// (resolved first when multisampled), the cheap shading.
constexpr Setting kSettings[] = {
    {"high", ShadowQuality::High, 4, 1.f, false},
    {"medium", ShadowQuality::Medium, 0, 1.f, false},
    {"low", ShadowQuality::Low, 0, 1.f, true},
    {"scaled", ShadowQuality::High, 4, 0.5f, false},
    {"scaled, single sample", ShadowQuality::Off, 0, 0.75f, false},
};

class GLPaths : public render_test::RenderFixture {
 protected:
  static constexpr int kW = 320, kH = 180;

  void SetUp() override {
    RenderFixture::SetUp();
    ui::SetScreenOverride(ui::MakeScreen(kW, kH));
    BuildScene();
  }
  void TearDown() override {
    ui::SetScreenOverride(std::nullopt);
    RenderFixture::TearDown();
  }

  void BuildScene() {
    cam_ = MakeCamera({1.f, 2.6f, -4.5f}, {0, 0.4f, 0});
    cam_->SetClearFlags(CameraClearFlags::Skybox);
    GameObject* sun = world_.CreateGameObject("sun");
    sun->transform()->SetEulerAngles(Vec3(50, 210, 0));  // the cube's shadow falls towards the camera
    Light* l = sun->AddComponent<Light>();
    l->SetShadows(LightShadows::Soft);
    l->SetShadowStrength(1.f);
    GameObject* lamp = world_.CreateGameObject("lamp");
    lamp->transform()->SetPosition(Vec3(2.f, 0.5f, 1.f));
    Light* p = lamp->AddComponent<Light>();
    p->SetType(LightType::Point);
    p->SetColor(Color(1, 0.6f, 0.2f));
    p->SetIntensity(2.f);
    p->SetRange(3.f);

    // A checker floor, filtered and repeated: texture sampling and mipmaps.
    auto checker = std::make_shared<Texture2D>(8, 8, "Checker");
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        checker->SetPixel(x, y, ((x / 2 + y / 2) % 2) ? Color(0.85f, 0.8f, 0.7f) : Color(0.35f, 0.4f, 0.3f));
    checker->Apply();
    auto floorMat = Material::Create(Color::White());
    floorMat->SetMainTexture(checker);
    floorMat->SetTextureScale(Vec2(3, 3));
    CreatePrimitive(PrimitiveType::Plane, floorMat);
    CreatePrimitive(PrimitiveType::Cube, Material::Create(Color(0.8f, 0.2f, 0.15f)))
        ->transform()->SetPosition(Vec3(0, 1, 0));
    GameObject* ball = CreatePrimitive(PrimitiveType::Sphere, Material::Create(Color(0.2f, 0.5f, 0.9f)));
    ball->transform()->SetPosition(Vec3(-1.6f, 0.5f, 0.6f));
    auto glow = Material::Create(Color(0.1f, 0.1f, 0.1f));
    glow->SetEmission(Color(0.2f, 0.9f, 0.3f));
    CreatePrimitive(PrimitiveType::Cube, glow)->transform()->SetPosition(Vec3(1.8f, 0.3f, 0.6f));
    auto glass = Material::Create(Color(0.3f, 0.6f, 1.f, 0.45f));
    glass->SetBlendMode(BlendMode::AlphaBlend);
    GameObject* pane = CreatePrimitive(PrimitiveType::Quad, glass);
    pane->transform()->SetPosition(Vec3(1.2f, 0.8f, -1.4f));
    pane->transform()->SetLocalScale(Vec3(1.2f, 1.2f, 1));

    // A bumpy, glossy block (the normal-mapped variant and its highlight) under a
    // sky with clouds.
    const procedural::SurfaceTextures bumps = procedural::BakeSurface(
        32, [](float u, float v) {
          return procedural::SurfaceSample{Color(0.9f, 0.85f, 0.7f), std::sin(u * 25.f) * std::sin(v * 25.f)};
        },
        6.f, "bumps");
    auto block = Material::Create(Color(0.8f, 0.7f, 0.5f));
    block->SetMainTexture(bumps.albedo);
    block->SetNormalMap(bumps.normal);
    block->SetRoughness(0.35f);
    CreatePrimitive(PrimitiveType::Cube, block)->transform()->SetPosition(Vec3(-2.3f, 0.5f, 1.6f));
    RenderSettings::Current().cloudCover = 0.6f;
    RenderSettings::Current().cloudColor = Color(0.92f, 0.95f, 1.f);

    // A cut-out leaf (holes where its texture's alpha is low) and an additive glow.
    auto holes = std::make_shared<Texture2D>(4, 4, "Holes");
    holes->filterMode = FilterMode::Point;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) holes->SetPixel(x, y, Color(1, 1, 1, (x + y) % 2 ? 1.f : 0.f));
    holes->Apply();
    auto leaf = Material::Create(Color(0.3f, 0.7f, 0.2f));
    leaf->SetMainTexture(holes);
    leaf->SetBlendMode(BlendMode::Cutout);
    leaf->SetAlphaCutoff(0.5f);
    leaf->SetDoubleSided(true);
    GameObject* fence = CreatePrimitive(PrimitiveType::Quad, leaf);
    fence->transform()->SetPosition(Vec3(-1.4f, 0.6f, -1.2f));
    fence->transform()->SetLocalScale(Vec3(1.f, 1.f, 1));
    auto flare = Material::Create(Color(1.f, 0.5f, 0.1f, 0.8f));
    flare->SetBlendMode(BlendMode::Additive);
    flare->SetUnlit(true);
    GameObject* spark = CreatePrimitive(PrimitiveType::Quad, flare);
    spark->transform()->SetPosition(Vec3(0.4f, 1.7f, -1.f));
    spark->transform()->SetLocalScale(Vec3(0.5f, 0.5f, 1));

    GameObject* canvasGo = world_.CreateGameObject("Canvas");
    canvasGo->AddComponent<ui::Canvas>();
    GameObject* panel = world_.CreateGameObject("panel", canvasGo->transform());
    auto* img = panel->AddComponent<ui::Image>();
    img->color = Color(0, 0, 0, 0.5f);
    ui::RectTransform* prt = img->rectTransform();
    prt->anchorMin = prt->anchorMax = prt->pivot = {0, 0};
    prt->anchoredPosition = {8, 8};
    prt->sizeDelta = {150, 34};
    GameObject* label = world_.CreateGameObject("label", canvasGo->transform());
    auto* text = label->AddComponent<ui::Text>();
    text->SetText("AMMO 30 / 90");
    text->fontSize = 20;
    text->color = Color(1, 0.95f, 0.6f);
    text->alignment = ui::TextAnchor::MiddleCenter;
    ui::RectTransform* lrt = text->rectTransform();
    lrt->anchorMin = lrt->anchorMax = lrt->pivot = {0, 0};
    lrt->anchoredPosition = {8, 8};
    lrt->sizeDelta = {150, 34};
  }

  // Every setting's picture on a context of kind `api`; empty with `why` set where no
  // such context can be made.
  std::map<std::string, std::vector<uint8_t>> DrawAll(GLApi api, std::string* why) {
    std::map<std::string, std::vector<uint8_t>> out;
    std::unique_ptr<OffscreenGL> gl = OffscreenGL::Create(kW, kH, why, api);
    if (!gl) return out;
    SetActiveRenderDevice(&gl->device());
    const uint64_t listener = log::AddListener([&](LogLevel lvl, std::string_view m) {
      if (lvl >= LogLevel::Warning) problems_ += GLApiName(api) + ": " + std::string(m) + "\n";
    });
    for (const Setting& s : kSettings) {
      QualitySettings::SetShadows(s.shadows);
      QualitySettings::SetAntiAliasing(s.msaa);
      QualitySettings::SetRenderScale(s.scale);
      QualitySettings::SetFastShading(s.fast);
      pipeline_.RenderFrame(world_, gl->device(), kW, kH);
      ui::DrawCanvases(kW, kH);
      std::vector<uint8_t> px;
      int w = 0, h = 0;
      EXPECT_TRUE(gl->device().ReadScreen(px, w, h)) << GLApiName(api) << ", " << s.name;
      EXPECT_EQ(w, kW);
      EXPECT_EQ(h, kH);
      out[s.name] = std::move(px);
    }
    log::RemoveListener(listener);
    ui::ShutdownCanvasRenderer();  // its GL objects belong to this context
    SetActiveRenderDevice(nullptr);
    return out;
  }

  // Top-left-origin pixel of a picture, as 0..1.
  static Vec3 At(const std::vector<uint8_t>& px, Vec3 screen) {
    const int x = std::clamp(int(screen.x), 0, kW - 1), y = std::clamp(int(screen.y), 0, kH - 1);
    const size_t i = (size_t(kH - 1 - y) * kW + size_t(x)) * 4;
    return Vec3(px[i], px[i + 1], px[i + 2]) / 255.f;
  }
  static float Brightness(Vec3 c) { return math::Dot(c, Vec3(1 / 3.f)); }

  Camera* cam_ = nullptr;
  std::string problems_;
};

TEST_F(GLPaths, GLESDrawsTheSamePictureAsDesktopGL) {
  std::string why;
  const auto desktop = DrawAll(GLApi::Desktop, &why);
  if (desktop.empty()) GTEST_SKIP() << "no desktop GL 3.3 core context here: " << why;
  const auto es = DrawAll(GLApi::ES, &why);
  if (es.empty()) GTEST_SKIP() << "no GLES 3.0 context here: " << why;
  EXPECT_EQ(problems_, "");

  for (const Setting& s : kSettings) {
    const std::vector<uint8_t>& a = desktop.at(s.name);
    const std::vector<uint8_t>& b = es.at(s.name);
    // Rounding on the way (a GPU may keep fewer bits on one path) moves a channel by a
    // step or two and an edge by a pixel; a broken shader, a lost shadow or a missing
    // pass changes whole regions.
    const render_test::ImageDiff d = render_test::CompareImages(a, b);
    EXPECT_TRUE(d.sameSize) << s.name;
    EXPECT_LE(d.mean, 1.0) << s.name << ": " << d;
    EXPECT_LE(d.p99, 8) << s.name << ": " << d;
    RecordProperty(std::string("diff ") + s.name, ::testing::PrintToString(d));
    std::printf("GL 3.3 core vs GLES 3.0, %s: %s\n", s.name, ::testing::PrintToString(d).c_str());

    // And the picture is the scene, on both paths: a matching pair of blank frames
    // would pass the comparison.
    const std::vector<uint8_t>& unshadowed = desktop.at(kSettings[std::size(kSettings) - 1].name);
    for (const auto* px : {&a, &b}) {
      const Vec3 cube = At(*px, cam_->WorldToScreenPoint(Vec3(0, 1.f, -0.5f)));
      EXPECT_GT(cube.x, cube.z + 0.2f) << s.name << ": the red cube";
      const Vec3 sky = At(*px, Vec3(kW / 2.f, kH - 3.f, 0));
      EXPECT_GT(sky.z, sky.x) << s.name << ": the sky";
      float glyphs = 0;
      for (int y = 12; y < 38; ++y)
        for (int x = 12; x < 154; ++x) glyphs = std::max(glyphs, At(*px, Vec3(float(x), float(y), 0)).x);
      EXPECT_GT(glyphs, 0.8f) << s.name << ": the label";
      EXPECT_LT(Brightness(At(*px, Vec3(10, 10, 0))), 0.45f) << s.name << ": the label's dark panel";
      if (s.shadows != ShadowQuality::Off) {
        const Vec3 inShadow = cam_->WorldToScreenPoint(Vec3(-0.5f, 0, -0.9f));
        EXPECT_LT(Brightness(At(*px, inShadow)), Brightness(At(unshadowed, inShadow)) * 0.8f)
            << s.name << ": the cube's shadow";
      }
    }
  }
}

}  // namespace
