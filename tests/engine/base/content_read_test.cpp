// Every loader of shipped files reads through ReadContentFile, so that on a phone they
// all find content/ inside the APK. The proof: the content root is moved to a folder
// that does not exist and the bytes are served by the reader's test source (as the
// APK's assets are: not on the file system); a loader that opened the file any other
// way would find nothing there.
#include <unistd.h>

#include <cstdint>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/anim/controller.h"
#include "engine/audio/audio_clip.h"
#include "engine/base/content.h"
#include "engine/base/content_file.h"
#include "engine/base/log.h"
#include "engine/input/actions.h"
#include "engine/render/model.h"
#include "engine/render/texture.h"
#include "engine/ui/font.h"

using namespace engine;

namespace {

// Reads straight from disk, past ReadContentFile, so it works only while the content root is the
// real one. A file that can't be opened gives an empty string, which the test's check on the
// served bytes catches.
std::string RealContent(const std::string& rel) {
  std::ifstream in(ContentPath(rel), std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Low byte first, as RIFF files need: 44100 is 0xAC44 and goes out as 44 AC.
void Put16(std::string& s, uint16_t v) {
  s.push_back(char(v & 0xff));
  s.push_back(char(v >> 8));
}
void Put32(std::string& s, uint32_t v) {
  Put16(s, uint16_t(v & 0xffff));
  Put16(s, uint16_t(v >> 16));
}

// A 2x2 uncompressed true-colour TGA.
std::string Tga() {
  // The header is 18 bytes, and zero suits the fields not set below. Bytes 12 and 14 are the low
  // halves of width and height, 16 is the bits per pixel; with four pixels of 4 bytes the file
  // comes to 34 bytes.
  std::string s(18, '\0');
  s[2] = 2;  // uncompressed true colour
  s[12] = 2;
  s[14] = 2;
  s[16] = 32;
  for (int i = 0; i < 4; ++i) s += std::string("\x10\x80\xf0\xff", 4);
  return s;
}

// A tenth of a second of 16-bit mono silence.
std::string Wav() {
  const uint32_t samples = 4410, bytes = samples * 2;
  std::string s = "RIFF";
  // The RIFF size counts what follows it: 4 bytes of "WAVE", 24 of format chunk, 8 of data header,
  // then the samples. Here that is 36 + 8820 = 8856.
  Put32(s, 36 + bytes);
  s += "WAVEfmt ";
  Put32(s, 16);
  // The format fields in their fixed order: PCM, one channel, sample rate, bytes per second, bytes
  // per frame, bits per sample.
  Put16(s, 1);
  Put16(s, 1);
  Put32(s, 44100);
  Put32(s, 44100 * 2);
  Put16(s, 2);
  Put16(s, 16);
  s += "data";
  Put32(s, bytes);
  s += std::string(bytes, '\0');
  return s;
}

// One loader under test. bytes runs while the real root is in place and load after it has moved,
// so load must get its data from the served copy; it returns true when the loader gives a non-null
// result.
struct LoaderCase {
  const char* what;
  std::string file;  // under the content root
  std::function<std::string()> bytes;
  std::function<bool(const std::string& rel)> load;
};

// Saves and restores the process-wide state these tests change: content root, test source, read
// observer and console logging. TearDown runs even when an ASSERT leaves the body early.
class ContentReads : public ::testing::Test {
 protected:
  void SetUp() override {
    realRoot_ = ContentRoot();
    log::SetConsoleEnabled(false);
  }
  void TearDown() override {
    // The source and observer lambdas refer to locals of the test body, which are gone by now, so
    // both are removed before anything can read content again.
    SetContentSourceForTests(nullptr);
    RemoveContentReadObserver(observer_);
    SetContentRoot(realRoot_);
    log::SetConsoleEnabled(true);
  }
  std::string realRoot_;
  // Stays 0 until a test adds its observer.
  CallbackToken observer_ = 0;
};

TEST_F(ContentReads, EveryLoaderFindsContentThatIsNotOnTheFileSystem) {
  const std::vector<LoaderCase> cases = {
      {"font", "fonts/DejaVuSans.ttf", [] { return RealContent("fonts/DejaVuSans.ttf"); },
       [](const std::string& rel) { return ui::Font::Load(ContentPath(rel)) != nullptr; }},
      {"input map", "Input/InputMap.json", [] { return RealContent("Input/InputMap.json"); },
       [](const std::string&) { return input::InputActionAsset::LoadResource("Input/InputMap") != nullptr; }},
      {"texture", "Textures/Swatch.tga", [] { return Tga(); },
       [](const std::string& rel) { return Texture2D::Load(rel) != nullptr; }},
      {"sound", "Audio/Click.wav", [] { return Wav(); },
       [](const std::string& rel) { return AudioClip::LoadContent(rel) != nullptr; }},
      {"animator controller", "Anim/Door.json",
       [] { return std::string(R"({"layers": [{"name": "Base", "states": [{"name": "Shut"}]}]})"); },
       [](const std::string& rel) { return LoadAnimatorController(rel) != nullptr; }},
      {"model", "Models/Marker.gltf",
       [] {
         // One node with no buffers or images, so the model needs no second file.
         return std::string(R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
                                "nodes": [{"name": "Marker"}]})");
       },
       [](const std::string& rel) { return Model::Load(rel) != nullptr; }},
  };
  // Read while the real root is still in place.
  std::map<std::string, std::string> apk;
  for (const auto& c : cases) {
    apk["/nowhere/apk/" + c.file] = c.bytes();
    // An empty entry would make the loader fail for want of data and blame the reader for it.
    ASSERT_FALSE(apk["/nowhere/apk/" + c.file].empty()) << c.what;
  }
  ASSERT_FALSE(std::filesystem::exists("/nowhere/apk"));
  SetContentRoot("/nowhere/apk");
  // Keys are full paths under the new root, so a loader that asks for a wrong path gets nullopt,
  // like a missing file.
  SetContentSourceForTests([&](const std::string& path) -> std::optional<std::string> {
    auto it = apk.find(path);
    if (it == apk.end()) return std::nullopt;
    return it->second;
  });
  std::vector<std::string> reads;
  observer_ = AddContentReadObserver([&](const std::string& path, bool) { reads.push_back(path); });

  for (const auto& c : cases) {
    // Cleared for each loader, so that a read made by an earlier one can't count for this one.
    reads.clear();
    EXPECT_TRUE(c.load(c.file)) << c.what << " did not load through the content reader";
    // Success alone is not enough: a loader answering from a cache would pass the check above
    // without reading. For the input map this also shows that LoadResource turned its bare name
    // into the .json path.
    EXPECT_NE(std::find(reads.begin(), reads.end(), "/nowhere/apk/" + c.file), reads.end())
        << c.what << " read no file through the content reader";
  }
}

TEST_F(ContentReads, TheReaderGivesWholeFilesOrNothing) {
  namespace fs = std::filesystem;
  // The process id keeps two runs on one machine out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("outpost-content-read-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // The explicit length 6 keeps the NUL and what follows it; the line ending must also come back
  // untouched. The whole is 70006 bytes.
  const std::string bytes = std::string("a\0b\r\nc", 6) + std::string(70000, 'x');  // binary, past one read buffer
  { std::ofstream(dir / "blob.bin", std::ios::binary) << bytes; }
  { std::ofstream(dir / "empty.txt", std::ios::binary); }
  std::vector<std::pair<std::string, bool>> reads;
  observer_ = AddContentReadObserver([&](const std::string& p, bool ok) { reads.push_back({p, ok}); });

  EXPECT_EQ(ReadContentFile((dir / "blob.bin").string()), bytes);
  // An existing empty file gives an empty string, not nullopt, so callers can tell it from a
  // missing one.
  EXPECT_EQ(ReadContentFile((dir / "empty.txt").string()), std::string());
  EXPECT_EQ(ReadContentFile((dir / "missing.txt").string()), std::nullopt);
  EXPECT_EQ(ReadContentFile(""), std::nullopt);
  EXPECT_EQ(ReadContentFile(dir.string()), std::nullopt) << "a folder is not a file";
  // Each call reports to the observer once, even for an empty path or a folder. ASSERT, because
  // the lines below index into the list.
  ASSERT_EQ(reads.size(), 5u);
  EXPECT_TRUE(reads[0].second);
  EXPECT_TRUE(reads[1].second);
  EXPECT_FALSE(reads[2].second);
  fs::remove_all(dir);
}

}  // namespace
