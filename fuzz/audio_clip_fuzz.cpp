// Sound files from bytes: WAV and Ogg Vorbis, as a damaged download or card would give.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/audio/audio_clip.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::AudioClipPtr clip = engine::AudioClip::FromMemory("fuzz", std::span<const uint8_t>(data, size));
  if (!clip) return 0;
  // A clip that loads is one the mixer can play: whole frames, a real rate, no NaN.
  const auto samples = clip->data();
  if (clip->channels() < 1 || clip->channels() > 2 || clip->frequency() < 1) fuzz_support::Fail();
  if (samples.size() != static_cast<size_t>(clip->samples()) * static_cast<size_t>(clip->channels()))
    fuzz_support::Fail();
  for (float s : samples)
    if (!std::isfinite(s)) fuzz_support::Fail();
  if (!std::isfinite(clip->length())) fuzz_support::Fail();
  return 0;
}
