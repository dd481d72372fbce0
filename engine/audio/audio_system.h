#pragma once
// The audio service of a World. Made on demand by the first AudioSource or
// AudioListener (or explicitly with AudioSystem::Of). It opens the default OpenAL
// device; when there is none (CI, headless servers, a phone with audio held by
// another app) it carries on with a silent backend of its own, and every call keeps
// working the same way: states, play-heads moved on by the world's unscaled time,
// one-shot counts, gains. Nothing for the caller to set.
//
// Call AudioSystem::Of(world) while setting the game up: made on demand from inside
// another system's step (a sound played from a collision callback), it would be
// added to the world's system list while that list is being walked.
//
// Everything in engine/audio is for the main thread.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/scene/world.h"

namespace engine {

class AudioSource;
class AudioListener;
class AudioClip;

struct AudioStats {
  int voices = 0;         // sounding or held: clips and one-shots
  int mixedVoices = 0;    // of those, the ones that have a mixer channel
  uint64_t oneShotsPlayed = 0;
  uint64_t oneShotsDropped = 0;  // refused or cut short for more important sounds
  uint64_t voicesStolen = 0;     // clips sent silent to make room
};

class AudioSystem final : public WorldSystem {
 public:
  enum class Backend : uint8_t { OpenAL, Null };

  AudioSystem();
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  static AudioSystem& Of(World& world);

  // Skip OpenAL altogether in systems made from now on (--headless, tests). The
  // environment variable OUTPOST_AUDIO=null does the same.
  static void ForceNullBackend(bool force);
  static bool nullBackendForced();

  Backend backend() const;
  const std::string& deviceName() const;  // "null" for the silent backend

  // How many voices may sound at once; beyond that the least important (highest
  // priority number, then oldest) give way. Default 32.
  void SetMaxVoices(int n);
  int maxVoices() const;

  AudioStats stats() const;
  // Silenced while the app is paused (in the background): the device is paused and
  // play-heads hold.
  bool appPaused() const;

  void PostLateUpdate() override;

 private:
  friend class AudioSource;
  friend class AudioListener;
  // What the components ask of their world's system.
  void Play(AudioSource& s);
  void PlayOneShot(AudioSource& s, AudioClip& clip, float volumeScale);
  void Stop(AudioSource& s);
  void StopClip(AudioSource& s);  // the clip, not the one-shots
  void SetPaused(AudioSource& s, bool paused);
  bool IsPlaying(const AudioSource& s) const;
  bool IsPaused(const AudioSource& s) const;
  bool PlayingClip(const AudioSource& s, float* time) const;
  void Seek(AudioSource& s, float seconds);
  int OneShots(const AudioSource& s) const;
  void AddListener(AudioListener* l);
  void RemoveListener(AudioListener* l);
  void SetAppPaused(bool paused);

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
