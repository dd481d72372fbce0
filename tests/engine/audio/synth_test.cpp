/*
 * Tests the built-in sounds and the lookup that prefers a shipped recording over them. Measure
 * reduces a clip to its peak and RMS levels, and the first two tests hold those against limits for
 * loudness, decay, attack and length. The others cover caching, repeatable synthesis, unknown
 * names and GetSound's order of search. LogCount objects are placed just before the calls whose
 * log messages are to be counted.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/audio/synth.h"
#include "engine/base/content.h"
#include "tests/engine/audio/audio_test_support.h"
#include "tests/support/temp_folder.h"

using namespace engine;
using audio_test::LogCount;

namespace {

struct Shape {
  float peak = 0;
  float peakAt = 0;  // seconds
  float rms = 0;
  float headRms = 0;  // first tenth
  float tailRms = 0;  // last tenth
};

// Gathers everything in one pass, summing squares in double so that many small terms are not lost.
// It needs at least ten samples, or the tenths are empty and their RMS is 0 / 0; a mono clip of
// 0.03 s at 44100 Hz has 1323, so 132 per tenth.
Shape Measure(const AudioClip& c) {
  Shape s;
  const auto d = c.data();
  const size_t tenth = d.size() / 10;
  double sum = 0, head = 0, tail = 0;
  for (size_t i = 0; i < d.size(); ++i) {
    const double v = d[i];
    sum += v * v;
    if (i < tenth) head += v * v;
    if (i >= d.size() - tenth) tail += v * v;
    // Strictly greater keeps the earliest of equal peaks, which is the one the attack test needs.
    if (std::abs(d[i]) > s.peak) {
      s.peak = std::abs(d[i]);
      // Index over frequency is a time only for mono data: sample 441 at 44100 Hz is at 0.01 s.
      s.peakAt = static_cast<float>(i) / static_cast<float>(c.frequency());
    }
  }
  s.rms = static_cast<float>(std::sqrt(sum / static_cast<double>(d.size())));
  s.headRms = static_cast<float>(std::sqrt(head / static_cast<double>(tenth)));
  s.tailRms = static_cast<float>(std::sqrt(tail / static_cast<double>(tenth)));
  return s;
}

TEST(Synth, EverySoundIsAudibleCleanAndOfAPlausibleLength) {
  // Adding or removing a sound means changing this count too.
  ASSERT_EQ(Synth::Names().size(), 21u);
  LogCount logs;
  for (std::string_view name : Synth::Names()) {
    SCOPED_TRACE(std::string(name));
    AudioClip* c = Synth::Get(name);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->name(), name);
    EXPECT_EQ(c->channels(), 1);
    EXPECT_EQ(c->frequency(), 44100);
    EXPECT_GE(c->length(), 0.03f);
    EXPECT_LE(c->length(), 3.2f);
    for (float v : c->data()) {
      // ASSERT stops at the first bad sample; EXPECT could report thousands for one clip.
      ASSERT_TRUE(std::isfinite(v));
      ASSERT_LE(std::abs(v), 1.f);
    }
    const Shape s = Measure(*c);
    EXPECT_GT(s.peak, 0.5f);
    EXPECT_GT(s.rms, 0.01f);
    // Every one of them dies away rather than stopping dead.
    EXPECT_LT(s.tailRms, s.headRms * 0.5f) << "tail " << s.tailRms << " head " << s.headRms;
    // A last sample far from zero would be heard as a click when playback ends.
    EXPECT_LT(std::abs(c->data().back()), 0.01f);
  }
  EXPECT_EQ(logs.count(), 0u);
}

// Impacts are impacts: the loudest moment comes almost at once, and they are short.
TEST(Synth, ShotsStepsAndClicksHitAtOnce) {
  struct Case {
    const char* name;
    // Both limits are in seconds.
    float peakWithin, maxLength;
  };
  const Case cases[] = {
      {"shot_rifle", 0.03f, 0.8f},  {"shot_smg", 0.03f, 0.5f},    {"shot_shotgun", 0.03f, 1.1f},
      {"shot_mg", 0.03f, 0.7f},     {"shot_sniper", 0.03f, 1.8f}, {"footstep_concrete", 0.04f, 0.3f},
      {"footstep_metal", 0.04f, 0.4f}, {"footstep_wood", 0.04f, 0.3f}, {"footstep_grass", 0.06f, 0.3f},
      {"hit_flesh", 0.04f, 0.4f},   {"hit_metal", 0.02f, 1.f},   {"empty_click", 0.02f, 0.15f},
      {"ui_click", 0.01f, 0.1f},    {"explosion", 0.1f, 3.2f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AudioClip* clip = Synth::Get(c.name);
    ASSERT_TRUE(clip);
    EXPECT_LE(Measure(*clip).peakAt, c.peakWithin);
    EXPECT_LE(clip->length(), c.maxLength);
  }
}

TEST(Synth, CachedSameEveryRunAndUnknownNamesRefused) {
  AudioClip* a = Synth::Get("reload");
  EXPECT_EQ(Synth::Get("reload"), a);
  AudioClipPtr fresh = Synth::Make("reload");
  ASSERT_TRUE(fresh);
  EXPECT_NE(fresh.get(), a);
  // Has to come before std::equal, which reads as many samples from the second clip as the first
  // one holds.
  ASSERT_EQ(fresh->samples(), a->samples());
  // Exact equality: the synthesis must not depend on the clock or on unseeded random numbers.
  EXPECT_TRUE(std::equal(a->data().begin(), a->data().end(), fresh->data().begin()));
  LogCount logs;
  EXPECT_FALSE(Synth::Get("kazoo"));
  EXPECT_FALSE(Synth::Get("kazoo"));
  // Two failed lookups but one message: a repeated request for the same unknown name stays quiet.
  EXPECT_EQ(logs.count(), 1u);
}

TEST(Synth, ShippedFileReplacesTheSynthesisedSound) {
  // The content root is shared by the whole process, so it has to be put back for later tests.
  const std::string old = ContentRoot();
  // A folder of this run's own: two checkouts running the suite at once must not share it.
  testing_support::TempFolder folder("outpost_audio_shipped");
  const std::filesystem::path dir = folder.path();
  std::filesystem::create_directories(dir / "sounds");
  // 8000 Hz marks the recording, since synthesised clips run at 44100 Hz.
  auto recorded = AudioClip::Create("ui_click", std::vector<float>(800, 0.25f), 1, 8000);
  const std::string wav = EncodeWav16(*recorded);
  // The temporary stream closes at the end of this statement, so the file is complete before
  // GetSound looks for it.
  std::ofstream(dir / "sounds/ui_click.wav", std::ios::binary).write(wav.data(), static_cast<long>(wav.size()));
  SetContentRoot(dir.string());

  AudioClip* shipped = GetSound("ui_click");
  // No file of this name is in the folder, so the lookup has to fall back to the cached
  // synthesised clip.
  AudioClip* made = GetSound("win");
  LogCount logs;
  AudioClip* none = GetSound("no_such_sound");
  // Restored before the assertions, because a failing ASSERT_TRUE returns at once and would leave
  // the root changed.
  SetContentRoot(old);

  ASSERT_TRUE(shipped);
  EXPECT_EQ(shipped->frequency(), 8000);
  EXPECT_EQ(made, Synth::Get("win"));
  EXPECT_FALSE(none);
  EXPECT_EQ(logs.count(), 1u);
}

}  // namespace
