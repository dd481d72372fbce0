/*
 * Checks how clips are built from WAV bytes, raw samples and files on disk. The helpers build WAV
 * files from the bottom up: Fmt describes an encoding, FmtChunk and Samples turn it into chunk
 * bodies, and Riff wraps them in the container, so a test can omit, reorder or damage a chunk.
 * Good input must give its samples back without a log line, while refused input must give null and
 * is counted through LogCount. The disk tests point the global content root at a temporary folder
 * and restore it afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/base/content.h"
#include "tests/engine/audio/audio_test_support.h"
#include "tests/support/temp_folder.h"

using namespace engine;
using audio_test::LogCount;

namespace {

// ---- a WAV writer of our own, independent of the one under test ----

void Put16(std::vector<uint8_t>& b, uint32_t v) {
  // Low byte first, as WAV stores numbers, whatever the host's byte order: 0x1234 goes out as 34
  // 12. Bits above the sixteenth are dropped.
  b.push_back(static_cast<uint8_t>(v & 0xFF));
  b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
// Reads exactly four characters, so shorter names need their padding, as in "fmt " with its
// trailing space.
void PutTag(std::vector<uint8_t>& b, const char* tag) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(tag[i]));
}

// The tests fill this by position, as in Fmt{1, 2, 44100, 16}, so the field order matters.
struct Fmt {
  uint16_t format = 1;  // 1 PCM, 3 float
  uint16_t channels = 1;
  uint32_t rate = 8000;
  uint16_t bits = 16;
  bool extensible = false;
};

// Takes interleaved samples from -1 to 1. An integer width other than 8, 16 or 24 yields no bytes
// at all, which is why the 12-bit case below supplies its data by hand.
std::vector<uint8_t> Samples(const Fmt& f, const std::vector<double>& v) {
  std::vector<uint8_t> d;
  for (double x : v) {
    if (f.format == 3 && f.bits == 32) {
      float s = static_cast<float>(x);
      uint32_t u;
      // Copies the bit pattern, where a cast would convert the value to an integer.
      std::memcpy(&u, &s, 4);
      Put32(d, u);
    } else if (f.format == 3) {
      uint64_t u;
      std::memcpy(&u, &x, 8);
      Put32(d, static_cast<uint32_t>(u));
      Put32(d, static_cast<uint32_t>(u >> 32));
    } else if (f.bits == 8) {
      // 8-bit WAV is unsigned around 128: -1 becomes 0, 0 becomes 128 and 0.5 becomes 192. A full
      // +1 would be 256, so it is held at 255.
      d.push_back(static_cast<uint8_t>(std::lround(x * 128 + 128) > 255 ? 255 : std::lround(x * 128 + 128)));
    } else if (f.bits == 16) {
      Put16(d, static_cast<uint16_t>(static_cast<int16_t>(std::max(-32768.0, std::min(32767.0, x * 32768)))));
    } else if (f.bits == 24) {
      // Clamped to the signed 24-bit range before the low three bytes go out; -1 becomes -8388608,
      // written as 00 00 80.
      const int32_t s = static_cast<int32_t>(std::max(-8388608.0, std::min(8388607.0, x * 8388608)));
      d.push_back(static_cast<uint8_t>(s & 0xFF));
      d.push_back(static_cast<uint8_t>((s >> 8) & 0xFF));
      d.push_back(static_cast<uint8_t>((s >> 16) & 0xFF));
    }
  }
  return d;
}

std::vector<uint8_t> FmtChunk(const Fmt& f) {
  std::vector<uint8_t> c;
  // Bytes in one frame across all channels: 16-bit stereo gives 2 * 16 / 8 = 4, and at 44100 Hz a
  // byte rate of 176400.
  const uint16_t align = static_cast<uint16_t>(f.channels * f.bits / 8);
  Put16(c, f.extensible ? 0xFFFE : f.format);
  Put16(c, f.channels);
  Put32(c, f.rate);
  Put32(c, f.rate * align);
  Put16(c, align);
  Put16(c, f.bits);
  if (f.extensible) {
    // Size of what follows: 2 bytes of valid bits, 4 of channel mask and 16 of GUID.
    Put16(c, 22);
    Put16(c, f.bits);
    // Speaker mask: 3 is front left plus front right, 4 is front centre.
    Put32(c, f.channels == 2 ? 3 : 4);
    Put16(c, f.format);  // the GUID's first two bytes carry the real format
    const uint8_t rest[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    c.insert(c.end(), rest, rest + 14);
  }
  return c;
}

struct Chunk {
  const char* tag;
  std::vector<uint8_t> body;
  // Lets a header disagree with its body. 64 bits wide so that 0xFFFFFFFF can be declared and
  // still differ from -1.
  int64_t declaredSize = -1;  // -1: the true size
};

std::vector<uint8_t> Riff(const std::vector<Chunk>& chunks) {
  std::vector<uint8_t> b;
  PutTag(b, "RIFF");
  // Placeholder, filled in once the chunks are written and the total is known.
  Put32(b, 0);
  PutTag(b, "WAVE");
  for (const Chunk& c : chunks) {
    PutTag(b, c.tag);
    Put32(b, c.declaredSize >= 0 ? static_cast<uint32_t>(c.declaredSize) : static_cast<uint32_t>(c.body.size()));
    b.insert(b.end(), c.body.begin(), c.body.end());
    // Chunks start on even offsets. The pad byte is not part of the declared size: a 3-byte body
    // takes 4 bytes but still says 3.
    if (c.body.size() & 1) b.push_back(0);
  }
  // The RIFF size leaves out its own tag and size field, 8 bytes together.
  const uint32_t riff = static_cast<uint32_t>(b.size() - 8);
  std::memcpy(b.data() + 4, &riff, 4);
  return b;
}

std::vector<uint8_t> Wav(const Fmt& f, const std::vector<double>& v) {
  return Riff({{"fmt ", FmtChunk(f)}, {"data", Samples(f, v)}});
}

// Multiples of 1/8, which even the 8-bit encoding holds exactly. +1 is left out because the
// integer formats cannot reach it.
const std::vector<double> kMono = {0, 0.5, -0.5, -1, 0.25, 0.75};
const std::vector<double> kStereo = {0, 0.5, -0.5, -1, 0.25, 0.75, 0.125, -0.25};

struct GoodCase {
  const char* what;
  std::vector<uint8_t> bytes;
  int channels;
  int frequency;
  std::vector<double> expect;
  // One step of the encoding, or 0 for floats; the comparison adds a sliver for float rounding.
  double tolerance;
};

TEST(WavDecode, EveryEncodingGivesTheSamplesBack) {
  Fmt pcm8{1, 1, 8000, 8};
  Fmt pcm16s{1, 2, 44100, 16};
  Fmt pcm24{1, 1, 22050, 24};
  Fmt f32s{3, 2, 48000, 32};
  Fmt f64{3, 1, 11025, 64};
  Fmt ext16s{1, 2, 32000, 16, true};
  Fmt extf32{3, 1, 16000, 32, true};
  // Odd-sized chunk before the format (pad byte) and data before format.
  auto withJunk = Riff({{"LIST", {1, 2, 3}}, {"fmt ", FmtChunk(pcm16s)}, {"data", Samples(pcm16s, kStereo)}});
  // The decoder meets the samples before it knows their width or channel count.
  auto dataFirst = Riff({{"data", Samples(pcm8, kMono)}, {"fmt ", FmtChunk(pcm8)}});
  // A torn last frame (one byte of a 16-bit sample) is dropped.
  auto torn = Samples(pcm16s, kStereo);
  torn.push_back(0x7F);
  auto tornWav = Riff({{"fmt ", FmtChunk(pcm16s)}, {"data", torn}});
  // Streamed writers leave the data size unset.
  auto streamed = Riff({{"fmt ", FmtChunk(pcm16s)}, {"data", Samples(pcm16s, kStereo), 0xFFFFFFFF}});

  const std::vector<GoodCase> cases = {
      {"8-bit mono", Wav(pcm8, kMono), 1, 8000, kMono, 1.0 / 128},
      {"16-bit stereo", Wav(pcm16s, kStereo), 2, 44100, kStereo, 1.0 / 32768},
      {"24-bit mono", Wav(pcm24, kMono), 1, 22050, kMono, 1.0 / 8388608},
      {"float32 stereo", Wav(f32s, kStereo), 2, 48000, kStereo, 0},
      {"float64 mono", Wav(f64, kMono), 1, 11025, kMono, 0},
      {"extensible 16-bit stereo", Wav(ext16s, kStereo), 2, 32000, kStereo, 1.0 / 32768},
      {"extensible float mono", Wav(extf32, kMono), 1, 16000, kMono, 0},
      {"odd chunk before format", withJunk, 2, 44100, kStereo, 1.0 / 32768},
      {"data before format", dataFirst, 1, 8000, kMono, 1.0 / 128},
      {"torn last frame", tornWav, 2, 44100, kStereo, 1.0 / 32768},
      {"unset data size", streamed, 2, 44100, kStereo, 1.0 / 32768},
  };
  LogCount logs;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AudioClipPtr clip = AudioClip::FromMemory(c.what, c.bytes);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->channels(), c.channels);
    EXPECT_EQ(clip->frequency(), c.frequency);
    // samples() counts frames, so kStereo's 8 values are 4 samples of 2 channels. Asserted because
    // the loop below indexes data() by the expected size.
    ASSERT_EQ(clip->samples() * clip->channels(), static_cast<int>(c.expect.size()));
    EXPECT_FLOAT_EQ(clip->length(), static_cast<float>(c.expect.size() / c.channels) / c.frequency);
    for (size_t i = 0; i < c.expect.size(); ++i) EXPECT_NEAR(clip->data()[i], c.expect[i], c.tolerance + 1e-7) << i;
  }
  EXPECT_EQ(logs.count(), 0u);
}

TEST(WavDecode, BrokenFilesGiveNullAndOneLogLine) {
  Fmt pcm16{1, 1, 8000, 16};
  auto good = Wav(pcm16, kMono);
  // The whole file is 56 bytes: 12 of RIFF header, 24 of format chunk and 20 of data chunk.
  // Cutting at 20 leaves the format chunk's tag and size without a body; cutting 3 off the end
  // leaves 9 of the 12 sample bytes declared.
  auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(n)); };
  Fmt adpcm = pcm16;
  adpcm.format = 2;
  Fmt six = pcm16;
  six.channels = 6;
  Fmt twelve = pcm16;
  twelve.bits = 12;
  Fmt noRate = pcm16;
  noRate.rate = 0;
  auto badAlign = FmtChunk(pcm16);
  // Byte 12 is the low byte of the block size, after 2 + 2 + 4 + 4 bytes. 16-bit mono needs 2
  // there.
  badAlign[12] = 3;
  std::vector<uint8_t> garbage(64);
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 37 + 11);
  std::vector<uint8_t> oggGarbage = garbage;
  std::memcpy(oggGarbage.data(), "OggS", 4);

  const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
      {"empty", {}},
      {"only the RIFF tag", cut(4)},
      {"header cut inside the format chunk", cut(20)},
      {"sample data cut short", cut(good.size() - 3)},
      {"no data chunk", Riff({{"fmt ", FmtChunk(pcm16)}})},
      {"no format chunk", Riff({{"data", Samples(pcm16, kMono)}})},
      {"format chunk too short", Riff({{"fmt ", {1, 0, 1, 0}}, {"data", Samples(pcm16, kMono)}})},
      {"compressed encoding", Wav(adpcm, kMono)},
      {"six channels", Wav(six, std::vector<double>(12, 0.1))},
      {"12-bit samples", Riff({{"fmt ", FmtChunk(twelve)}, {"data", {0, 0, 0, 0}}})},
      {"zero sample rate", Wav(noRate, kMono)},
      {"block size mismatch", Riff({{"fmt ", badAlign}, {"data", Samples(pcm16, kMono)}})},
      {"empty data chunk", Riff({{"fmt ", FmtChunk(pcm16)}, {"data", {}}})},
      {"garbage", garbage},
      {"garbage behind an Ogg tag", oggGarbage},
  };
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    // A fresh counter for each case, so one that logs twice cannot make up for one that logs
    // nothing.
    LogCount logs;
    EXPECT_FALSE(AudioClip::FromMemory(what, bytes));
    EXPECT_EQ(logs.count(), 1u);
  }
}

TEST(AudioClipCreate, RefusesBadShapesAndSilencesNonFiniteSamples) {
  LogCount logs;
  EXPECT_FALSE(AudioClip::Create("c0", {0.1f}, 0, 44100));
  EXPECT_FALSE(AudioClip::Create("c3", {0.1f, 0.1f, 0.1f}, 3, 44100));
  // Three samples cannot fill whole two-channel frames.
  EXPECT_FALSE(AudioClip::Create("odd", {0.1f, 0.1f, 0.1f}, 2, 44100));
  EXPECT_FALSE(AudioClip::Create("rate", {0.1f}, 1, 0));
  EXPECT_FALSE(AudioClip::Create("empty", {}, 1, 44100));
  EXPECT_EQ(logs.count(), 5u);

  // Bad samples do not cost the clip, unlike a bad shape. Four values in two channels are 2
  // frames, which at 100 Hz last 0.02 s.
  auto c = AudioClip::Create("nan", {0.5f, NAN, INFINITY, -0.5f}, 2, 100);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->name(), "nan");
  EXPECT_EQ(c->samples(), 2);
  EXPECT_FLOAT_EQ(c->length(), 0.02f);
  for (float v : c->data()) EXPECT_TRUE(std::isfinite(v));
  EXPECT_EQ(c->data()[1], 0.f);
}

TEST(AudioClipCreate, EncodedWavReadsBack) {
  std::vector<float> s(200);
  // Peaks at 0.8, so clipping cannot add to the rounding error measured below.
  for (size_t i = 0; i < s.size(); ++i) s[i] = std::sin(static_cast<float>(i) * 0.1f) * 0.8f;
  auto c = AudioClip::Create("sine", s, 2, 22050);
  ASSERT_TRUE(c);
  const std::string wav = EncodeWav16(*c);
  auto back = AudioClip::FromMemory("back", std::span(reinterpret_cast<const uint8_t*>(wav.data()), wav.size()));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->channels(), 2);
  EXPECT_EQ(back->frequency(), 22050);
  ASSERT_EQ(back->data().size(), s.size());
  // Two 16-bit steps of room for rounding on the way out and back.
  for (size_t i = 0; i < s.size(); ++i) EXPECT_NEAR(back->data()[i], s[i], 1.0 / 16384);
}

// Files on disk and under content/.
class ClipFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The content root is shared by the whole process, so the old one is kept for TearDown.
    oldRoot_ = ContentRoot();
    dir_ = folder_.path();
    // Write opens files without creating folders, so this one has to exist first.
    std::filesystem::create_directories(dir_ / "sounds");
    SetContentRoot(dir_.string());
  }
  void TearDown() override { SetContentRoot(oldRoot_); }
  void Write(const std::string& rel, const std::vector<uint8_t>& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are on disk before a
    // test loads them.
    std::ofstream(dir_ / rel, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                       static_cast<std::streamsize>(bytes.size()));
  }
  testing_support::TempFolder folder_{"outpost-audio"};
  std::filesystem::path dir_;
  std::string oldRoot_;
};

TEST_F(ClipFiles, LoadsByContentPathOnceAndFailsQuietlyAfterTheFirstLine) {
  Write("sounds/shot.wav", Wav(Fmt{1, 1, 8000, 16}, kMono));
  Write("sounds/broken.wav", std::vector<uint8_t>{'R', 'I', 'F', 'F', 1, 2});
  LogCount logs;
  AudioClipPtr a = AudioClip::LoadContent("sounds/shot.wav");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->name(), "shot");
  EXPECT_EQ(a->samples(), 6);
  EXPECT_EQ(AudioClip::LoadContent("sounds/shot.wav"), a);  // shared, not loaded again
  EXPECT_EQ(logs.count(), 0u);

  EXPECT_FALSE(AudioClip::LoadContent("sounds/missing.wav"));
  EXPECT_EQ(logs.count(), 1u);
  // The failure is remembered by path: asking again still gives null but adds no second line.
  EXPECT_FALSE(AudioClip::LoadContent("sounds/missing.wav"));
  EXPECT_EQ(logs.count(), 1u);
  EXPECT_FALSE(AudioClip::LoadContent("sounds/broken.wav"));
  EXPECT_EQ(logs.count(), 2u);
  // A path that climbs out of the content root is refused with a line of its own.
  EXPECT_FALSE(AudioClip::LoadContent("../outside.wav"));
  EXPECT_EQ(logs.count(), 3u);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "sounds/broken.wav"));  // shipped files are never touched
}

TEST_F(ClipFiles, FromFileReportsAMissingFileOnce) {
  LogCount logs;
  EXPECT_FALSE(AudioClip::FromFile((dir_ / "nope.ogg").string()));
  ASSERT_EQ(logs.count(), 1u);
  // The line has to name the file, or nobody could tell which sound is absent.
  EXPECT_NE(logs.lines()[0].find("nope.ogg"), std::string::npos);
}

}  // namespace
