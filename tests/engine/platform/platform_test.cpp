// The loop headless, its hooks and options, and the Screen / QualitySettings state.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/platform/offscreen.h"
#include "engine/platform/platform.h"
#include "tests/support/render/render_test_support.h"

using namespace engine;

namespace {

// Parses command lines from a table, then runs the loop for a few frames and checks what hooks,
// clocks, counters and screenshots show afterwards. HeadlessLoop supplies options with a fixed
// time step and removes the registered hooks in TearDown, since they belong to the process and not
// to the world. Two tests run the loop in other ways: one renders offscreen to a file, the other
// asks for a window where no display exists. The last test checks how Screen and QualitySettings
// treat bad values.
struct OptionsCase {
  std::vector<const char*> args;
  bool headless;
  // -1 is the default and sets no frame limit.
  int frames;
  std::string screenshot;
  int width, height;
  bool vsync;
  int fps;
  // Arguments the parser does not know, in their order. A known option with a bad value is used up
  // together with that value: "--frames ten --level 2" leaves only "--level" and "2", and frames
  // stays at -1.
  std::vector<std::string> rest;
  bool gles;
};

TEST(AppOptionsParse, Table) {
  log::SetConsoleEnabled(false);
  const OptionsCase cases[] = {
      {{"app"}, false, -1, "", 1280, 720, true, 0, {}, false},
      {{"app", "--headless", "--frames", "30"}, true, 30, "", 1280, 720, true, 0, {}, false},
      {{"app", "--screenshot", "/tmp/x.png", "--frames", "5"}, false, 5, "/tmp/x.png", 1280, 720, true, 0, {}, false},
      {{"app", "--width", "800", "--height", "600", "--no-vsync", "--fps", "30"}, false, -1, "", 800, 600, false, 30, {}, false},
      {{"app", "--frames", "ten", "--level", "2"}, false, -1, "", 1280, 720, true, 0, {"--level", "2"}, false},
      {{"app", "--frames"}, false, -1, "", 1280, 720, true, 0, {}, false},
      {{"app", "--width", "-5"}, false, -1, "", 1280, 720, true, 0, {}, false},
      {{"app", "--gles", "--headless"}, true, -1, "", 1280, 720, true, 0, {}, true},
  };
  for (const auto& c : cases) {
    std::vector<std::string> rest;
    // As with main, the count includes the program name in the first entry.
    const AppOptions o = ParseAppOptions(int(c.args.size()), c.args.data(), &rest);
    const std::string what = c.args.size() > 1 ? c.args[1] : "(none)";
    EXPECT_EQ(o.headless, c.headless) << what;
    EXPECT_EQ(o.frames, c.frames) << what;
    EXPECT_EQ(o.screenshot, c.screenshot) << what;
    EXPECT_EQ(o.width, c.width) << what;
    EXPECT_EQ(o.height, c.height) << what;
    EXPECT_EQ(o.vsync, c.vsync) << what;
    EXPECT_EQ(o.fpsCap, c.fps) << what;
    EXPECT_EQ(rest, c.rest) << what;
    EXPECT_EQ(o.gles, c.gles) << what;
  }
  log::SetConsoleEnabled(true);
}

class HeadlessLoop : public render_test::RenderFixture {
 protected:
  AppOptions Headless(int frames) {
    AppOptions o;
    o.headless = true;
    o.frames = frames;
    o.headlessDelta = 0.02f;
    return o;
  }
  void TearDown() override {
    // A token whose hook is already gone does no harm here, as RemoveHook just returns false.
    for (HookToken t : tokens) RemoveHook(t);
    RenderFixture::TearDown();
  }
  std::vector<HookToken> tokens;
};

TEST_F(HeadlessLoop, RunsTheFramesWithHooksInOrder) {
  std::vector<std::string> calls;
  int startups = 0, shutdowns = 0;
  tokens.push_back(AddStartupHook([&] { ++startups; }));
  tokens.push_back(AddPreTickHook([&] { calls.push_back("pre"); }));
  // 200 is registered before 100 on purpose: the expected "canvas" before "gui" shows that the
  // pass number decides, not the order of registration.
  tokens.push_back(AddRenderPass(200, [&] { calls.push_back("gui"); }));
  tokens.push_back(AddRenderPass(100, [&] { calls.push_back("canvas"); }));
  tokens.push_back(AddShutdownHook([&] { ++shutdowns; }));
  // This hook should stay silent. The expected list has no "event" entry, so any event delivered
  // in a headless run fails the comparison.
  tokens.push_back(AddEventHook([&](const SDL_Event&) { calls.push_back("event"); }));
  MakeCamera();
  CreatePrimitive(PrimitiveType::Cube);

  EXPECT_EQ(RunLoop(world_, Headless(3)), 0);
  EXPECT_EQ(startups, 1);
  EXPECT_EQ(shutdowns, 1);
  const std::vector<std::string> expected = {"pre", "canvas", "gui", "pre", "canvas", "gui", "pre", "canvas", "gui"};
  EXPECT_EQ(calls, expected);
  EXPECT_EQ(world_.time().frameCount, 3);
  // Three frames of 0.02 s make 0.06 s, whatever the real time taken.
  EXPECT_NEAR(world_.time().time, 0.06f, 1e-5f) << "a fixed delta per frame";
  EXPECT_EQ(FrameIndex(), 3u);
  EXPECT_TRUE(IsHeadless());
  EXPECT_FALSE(HasGLContext());
  EXPECT_EQ(NativeWindow(), nullptr);
  EXPECT_EQ(RenderStats::Last().drawCalls, 1) << "the null renderer still counts";
  EXPECT_EQ(Screen::width(), 1280);
  EXPECT_EQ(Screen::height(), 720);
}

TEST_F(HeadlessLoop, HooksCanQuitRemoveThemselvesAndThrowSafely) {
  log::SetConsoleEnabled(false);
  int ticks = 0, once = 0;
  HookToken self = 0;
  // The lambda holds self by reference, so when it runs it sees the token assigned here after
  // registration.
  self = AddPreTickHook([&] {
    ++once;
    RemoveHook(self);  // removing itself mid-dispatch
  });
  tokens.push_back(self);
  // Registered between the other two, so the counting hook after it is reached only if the
  // exception is caught for each hook separately.
  tokens.push_back(AddPreTickHook([] { throw std::runtime_error("boom"); }));
  tokens.push_back(AddPreTickHook([&] {
    if (++ticks == 4) RequestQuit();
  }));
  // With no frame limit, RequestQuit from the counting hook is what ends this run, in its fourth
  // frame. The first hook removed itself in frame one, so once stays at 1.
  EXPECT_EQ(RunLoop(world_, Headless(-1)), 0) << "a hook's exception does not end the loop";
  EXPECT_EQ(ticks, 4);
  EXPECT_EQ(once, 1);
  EXPECT_FALSE(RemoveHook(self)) << "already gone";
  EXPECT_FALSE(IsRunning());
}

TEST_F(HeadlessLoop, BadHeadlessDeltaFallsBackToSixtyHertz) {
  AppOptions o = Headless(2);
  o.headlessDelta = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(RunLoop(world_, o), 0);
  // Two frames at the fallback step of 1/60 s come to about 0.0333 s.
  EXPECT_NEAR(world_.time().time, 2 / 60.f, 1e-5f);
}

// The first bytes of a PNG file: signature, then the IHDR chunk with width and height.
bool PngSize(const std::string& path, uint32_t& w, uint32_t& h) {
  std::ifstream f(path, std::ios::binary);
  // 8 bytes of signature, 4 of chunk length, 4 of chunk type, then 4 each for width and height
  // make 24. The width therefore starts at byte 16 and the height at byte 20.
  unsigned char b[24] = {};
  // A missing or shorter file fails here and leaves w and h untouched.
  if (!f.read(reinterpret_cast<char*>(b), sizeof b)) return false;
  static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (std::memcmp(b, sig, 8) != 0) return false;
  // PNG stores integers with the high byte first, so a width of 96 is the bytes 0, 0, 0, 96. The
  // casts come before the shifts because an unsigned char promotes to int, and a high byte of 128
  // or more shifted by 24 would not fit in one.
  auto be = [&](int at) { return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3]; };
  w = be(16);
  h = be(20);
  return true;
}

TEST_F(HeadlessLoop, AScreenshotIsDrawnOffscreenAtTheAskedSize) {
  MakeCamera();
  CreatePrimitive(PrimitiveType::Cube);
  for (const bool gles : {false, true}) {
    const GLApi api = gles ? GLApi::ES : GLApi::Desktop;
    {
      std::string why;
      // The probe context is gone again before RunLoop makes its own.
      if (!OffscreenGL::Create(8, 8, &why, api)) GTEST_SKIP() << "no offscreen " << GLApiName(api) << " here: " << why;
    }
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("outpost-headless-shot-" + std::to_string(::getpid()) + ".png"))
                                 .string();
    // With any old file deleted, a picture found after the run must come from this run.
    std::filesystem::remove(path);
    AppOptions o = Headless(3);
    o.screenshot = path;
    o.width = 96;
    o.height = 64;
    o.gles = gles;
    bool contextDuringPasses = false;
    // Empty means that the pass never ran. A plain GLApi could not show this, because CurrentGLApi
    // also answers Desktop when there is no context.
    std::optional<GLApi> apiDuringPasses;
    const HookToken pass = AddRenderPass(100, [&] {
      contextDuringPasses = HasGLContext();
      apiDuringPasses = CurrentGLApi();
    });
    EXPECT_EQ(RunLoop(world_, o), 0) << GLApiName(api);
    // Removed here and not through tokens, because the lambda refers to variables that end with
    // this turn of the loop. It is also ahead of the ASSERT below, which may return early.
    RemoveHook(pass);
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(PngSize(path, w, h)) << "a PNG at " << path << ", " << GLApiName(api);
    EXPECT_EQ(w, 96u);
    EXPECT_EQ(h, 64u);
    EXPECT_EQ(FrameIndex(), 3u) << "taken at the asked-for frame";
    EXPECT_TRUE(contextDuringPasses) << "the canvas pass draws into the picture";
    EXPECT_EQ(apiDuringPasses, std::optional<GLApi>(api)) << "drawn on the asked kind of context, " << GLApiName(api);
    EXPECT_FALSE(HasGLContext()) << "gone with the run";
    EXPECT_EQ(CurrentGLApi(), GLApi::Desktop) << "no context, no kind";
    std::filesystem::remove(path);
  }
}

// Without a display SDL quietly picks a driver that shows nothing; a windowed run must
// end at once with an error rather than play on unseen until killed.
TEST_F(HeadlessLoop, AWindowedRunWithNoDisplayEndsWithAnError) {
  struct Saved {
    const char* name;
    std::optional<std::string> value;
  };
  std::vector<Saved> saved;
  for (const char* n : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    const char* v = std::getenv(n);
    // The value is copied before the variable is unset, since the pointer from getenv may not
    // outlive that. An empty optional means the variable was not set and stays that way
    // afterwards.
    saved.push_back({n, v ? std::optional<std::string>(v) : std::nullopt});
    ::unsetenv(n);
  }
  log::SetConsoleEnabled(false);
  std::string errors;
  // The listener writes into a local string, so it has to be removed before the test returns.
  const uint64_t listener = log::AddListener([&](LogLevel l, std::string_view m) {
    if (l == LogLevel::Error) errors += std::string(m) + "\n";
  });
  AppOptions o;
  // A limit, so that a loop which did start would still end.
  o.frames = 3;
  const int rc = RunLoop(world_, o);
  log::RemoveListener(listener);
  for (const auto& s : saved)
    if (s.value) ::setenv(s.name, s.value->c_str(), 1);
  EXPECT_EQ(rc, 1);
  EXPECT_EQ(FrameIndex(), 0u) << "not one frame played unseen";
  EXPECT_FALSE(errors.empty());
  EXPECT_FALSE(IsRunning());
  EXPECT_EQ(NativeWindow(), nullptr);
}

TEST(DisplayState, ScreenAndQualityRefuseBadValues) {
  log::SetConsoleEnabled(false);
  Screen::ResetForTests();
  // Sizes below 1 become 1, and a NaN dpi still leaves a positive one.
  Screen::SetSurface(0, -3, std::numeric_limits<float>::quiet_NaN(), ScreenRect());
  EXPECT_EQ(Screen::width(), 1);
  EXPECT_EQ(Screen::height(), 1);
  EXPECT_GT(Screen::dpi(), 0.f);
  EXPECT_EQ(Screen::safeArea(), ScreenRect(0, 0, 1, 1)) << "no safe area given: the whole screen";
  // The serial moves only for accepted requests: a width of 0 leaves it alone, the valid size adds
  // one.
  const uint64_t serial = Screen::requests().serial;
  Screen::SetResolution(0, 600, false);
  EXPECT_EQ(Screen::requests().serial, serial);
  Screen::SetResolution(1024, 600, true);
  EXPECT_EQ(Screen::requests().serial, serial + 1);
  Screen::SetVSyncCount(4);
  EXPECT_EQ(Screen::vSyncCount(), 1);
  Screen::SetTargetFrameRate(-20);
  EXPECT_EQ(Screen::targetFrameRate(), 0);
  Screen::ResetForTests();

  int changes = 0;
  const auto token = QualitySettings::changed().Add([&] { ++changes; });
  QualitySettings::SetQualityLevel(0);
  EXPECT_EQ(QualitySettings::shadows(), ShadowQuality::Off);
  QualitySettings::SetQualityLevel(99);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
  QualitySettings::SetShadowDistance(std::numeric_limits<float>::quiet_NaN());
  QualitySettings::SetShadowDistance(-1);
  // Both bad distances are refused, so the value set by level 0 remains.
  EXPECT_FLOAT_EQ(QualitySettings::shadowDistance(), 20.f);
  // Sample counts round down to 0, 2, 4 or 8: 3 gives 2, 7 gives 4, 16 stops at 8, and 1 or a
  // negative count gives 0.
  const std::pair<int, int> aa[] = {{0, 0}, {1, 0}, {3, 2}, {4, 4}, {7, 4}, {16, 8}, {-2, 0}};
  for (auto [in, out] : aa) {
    QualitySettings::SetAntiAliasing(in);
    EXPECT_EQ(QualitySettings::antiAliasing(), out) << in;
  }
  QualitySettings::SetShadowResolution(ShadowResolution::VeryHigh);
  EXPECT_EQ(QualitySettings::ShadowMapSize(), 4096);
  EXPECT_EQ(QualitySettings::names().size(), 4u);
  // One signal for level 0, seven for the anti-aliasing calls and one for the shadow resolution.
  // Calls that leave the value as it was, such as 7 after 4, still signal; the refused level and
  // distances do not.
  EXPECT_EQ(changes, 1 + 7 + 1);
  // The handler refers to the local counter, so it must go before the test ends.
  QualitySettings::changed().Remove(token);
  QualitySettings::SetQualityLevel(2);
  log::SetConsoleEnabled(true);
}

}  // namespace
