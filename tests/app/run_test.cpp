// The outpost program as a script runs it: what it refuses before starting, what the
// headless summary says about the level, and what a data folder that cannot be
// written does to a run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_setup.h"
#include "app/command_line.h"
#include "engine/base/content.h"
#include "engine/base/log.h"
#include "engine/platform/offscreen.h"
#include "engine/prefs/data_path.h"
#include "engine/render/texture.h"
#include "engine/scene/world.h"
#include "tests/support/log_capture.h"
#include "tests/support/render/image_diff.h"

namespace fs = std::filesystem;

namespace {

// A scratch folder per test and the two streams a run writes to.
class AppRun : public ::testing::Test {
 protected:
  fs::path dir;
  std::ostringstream out, err;
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("outpost-app-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
           std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    engine::log::SetConsoleEnabled(false);
  }
  void TearDown() override {
    engine::log::SetConsoleEnabled(true);
    engine::SetPersistentDataPath("");
    fs::remove_all(dir);
  }
  // A headless run with its progress in the scratch folder.
  int Headless(outpost::LaunchOptions o) {
    o.headless = true;
    if (o.dataDir.empty()) o.dataDir = (dir / "data").string();
    out.str("");
    err.str("");
    return outpost::Run(o, out, err);
  }
  std::vector<std::string> Lines(const std::ostringstream& s) const {
    std::vector<std::string> v;
    std::istringstream in(s.str());
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
  }
};

TEST_F(AppRun, SceneNamesAreCheckedAndAWrongOneListsTheRealOnes) {
  outpost::RegisterScenes();
  for (const char* ok : {"Menu", "Compound", "Village", "Depot", "Demo"}) EXPECT_EQ(outpost::CheckScene(ok), "") << ok;
  for (const char* bad : {"", "menu", "Compound ", "Level1"}) {
    const std::string why = outpost::CheckScene(bad);
    EXPECT_NE(why.find("no scene named '" + std::string(bad) + "'"), std::string::npos) << why;
    EXPECT_NE(why.find("Compound, Demo, Depot, Loading, Menu, Village"), std::string::npos) << why;
  }
}

TEST_F(AppRun, ContentFolderMustHoldTheFontsAndTheInputMap) {
  fs::create_directories(dir / "empty");
  fs::create_directories(dir / "fonts-only/fonts");
  std::ofstream(dir / "fonts-only/fonts/DejaVuSans.ttf") << "x";
  std::ofstream(dir / "a-file") << "x";
  struct Case {
    fs::path folder;
    const char* says;  // "" when accepted
  };
  const Case cases[] = {
      {dir / "missing", "is not a folder"},
      {dir / "a-file", "is not a folder"},
      {dir / "empty", "has no fonts/DejaVuSans.ttf"},
      {dir / "fonts-only", "has no Input/InputMap.json"},
      {fs::path(engine::ContentRoot()), ""},
  };
  for (const auto& c : cases) {
    const std::string why = outpost::CheckContentFolder(c.folder.string());
    if (!*c.says) EXPECT_EQ(why, "") << c.folder;
    else EXPECT_NE(why.find(c.says), std::string::npos) << c.folder << ": " << why;
  }
}

TEST_F(AppRun, OptionsNamingWhatIsNotThereStopTheRunWithOneLine) {
  struct Case {
    outpost::LaunchOptions options;
    const char* says;
  };
  outpost::LaunchOptions missingContent, unknownScene;
  missingContent.contentDir = (dir / "no-such-folder").string();
  unknownScene.scene = "Nowhere";
  const Case cases[] = {
      {missingContent, "outpost: --content '"},
      {unknownScene, "outpost: no scene named 'Nowhere'; the scenes are Compound, Demo, Depot, Loading, Menu, Village"},
  };
  const std::string rootBefore = engine::ContentRoot();
  for (const auto& c : cases) {
    EXPECT_EQ(Headless(c.options), outpost::kUsageError) << c.says;
    const auto lines = Lines(err);
    ASSERT_EQ(lines.size(), 1u) << err.str();
    EXPECT_EQ(lines[0].rfind(c.says, 0), 0u) << lines[0];
    EXPECT_EQ(out.str(), "") << "nothing ran";
    EXPECT_FALSE(fs::exists(dir / "data")) << "refused before any file is made";
  }
  EXPECT_EQ(engine::ContentRoot(), rootBefore) << "a refused --content is not taken";
}

// The summary's level line for a script: how far the level got, and exit 0 whether
// it was won or still going.
TEST_F(AppRun, TheHeadlessSummaryTellsHowTheLevelStands) {
  struct Case {
    const char* scene;
    bool autostart, autoplay;
    int frames;
    const char* level;
  };
  const Case cases[] = {
      {"Menu", false, false, 2, "level: mission=0 state=none kills=0/0"},
      {"Compound", false, false, 2, "level: mission=1 state=briefing kills=0/3"},
      {"Compound", true, false, 5, "level: mission=1 state=playing kills=0/3"},
      // The bot walks to the soldiers and fights them: a minute and a half of play.
      {"Compound", true, true, 60 * 90, "level: mission=1 state=won kills=3/3"},
  };
  for (const auto& c : cases) {
    fs::remove_all(dir / "data");  // every case plays the first mission
    outpost::LaunchOptions o;
    o.scene = c.scene;
    o.autostart = c.autostart;
    o.autoplay = c.autoplay;
    o.frames = c.frames;
    EXPECT_EQ(Headless(o), 0) << c.level;
    const auto lines = Lines(out);
    ASSERT_EQ(lines.size(), 3u) << out.str();
    EXPECT_EQ(lines[0].rfind("outpost headless: scene '" + std::string(c.scene) + "', " + std::to_string(c.frames) +
                                 " frames, ",
                             0),
              0u)
        << lines[0];
    EXPECT_EQ(lines[1], c.level);
    EXPECT_EQ(lines[2], "progress: saved to " + (dir / "data" / "prefs.sqlite").string());
  }
}

TEST_F(AppRun, NoFrameCountMeansTheDefaultRunNotFrameOne) {
  outpost::LaunchOptions o;
  EXPECT_EQ(Headless(o), 0);
  EXPECT_NE(out.str().find(", " + std::to_string(outpost::kHeadlessFrames) + " frames, "), std::string::npos)
      << out.str();
}

// Without a window the picture is drawn offscreen, at the asked-for size.
TEST_F(AppRun, AHeadlessScreenshotIsWrittenAtTheAskedSize) {
  {
    std::string why;
    if (!engine::OffscreenGL::Create(8, 8, &why)) GTEST_SKIP() << "no offscreen GL here: " << why;
  }
  outpost::LaunchOptions o;
  o.screenshot = (dir / "shots" / "menu.png").string();
  o.frames = 2;
  o.width = 160;
  o.height = 90;
  EXPECT_EQ(Headless(o), 0) << err.str();
  std::ifstream png(o.screenshot, std::ios::binary);
  unsigned char b[24] = {};
  ASSERT_TRUE(png.read(reinterpret_cast<char*>(b), sizeof b)) << "a PNG at " << o.screenshot;
  EXPECT_EQ(std::string(reinterpret_cast<char*>(b + 1), 3), "PNG");
  auto be = [&](int at) { return b[at] << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3]; };
  EXPECT_EQ(be(16), 160);
  EXPECT_EQ(be(20), 90);
  EXPECT_NE(out.str().find("outpost headless: scene 'Menu', 2 frames, "), std::string::npos) << out.str();
}

// The level as the phone draws it (--gles) is the level as the desktop draws it: the
// same run, at the preset with shadows and anti-aliasing, on both kinds of context.
TEST_F(AppRun, TheLevelThroughGLESLooksAsThroughDesktopGL) {
  std::vector<uint8_t> pictures[2];
  for (const bool gles : {false, true}) {
    std::string why;
    if (!engine::OffscreenGL::Create(8, 8, &why, gles ? engine::GLApi::ES : engine::GLApi::Desktop))
      GTEST_SKIP() << "no offscreen " << (gles ? "GLES 3.0" : "GL 3.3") << " here: " << why;
    outpost::LaunchOptions o;
    o.scene = "Compound";
    o.autostart = true;
    o.quality = 2;
    o.gles = gles;
    o.frames = 20;
    o.width = 320;
    o.height = 180;
    o.screenshot = (dir / (gles ? "es.png" : "gl.png")).string();
    o.dataDir = (dir / (gles ? "data-es" : "data-gl")).string();
    ASSERT_EQ(Headless(o), 0) << err.str();
    const auto png = engine::Texture2D::Load(o.screenshot);
    ASSERT_TRUE(png) << o.screenshot;
    ASSERT_EQ(png->width(), 320);
    pictures[gles] = png->pixels();
  }
  const render_test::ImageDiff d = render_test::CompareImages(pictures[0], pictures[1]);
  EXPECT_LE(d.mean, 1.0) << d;
  EXPECT_LE(d.p99, 8) << d;
}

// A data folder that is a file: the game still plays, but says everywhere that its
// progress is not kept.
TEST_F(AppRun, AnUnwritableDataFolderPlaysOnAndSaysProgressIsNotSaved) {
  const fs::path file = dir / "not-a-folder";
  std::ofstream(file) << "x";
  outpost::LaunchOptions o;
  o.dataDir = file.string();
  o.frames = 2;
  EXPECT_EQ(Headless(o), 0);
  EXPECT_NE(err.str().find("outpost: warning: progress will not be saved: the data folder '" + file.string() + "'"),
            std::string::npos)
      << err.str();
  const auto lines = Lines(out);
  ASSERT_EQ(lines.size(), 3u) << out.str();
  EXPECT_EQ(lines[2].rfind("progress: NOT SAVED", 0), 0u) << lines[2];
  EXPECT_TRUE(fs::is_regular_file(file)) << "left as it was";
}

// Content damaged on disk (a font cut short by a failed update, an input map
// overwritten with garbage): the game still starts, plays the level to the end and
// logs one line for each file. ctest runs each case in a process of its own, so the
// font is read here for the first time.
TEST_F(AppRun, DamagedFontAndInputMapStillPlayTheLevel) {
  const std::string shippedRoot = engine::ContentRoot();
  const fs::path content = dir / "content";
  fs::copy(shippedRoot, content, fs::copy_options::recursive);
  const fs::path font = content / "fonts/DejaVuSans.ttf";
  fs::resize_file(font, fs::file_size(font) / 3);
  std::ofstream(content / "Input/InputMap.json", std::ios::binary | std::ios::trunc) << "\x7f\x01{\"maps\": [";
  testing_support::WarningCapture log;
  outpost::LaunchOptions o;
  o.contentDir = content.string();
  o.scene = "Compound";
  o.autostart = o.autoplay = true;
  o.frames = 60 * 90;  // the bot's fight, as in the plain autoplay run
  EXPECT_EQ(Headless(o), 0) << err.str();
  const auto lines = Lines(out);
  ASSERT_EQ(lines.size(), 3u) << out.str();
  EXPECT_EQ(lines[1], "level: mission=1 state=won kills=3/3");
  EXPECT_EQ(log.Count("the built-in default bindings are used"), 1);
  EXPECT_LE(log.Count("text uses the built-in font"), 1);
  engine::SetContentRoot(shippedRoot);  // the copy is removed with the scratch folder
}

}  // namespace
