#pragma once
// The process's one OpenAL device and context, shared by every AudioSystem (one per
// World). Internal to engine/audio: the only place that talks to OpenAL, and this
// header keeps OpenAL's own headers out of everyone else's builds.
#include <cstdint>
#include <string>

#include "engine/audio/spatial.h"
#include "engine/base/types.h"

namespace engine {
class AudioClip;

namespace audio_detail {

struct ClipAccess {
  static uint32_t& buffer(AudioClip& c);
  static uint32_t& generation(AudioClip& c);
};

class AlDevice {
 public:
  // The shared device, opened on first use; null when no device opens (decided once
  // per process: OpenAL reads its driver list only at its first call).
  static AlDevice* Acquire();
  // The last Release closes the device and frees every clip's mixer buffer.
  static void Release();
  static AlDevice* Current();

  const std::string& name() const { return name_; }
  uint32_t generation() const { return generation_; }
  bool perVoiceDistanceModel() const { return perVoiceModel_; }
  // False once the device went away (headphones pulled, server gone).
  bool Connected();

  uint32_t NewSource();  // 0 when OpenAL has no more
  void DeleteSource(uint32_t source);
  // Binds the clip (uploading it the first time), seeks, and plays or holds paused.
  bool Start(uint32_t source, AudioClip& clip, float offsetSeconds, bool playing);
  void Pause(uint32_t source);
  void Resume(uint32_t source);
  void Seek(uint32_t source, float offsetSeconds);
  void Stop(uint32_t source);  // stops and unbinds the clip
  void Apply(uint32_t source, const audio::MixParams& p, float pitch, bool loop);
  void SetListener(Vec3 position, Quat rotation, float gain);
  void SetDevicePaused(bool paused);
  // Groups one frame's changes so the mixer applies them together.
  void BeginBatch();
  void EndBatch();

  // Whether the last calls left an OpenAL error (logged once per place).
  bool CheckError(const char* where);

  void FreeClip(AudioClip& clip);

 private:
  AlDevice() = default;
  ~AlDevice();
  uint32_t BufferFor(AudioClip& clip);

  void* device_ = nullptr;
  void* context_ = nullptr;
  std::string name_;
  uint32_t generation_ = 0;
  bool perVoiceModel_ = false;
  bool devicePaused_ = false;
  int connectedChecks_ = 0;
  bool connected_ = true;
};

// Called by ~AudioClip.
void ReleaseClipBuffer(AudioClip& clip);

}  // namespace audio_detail
}  // namespace engine
