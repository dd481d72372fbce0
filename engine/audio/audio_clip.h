#pragma once
// A sound held in memory: interleaved float samples in [-1, 1], mono or stereo.
// Clips come from WAV or Ogg Vorbis files, or are made in code (the effect
// synthesiser, tests). They are shared: a source that plays a clip keeps it alive,
// so dropping the last handle while it still sounds is safe.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioClip;
using AudioClipPtr = std::shared_ptr<AudioClip>;

namespace audio_detail {
struct ClipAccess;
}

class AudioClip : public std::enable_shared_from_this<AudioClip> {
 public:
  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  // `samples` interleaved, `channels` 1 or 2, `frequency` in Hz. Bad arguments give
  // null and one log line; non-finite samples are stored as silence.
  static AudioClipPtr Create(std::string name, std::vector<float> samples, int channels, int frequency);

  // WAV (PCM 8/16/24/32-bit, float 32/64) or Ogg Vorbis, told apart by their first
  // bytes. A missing, truncated or corrupt file gives null and one log line.
  static AudioClipPtr FromMemory(std::string name, std::span<const uint8_t> bytes);
  static AudioClipPtr FromFile(const std::string& path);
  // A file under content/ ("sounds/shot.wav"), loaded once and then shared; a failed
  // path stays failed (one log line for it in all).
  static AudioClipPtr LoadContent(std::string_view relativePath);

  const std::string& name() const { return name_; }
  int channels() const { return channels_; }
  int frequency() const { return frequency_; }
  int samples() const { return frames_; }  // per channel
  float length() const;                    // seconds
  std::span<const float> data() const { return data_; }

 private:
  friend struct audio_detail::ClipAccess;
  AudioClip() = default;

  std::string name_;
  std::vector<float> data_;
  int channels_ = 1;
  int frequency_ = 44100;
  int frames_ = 0;
  // The mixer's copy of the samples (an OpenAL buffer), made on first play.
  uint32_t mixerBuffer_ = 0;
  uint32_t mixerGeneration_ = 0;
};

// The clip as a 16-bit PCM WAV file (the check tool writes these).
std::string EncodeWav16(const AudioClip& clip);

}  // namespace engine
