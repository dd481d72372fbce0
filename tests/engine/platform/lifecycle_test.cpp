// A trip to the background and back, played through SDL's event queue into a running
// windowed loop (on SDL's offscreen driver, so no display is needed).
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_system.h"
#include "engine/platform/offscreen.h"
#include "engine/platform/platform.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/gpu_context.h"
#include "engine/render/render_device.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "tests/support/render/image_diff.h"
#include "tests/support/render/render_test_support.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Runs the real windowed loop and watches it from inside through hooks. Hooks added before RunLoop
// act at chosen frame numbers: they push lifecycle events or ask for a new context, and collect
// snapshots or pixels that the test checks once the loop has returned. The fixture sets the video
// driver and gives PlayerPrefs a folder of its own. It removes the hooks in TearDown, because
// their lambdas hold references to locals of a test that has ended.
class PauseRecorder : public Component {
 public:
  void OnApplicationPause(bool paused) override { heard.push_back(paused); }
  std::vector<bool> heard;
};

struct Snapshot {
  bool background = false, worldPaused = false, audioPaused = false;
  uintmax_t walBytes = 0;
};

class LifecycleLoop : public render_test::RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    std::string why;
    // The context made here is only a probe and is destroyed at once. It comes before the
    // environment and the folder are touched, so a skip leaves folder_ empty.
    if (!OffscreenGL::Create(8, 8, &why)) GTEST_SKIP() << "no offscreen GL here: " << why;
    // The value is copied because the setenv call below may invalidate the pointer from getenv.
    if (const char* v = std::getenv("SDL_VIDEODRIVER")) savedDriver_ = v;
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // The process id keeps test processes running side by side out of each other's folder.
    folder_ = fs::temp_directory_path() / ("outpost-lifecycle-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    ASSERT_TRUE(PlayerPrefs::Open(folder_.string()));
  }
  void TearDown() override {
    for (HookToken t : tokens_) RemoveHook(t);
    // The store is closed before its folder is deleted. The error_code overload below keeps a
    // failed delete from throwing out of TearDown.
    PlayerPrefs::Close();
    if (savedDriver_) ::setenv("SDL_VIDEODRIVER", savedDriver_->c_str(), 1);
    else ::unsetenv("SDL_VIDEODRIVER");
    std::error_code ec;
    if (!folder_.empty()) fs::remove_all(folder_, ec);
    RenderFixture::TearDown();
  }
  // Returns 0 when no log file exists or the folder cannot be read. If the file is found but its
  // size cannot be read, file_size gives the largest uintmax_t, which cannot be mistaken for an
  // emptied log.
  uintmax_t WalBytes() const {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder_, ec)) {
      const std::string name = e.path().filename().string();
      if (name.size() > 4 && name.ends_with("-wal")) return fs::file_size(e.path(), ec);
    }
    return 0;
  }

  std::vector<HookToken> tokens_;
  std::optional<std::string> savedDriver_;
  fs::path folder_;
};

TEST_F(LifecycleLoop, BackgroundPausesSilencesAndFlushesAndTheForegroundResumes) {
  MakeCamera();
  GameObject* ears = world_.CreateGameObject("Ears");
  ears->AddComponent<AudioListener>();
  auto* recorder = ears->AddComponent<PauseRecorder>();
  AudioSystem& audio = AudioSystem::Of(world_);
  ASSERT_TRUE(PlayerPrefs::SetInt("volume", 7));
  const uintmax_t walBefore = WalBytes();

  // Frame by frame: what to push, and the state seen before the world ticks.
  std::vector<std::pair<uint64_t, Snapshot>> seen;
  auto look = [&] { return Snapshot{InBackground(), world_.paused(), audio.appPaused(), WalBytes()}; };
  // The looks come at least one frame after the pushes, 3 then 4 and 6 then 8, so the loop has had
  // a turn to take the events. The hook has to keep running in the background, or frame 6 would
  // never push the return.
  tokens_.push_back(AddPreTickHook([&] {
    const uint64_t f = FrameIndex();
    if (f == 3) {
      PushLifecycleEvent(LifecycleEvent::WillEnterBackground);
      PushLifecycleEvent(LifecycleEvent::DidEnterBackground);
    } else if (f == 4 || f == 8) {
      seen.push_back({f, look()});
    } else if (f == 6) {
      PushLifecycleEvent(LifecycleEvent::WillEnterForeground);
      PushLifecycleEvent(LifecycleEvent::DidEnterForeground);
    } else if (f == 2) {
      seen.push_back({f, look()});
    }
  }));
  AppOptions o;
  // Nine frames are numbered 0 to 8, so the last look, at frame 8, still happens.
  o.frames = 9;
  o.width = 64;
  o.height = 64;
  o.vsync = false;
  ASSERT_EQ(RunLoop(world_, o), 0);

  // Entries are in frame order, 2, 4 and 8, whatever the order of the branches in the hook. The
  // check is fatal because the lines below index into the list.
  ASSERT_EQ(seen.size(), 3u);
  const Snapshot& before = seen[0].second;
  const Snapshot& away = seen[1].second;
  const Snapshot& back = seen[2].second;
  EXPECT_FALSE(before.background);
  EXPECT_FALSE(before.worldPaused);
  EXPECT_FALSE(before.audioPaused);
  // Without a log that held something beforehand, the zero size found in the background would
  // prove nothing.
  EXPECT_GT(walBefore, 0u) << "the write sits in the write-ahead log";

  EXPECT_TRUE(away.background);
  EXPECT_TRUE(away.worldPaused);
  EXPECT_TRUE(away.audioPaused) << "silent in the background";
  EXPECT_EQ(away.walBytes, 0u) << "the preferences were checkpointed into their file";

  EXPECT_FALSE(back.background);
  EXPECT_FALSE(back.worldPaused);
  EXPECT_FALSE(back.audioPaused) << "sound comes back with the app";
  EXPECT_EQ(recorder->heard, (std::vector<bool>{true, false})) << "one pause per crossing, not one per event";
  EXPECT_EQ(PlayerPrefs::GetInt("volume"), 7);
  EXPECT_FALSE(InBackground()) << "a finished run is not in the background";
}

// A context the loop had to replace (a driver reset, a phone that dropped it): the
// frame drawn with the new one, canvas included, is the frame drawn before.
TEST_F(LifecycleLoop, AReplacedContextDrawsTheSameFrame) {
  Camera* cam = MakeCamera({0, 1, -5}, {0, 0.5f, 0});
  cam->SetBackgroundColor(Color(0, 0.1f, 0.3f));
  auto mat = Material::Create(Color(1, 0.4f, 0));
  mat->SetUnlit(true);
  CreatePrimitive(PrimitiveType::Cube, mat)->transform()->SetPosition(Vec3(0, 0.5f, 0));
  ui::SetScreenOverride(ui::MakeScreen(64, 64));
  GameObject* canvasGo = world_.CreateGameObject("Canvas");
  canvasGo->AddComponent<ui::Canvas>();
  GameObject* bar = world_.CreateGameObject("bar", canvasGo->transform());
  auto* img = bar->AddComponent<ui::Image>();
  img->color = Color(0.2f, 1, 0.2f);
  ui::RectTransform* rt = img->rectTransform();
  rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
  rt->anchoredPosition = {4, 4};
  rt->sizeDelta = {40, 8};

  std::vector<std::vector<uint8_t>> frames;
  const int generation = GpuContextGeneration();
  tokens_.push_back(AddPreTickHook([&] {
    // The request falls between the two captures, at frames 2 and 5.
    if (FrameIndex() == 3) RequestGLContextRebuild();
  }));
  // Passes run from the lowest number to the highest, so the canvas drawn at 100 is in the picture
  // read at 300.
  tokens_.push_back(AddRenderPass(100, [&] { ui::DrawCanvases(64, 64); }));
  tokens_.push_back(AddRenderPass(300, [&] {
    if (FrameIndex() != 2 && FrameIndex() != 5) return;
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    if (ActiveRenderDevice() && ActiveRenderDevice()->ReadScreen(px, w, h)) frames.push_back(std::move(px));
  }));
  AppOptions o;
  o.frames = 6;
  o.width = 64;
  o.height = 64;
  o.vsync = false;
  const int rc = RunLoop(world_, o);
  // Clean-up comes before the first ASSERT, because a failed one returns from the test and this
  // fixture's TearDown does neither step.
  ui::ShutdownCanvasRenderer();
  ui::SetScreenOverride(std::nullopt);
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(GpuContextGeneration(), generation + 1) << "the context was replaced once";
  ASSERT_EQ(frames.size(), 2u);
  const render_test::ImageDiff d = render_test::CompareImages(frames[0], frames[1]);
  // At one canvas unit per pixel the bar is 40 x 8 = 320 of 4096 pixels, nearly 8%, so losing it
  // would break the percentile check.
  EXPECT_LT(d.mean, 0.5) << d;
  EXPECT_LE(d.p99, 2) << d;
}

}  // namespace
