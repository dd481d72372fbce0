// The immediate-mode pass (the developer console's window) on a real context without
// a display, of both kinds the game runs on: desktop GL 3.3 and GLES 3.0, the phone's.
// Skipped only where a context of that kind cannot be made.
#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/mathx.h"
#include "engine/platform/offscreen.h"
#include "engine/ui/imgui_console_view.h"
#include "engine/ui/imgui_layer.h"
#include "tests/support/render/image_diff.h"
#include "tests/support/render/render_test_support.h"

using namespace engine;

namespace {

class ImguiPass : public render_test::RenderFixture {
 protected:
  static constexpr int kW = 320, kH = 180;
  static constexpr float kConsoleHeight = 90;

  // One frame of a red scene with the console's window over its top half, on a
  // context of kind `api`; empty with `why` set where none can be made.
  std::vector<uint8_t> DrawConsole(GLApi api, std::string* why) {
    std::unique_ptr<OffscreenGL> gl = OffscreenGL::Create(kW, kH, why, api);
    if (!gl) return {};
    EXPECT_TRUE(ui::Imgui::Init(gl->nativeWindow(), gl->nativeContext())) << GLApiName(api);
    EXPECT_TRUE(ui::Imgui::IsActive()) << GLApiName(api);
    std::string input;
    const uint64_t token = ui::Imgui::AddDrawCallback([&] {
      ui::ImguiConsoleFrame f;
      f.height = kConsoleHeight;
      f.lines = {{"WWWWWWWWWWWWWWWWWWWWWWWW", Color::White()}, {"second line", Color(1, 1, 0)}};
      f.input = &input;
      ui::DrawImguiConsole(f);
    });
    pipeline_.RenderFrame(world_, gl->device(), kW, kH);
    ui::Imgui::RenderFrame();
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    EXPECT_TRUE(gl->device().ReadScreen(px, w, h)) << GLApiName(api);
    ui::Imgui::RemoveDrawCallback(token);
    ui::Imgui::Shutdown();
    return px;
  }
  // Top-left-origin pixel as 0..1.
  static Vec3 At(const std::vector<uint8_t>& px, int x, int y) {
    const size_t i = (size_t(y) * kW + size_t(x)) * 4;
    return Vec3(px[i], px[i + 1], px[i + 2]) / 255.f;
  }
};

TEST_F(ImguiPass, ConsoleWindowDrawsTheSameOnGLESAsOnDesktopGL) {
  Camera* cam = MakeCamera();
  cam->SetBackgroundColor(Color(1, 0, 0));
  std::vector<uint8_t> pictures[2];
  const GLApi apis[2] = {GLApi::Desktop, GLApi::ES};
  for (int i = 0; i < 2; ++i) {
    std::string why;
    pictures[i] = DrawConsole(apis[i], &why);
    if (pictures[i].empty()) GTEST_SKIP() << "no " << GLApiName(apis[i]) << " context here: " << why;
    const std::vector<uint8_t>& px = pictures[i];
    // The window covers the top half in black, its first line's glyphs show white,
    // and the scene goes on below it.
    EXPECT_LT(At(px, kW - 4, 40).x, 0.1f) << GLApiName(apis[i]) << ": the console's window";
    float brightest = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < kW / 2; ++x) brightest = std::max(brightest, math::Dot(At(px, x, y), Vec3(1 / 3.f)));
    EXPECT_GT(brightest, 0.8f) << GLApiName(apis[i]) << ": the first line's text";
    EXPECT_GT(At(px, kW / 2, kH - 10).x, 0.9f) << GLApiName(apis[i]) << ": the scene below";
    EXPECT_LT(At(px, kW / 2, kH - 10).y, 0.1f) << GLApiName(apis[i]);
  }
  const render_test::ImageDiff d = render_test::CompareImages(pictures[0], pictures[1]);
  EXPECT_LE(d.mean, 1.0) << d;
  EXPECT_LE(d.p99, 8) << d;
}

// Whatever holds a world in a static (a benchmark's level) is torn down at exit after
// the draw list was first used, and its console unsubscribes on the way out: the list
// must still be there then.
void SubscribeFromAStaticAndExit() {
  struct Subscribers {
    std::array<uint64_t, 4> tokens{};
    ~Subscribers() {
      for (uint64_t t : tokens) ui::Imgui::RemoveDrawCallback(t);
    }
  };
  static Subscribers subs;  // made before the draw list, so destroyed after it
  std::array<char, 256> big{};  // kept out of the callbacks' own small buffers
  for (uint64_t& t : subs.tokens) t = ui::Imgui::AddDrawCallback([big] { (void)big; });
  std::exit(0);
}

// Run in a fresh process, so the list is first made inside it.
TEST(ImguiDrawList, StillThereForStaticsUnsubscribingAtExit) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(SubscribeFromAStaticAndExit(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
