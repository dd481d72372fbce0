// The settings buffer and its section files: typed round trips, what a damaged file
// does, and that a kill during a save never leaves a torn file.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <limits>
#include <random>
#include <thread>
#include <vector>

#include "engine/base/content.h"
#include "settings/system/settings_config.h"
#include "tests/settings/system/settings_fixture.h"
#include "tests/support/log_capture.h"

namespace settings_test {
namespace {

namespace fs = std::filesystem;
using VarnelFPSRuntime::JSONSettingsConfig;
using VarnelFPSRuntime::SettingsMap;
using VarnelFPSRuntime::SettingsSystem;
using VarnelFPSRuntime::SettingValue;
namespace SV = VarnelFPSRuntime::SettingValues;

TEST_F(SettingsTest, EachTypeReadsBackAsItself) {
  SettingsSystem::Initialize();
  // The lowest int is spelled -2147483647 - 1 because the literal 2147483648 does not fit an int.
  // The two extreme floats sit just inside the normal range, whose ends are about 3.4e38 and
  // 1.18e-38.
  const std::vector<std::pair<std::string, SettingValue>> values = {
      {"flag", true},
      {"off", false},
      {"count", 7},
      {"negative", -2147483647 - 1},
      {"one", 1.0f},  // a float, not the integer 1
      {"tenth", 0.1f},
      {"huge", 3.0e38f},
      {"tiny", -1.5e-38f},
      {"text", std::string("Say \"hi\"\\ \xC3\xA9\xE2\x82\xAC")},
      {"empty", std::string()},
  };
  for (const auto& [k, v] : values) SettingsSystem::AddValue("General", k, v);
  SettingsSystem::Save("General");
  const std::string line = Read(SectionFile("general"));
  // The single newline is the one that ends the line, so no value may bring a raw line break into
  // the file.
  EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << "one line: " << line;
  // Widened to a double first, 0.1f would print as 0.10000000149011612.
  EXPECT_NE(line.find("{\"f\":0.1}"), std::string::npos) << "a float's shortest form: " << line;
  Restart();
  for (const auto& [k, v] : values) {
    const auto got = SettingsSystem::TryGetValue("General", k);
    ASSERT_TRUE(got) << k;
    // Checked apart from the value so that a failure names the type that came back.
    EXPECT_EQ(got->index(), v.index()) << k << " came back as " << SV::TypeName(*got);
    EXPECT_EQ(*got, v) << k;
  }
}

// The other two files are written after Initialize, so the buffer knows nothing of their contents.
// A Save that wrote more than its own section would replace them and show up here.
TEST_F(SettingsTest, SavingOneSectionLeavesTheOthersUntouched) {
  SettingsSystem::Initialize();
  fs::create_directories(ConfigDir());
  Write(SectionFile("general"), "{\"a\":{\"i\":1}}\n");
  Write(SectionFile("audio"), "not even json, and it is not ours to rewrite");
  SettingsSystem::AddValue("Video", "shadows", std::string("High"));
  SettingsSystem::Save("Video");
  EXPECT_EQ(Read(SectionFile("video")), "{\"shadows\":{\"s\":\"High\"}}\n");
  EXPECT_EQ(Read(SectionFile("general")), "{\"a\":{\"i\":1}}\n");
  EXPECT_EQ(Read(SectionFile("audio")), "not even json, and it is not ours to rewrite");
  EXPECT_FALSE(fs::exists(SectionFile("input"))) << "a section nobody set is not written";
}

// Every kind of damage: the section gets its defaults, one line says so, and the bad
// file is kept (moved aside, or left where it harms nothing); the next save writes a
// good file in its place.
TEST_F(SettingsTest, DamagedFilesGiveDefaultsOneLineAndAreKept) {
  // `make` puts the damage at the section's path; `movedAside` says whether a ".corrupt" copy is
  // expected. The two cases with false are those with nothing before the first line break.
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> make;
    bool movedAside;
  };
  // 10 << 20 is 10,485,760 characters, all in one string value, so the JSON itself is well formed
  // and only its size is wrong.
  const std::string tenMegabytes(10 << 20, 'x');
  std::string binary;
  // 131 is odd, so each run of 256 steps gives each byte value once, zero and newline included.
  // The sequence starts 7, 138, 13 and is the same on each run.
  for (int i = 0; i < 4096; ++i) binary += char((i * 131 + 7) & 0xff);
  const std::vector<Case> cases = {
      {"empty", [](const std::string& p) { Write(p, ""); }, false},
      {"blank first line", [](const std::string& p) { Write(p, "\n{\"a\":{\"i\":1}}\n"); }, false},
      {"truncated", [](const std::string& p) { Write(p, "{\"fov\":{\"f\":85},\"sens\":{\"f"); }, true},
      {"not json", [](const std::string& p) { Write(p, "fov=85"); }, true},
      {"array", [](const std::string& p) { Write(p, "[1,2,3]"); }, true},
      {"untyped value", [](const std::string& p) { Write(p, "{\"fov\":85}"); }, true},
      {"wrong type", [](const std::string& p) { Write(p, "{\"fov\":{\"i\":\"85\"}}"); }, true},
      {"unknown tag", [](const std::string& p) { Write(p, "{\"fov\":{\"d\":85}}"); }, true},
      {"NaN", [](const std::string& p) { Write(p, "{\"fov\":{\"f\":NaN}}"); }, true},
      {"float overflow", [](const std::string& p) { Write(p, "{\"fov\":{\"f\":1e39}}"); }, true},
      {"integer overflow", [](const std::string& p) { Write(p, "{\"n\":{\"i\":99999999999}}"); }, true},
      {"10 MB line", [&](const std::string& p) { Write(p, "{\"s\":{\"s\":\"" + tenMegabytes + "\"}}"); }, true},
      {"binary", [&](const std::string& p) { Write(p, binary); }, true},
      {"directory", [](const std::string& p) { fs::create_directories(p + "/inside"); }, true},
      {"fifo", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The buffer is emptied as well as the folder, or the 90 saved by the previous case could
    // still answer the "defaults" check below.
    SettingsSystem::ResetForTests();
    fs::remove_all(ConfigDir());
    fs::create_directories(ConfigDir());
    const std::string path = SectionFile("video");
    c.make(path);
    // Listening starts at Info rather than Warning, so a second message at the lower level would
    // also break the count of one.
    testing_support::LogCapture log(engine::LogLevel::Info);
    SettingsSystem::Initialize();  // would hang here on a pipe opened for reading
    EXPECT_EQ(log.Count("settings:"), 1) << "one line, got:\n" << ::testing::PrintToString(log.lines());
    EXPECT_FALSE(SettingsSystem::TryGetValue("Video", "fov")) << "defaults";
    int aside = 0;
    // rfind with position 0 is a "starts with" test: whatever follows ".corrupt" in the name is
    // accepted.
    for (const auto& e : fs::directory_iterator(ConfigDir()))
      if (e.path().filename().string().rfind("video.txt.corrupt", 0) == 0) ++aside;
    EXPECT_EQ(aside, c.movedAside ? 1 : 0);
    if (!c.movedAside) EXPECT_TRUE(fs::exists(path)) << "left in place";
    // Also proves that the path is usable again. In the directory and fifo cases a save could not
    // simply write over what was there.
    SettingsSystem::AddValue("Video", "fov", 90.f);
    SettingsSystem::Save("Video");
    Restart();
    EXPECT_EQ(SettingsSystem::TryGetValue("Video", "fov"), SettingValue(90.f)) << "a good file written after";
  }
}

// A menu that is not open when its section is saved (its processors took their values
// out of the buffer when they loaded) must not wipe those values from the file.
TEST_F(SettingsTest, SaveKeepsStoredKeysOfComponentsThatAreGone) {
  // Written before Initialize, so both keys are loaded into the buffer first and then taken out of
  // it, as a menu would do.
  fs::create_directories(ConfigDir());
  Write(SectionFile("video"), "{\"fov\":{\"f\":90},\"shadows\":{\"s\":\"Low\"}}\n");
  SettingsSystem::Initialize();
  SettingsSystem::RemoveValue("Video", "fov");  // what an autoRemove component does
  SettingsSystem::RemoveValue("Video", "shadows");
  SettingsSystem::AddValue("Video", "vsync", std::string("Enabled"));
  // The buffer now holds only vsync, yet the file must end up with three keys: Save has to keep
  // the stored ones that the buffer no longer has.
  SettingsSystem::Save("Video");
  Restart();
  EXPECT_EQ(SettingsSystem::TryGetValue("Video", "fov"), SettingValue(90.f));
  EXPECT_EQ(SettingsSystem::TryGetValue("Video", "shadows"), SettingValue(std::string("Low")));
  EXPECT_EQ(SettingsSystem::TryGetValue("Video", "vsync"), SettingValue(std::string("Enabled")));
}

TEST_F(SettingsTest, NonFiniteFloatsAreRefusedAndUnknownSectionsWriteNothing) {
  SettingsSystem::Initialize();
  testing_support::LogCapture log(engine::LogLevel::Warning);
  SettingsSystem::AddValue("General", "fov", 80.f);
  // A refused value leaves the earlier one in place, so fov stays 80. Two bad values are given,
  // but just one line with this wording is expected.
  SettingsSystem::AddValue("General", "fov", std::numeric_limits<float>::quiet_NaN());
  SettingsSystem::AddValue("General", "fov", std::numeric_limits<float>::infinity());
  EXPECT_EQ(SettingsSystem::TryGetValue("General", "fov"), SettingValue(80.f));
  EXPECT_EQ(log.Count("not a number"), 1);
  int before = 0, saved = 0;
  // Both lambdas refer to locals of this test, so they may run only while its body does. TearDown
  // resets the system afterwards.
  SettingsSystem::OnBeforeSaveCallback().Add([&](const std::string&) { ++before; });
  SettingsSystem::OnSaveCallback().Add([&](const std::string&) { ++saved; });
  SettingsSystem::AddValue("Nowhere", "x", 1);
  SettingsSystem::Save("Nowhere");  // no file, but the events still run
  EXPECT_EQ(before, 1);
  EXPECT_EQ(saved, 1);
  // "Nowhere" had a value in the buffer and so ran its events; this name never had one, and the
  // count staying at 1 shows that Save stops before the first event.
  SettingsSystem::Save("Never set");  // nothing at all
  EXPECT_EQ(before, 1);
  // directory_iterator throws on a missing folder, so this line also needs Config to exist.
  // General was set but never saved, so even its file must be absent.
  for (const auto& e : fs::directory_iterator(ConfigDir())) ADD_FAILURE() << "wrote " << e.path();
}

TEST_F(SettingsTest, TheInstalledFolderIsNeverWritten) {
  testing_support::TempFolder installed("installed");
  auto config = std::make_unique<JSONSettingsConfig>();
  config->sections.push_back({VarnelFPSRuntime::Section::Directory::Installed, "Shipped", "shipped", "Config", "txt"});
  // The content root is global state and is put back at the end. The check before that is an
  // EXPECT, not an ASSERT, so a failure still reaches the line that restores it.
  const std::string before = engine::ContentRoot();
  engine::SetContentRoot(installed.path());
  SettingsSystem::Initialize(std::move(config));
  SettingsSystem::AddValue("Shipped", "x", 1);
  SettingsSystem::Save("Shipped");
  EXPECT_FALSE(fs::exists(installed.path() + "/Config")) << "not even its folder";
  engine::SetContentRoot(before);
}

// A process killed at any point of a save leaves the old file or the new one, never a
// torn mix: the save goes through a temporary file, a sync and a rename.
TEST_F(SettingsTest, AKillDuringASaveNeverTearsTheFile) {
  // A first complete save, so that a child killed before finishing its own first one still leaves
  // a file that loads.
  SettingsSystem::Initialize();
  SettingsSystem::AddValue("Video", "n", 0);
  SettingsSystem::Save("Video");
  const std::string path = SectionFile("video");
  // A fixed seed gives the same list of delays on each run, though where in a save the kill lands
  // still varies.
  std::mt19937 rng(7);
  for (int round = 0; round < 50; ++round) {
    // The child works on its own copy of the buffer; the parent shares only the folder with it.
    // The child's loop has no exit, so it never reaches TearDown or the rest of the test.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Saves bigger and bigger lines as fast as it can, until killed.
      for (int i = 1;; ++i) {
        SettingsSystem::AddValue("Video", "n", i);
        // The padding runs from 1 to 4999 characters, drops to 0 at i = 5000 and starts over, so
        // lines of differing length replace each other and a mix of two would not parse.
        SettingsSystem::AddValue("Video", "pad", std::string(size_t(i % 5000), 'p'));
        SettingsSystem::Save("Video");
      }
    }
    // Between 500 and 20,499 microseconds, to spread the kills over different points of a save.
    std::this_thread::sleep_for(std::chrono::microseconds(500 + rng() % 20000));
    kill(child, SIGKILL);
    int status = 0;
    // Waits until the child is really gone, so nothing is still writing when the file is read, and
    // leaves no zombie process behind.
    waitpid(child, &status, 0);
    SettingsMap map;
    JSONSettingsConfig json;
    // Reads the file directly, since the parent's own buffer still says n = 0 whatever the child
    // has written.
    const auto r = json.Load(path, map);
    ASSERT_EQ(r.status, VarnelFPSRuntime::SettingsLoadStatus::Loaded) << "round " << round << ": " << r.why;
    ASSERT_TRUE(std::holds_alternative<int>(map["n"])) << "round " << round;
  }
}

TEST(SettingValues, ParsingAndFormattingAreExactAndLocaleFree) {
  // "030" must be decimal 30, not octal 24. The last two entries sit on either side of the largest
  // int: 2147483647 is accepted, one more gives no value.
  struct IntCase {
    const char* text;
    std::optional<int> value;
  } ints[] = {{"60", 60},       {"030", 30},   {"+5", 5},       {"-12", -12},  {"0", 0},
              {"99999999999", std::nullopt}, {"", std::nullopt}, {"-", std::nullopt}, {"+", std::nullopt},
              {" 5", std::nullopt}, {"5 ", std::nullopt}, {"1e3", std::nullopt}, {"12abc", std::nullopt},
              {"2147483647", 2147483647}, {"2147483648", std::nullopt}};
  for (const auto& c : ints) EXPECT_EQ(SV::ParseInt(c.text), c.value) << "'" << c.text << "'";
  // Stricter than strtof, which would take "1e3", "nan" and "inf". "1,5" is refused whole rather
  // than read as 1. The accepted numbers are exact in binary, so comparing with == is sound.
  struct FloatCase {
    const char* text;
    std::optional<float> value;
  } floats[] = {{"0.5", 0.5f},   {".5", 0.5f},          {"5.", 5.f},           {"-2.25", -2.25f},
                {"+1", 1.f},     {"1e3", std::nullopt}, {"nan", std::nullopt}, {"inf", std::nullopt},
                {"1,5", std::nullopt}, {".", std::nullopt}, {"1.2.3", std::nullopt}, {"", std::nullopt}};
  for (const auto& c : floats) EXPECT_EQ(SV::ParseFloat(c.text), c.value) << "'" << c.text << "'";
  EXPECT_EQ(SV::FormatFloat(0.1f), "0.1");
  EXPECT_EQ(SV::FormatFloat(1.f), "1");
  EXPECT_EQ(SV::AsText(SettingValue(60)), "60");
  EXPECT_EQ(SV::AsText(SettingValue(true)), "True");
  // Half to even when a float is read as a whole number.
  EXPECT_EQ(SV::AsInt(SettingValue(2.5f)), 2);
  // The pair is needed to pin the rule down: rounding halves up would turn 2.5 into 3, and cutting
  // off the fraction would turn 3.5 into 3.
  EXPECT_EQ(SV::AsInt(SettingValue(3.5f)), 4);
  EXPECT_EQ(SV::AsInt(SettingValue(std::numeric_limits<float>::infinity())), std::nullopt);
  EXPECT_EQ(SV::AsFloat(SettingValue(std::string("1"))), std::nullopt) << "texts do not turn into numbers";
}

}  // namespace
}  // namespace settings_test
