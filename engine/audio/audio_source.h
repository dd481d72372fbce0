#pragma once
// A sound emitter on a GameObject. It follows its Transform, plays one clip at a time
// (Play/Stop/Pause/UnPause) plus any number of overlapping one-shots, and plays in
// real time whatever the game's time scale is (pausing the game is the game's
// business: pause the listener or the sources).
#include "engine/audio/audio_clip.h"
#include "engine/audio/spatial.h"
#include "engine/base/types.h"
#include "engine/scene/component.h"

namespace engine {

class AudioSystem;

class AudioSource final : public Component {
 public:
  AudioSource() = default;
  AudioSource(const AudioSource& other);  // settings only; the copy is silent
  ~AudioSource() override;
  OUTPOST_CLONEABLE(AudioSource)

  // ---- settings (setters clamp; NaN is refused with one log line) ----
  AudioClip* clip() const { return clip_.get(); }
  void SetClip(AudioClip* clip);  // stops what the source was playing
  void SetClip(const AudioClipPtr& clip) { SetClip(clip.get()); }

  float volume() const { return volume_; }
  void SetVolume(float v);  // 0..1
  float pitch() const { return pitch_; }
  void SetPitch(float p);  // 0.01..3: playback speed, so it also changes how long a clip lasts
  float spatialBlend() const { return spatial_.spatialBlend; }
  void SetSpatialBlend(float b);  // 0 = 2-D, 1 = 3-D
  float minDistance() const { return spatial_.minDistance; }
  void SetMinDistance(float d);  // full volume inside it
  float maxDistance() const { return spatial_.maxDistance; }
  void SetMaxDistance(float d);  // no quieter beyond it
  AudioRolloffMode rolloffMode() const { return spatial_.rolloff; }
  void SetRolloffMode(AudioRolloffMode m) { spatial_.rolloff = m; }
  int priority() const { return priority_; }
  void SetPriority(int p);  // 0 most important .. 256 least; decides who is cut when voices run out

  bool loop = false;
  bool playOnAwake = true;  // plays each time the source becomes enabled and active
  bool mute = false;        // keeps playing, silently
  bool ignoreListenerPause = false;  // pause-menu sounds keep playing while AudioListener is paused

  // ---- playback ----
  void Play();  // from the start (or from the time set while stopped)
  void Stop();  // the clip and every one-shot
  void Pause();
  void UnPause();
  // Overlapping fire-and-forget playback with this source's settings; volumeScale 0..
  void PlayOneShot(AudioClip* clip, float volumeScale = 1.f);
  void PlayOneShot(const AudioClipPtr& clip, float volumeScale = 1.f) { PlayOneShot(clip.get(), volumeScale); }

  // The clip or a one-shot is sounding (false while paused).
  bool isPlaying() const;
  bool isPaused() const;
  // Play-head of the clip in seconds (0 when stopped, unless set for the next Play).
  float time() const;
  void SetTime(float seconds);
  int activeOneShots() const;
  // Gain of the clip as last mixed: volume x listener volume x distance (0 when muted).
  float effectiveGain() const { return lastGain_; }
  audio::SpatialSettings spatialSettings() const { return spatial_; }

  // A temporary 3-D source at `position` playing `clip`, destroyed once the clip has
  // played (in real time, whatever the time scale). The returned source is for
  // adjusting it now; keep a Ref if you hold on to it. Null without a current World.
  static AudioSource* PlayClipAtPoint(AudioClip* clip, Vec3 position, float volume = 1.f);
  static AudioSource* PlayClipAtPoint(const AudioClipPtr& clip, Vec3 position, float volume = 1.f) {
    return PlayClipAtPoint(clip.get(), position, volume);
  }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class AudioSystem;
  AudioSystem* System();
  bool CanPlay(const char* what);

  AudioClipPtr clip_;
  float volume_ = 1;
  float pitch_ = 1;
  audio::SpatialSettings spatial_{};
  int priority_ = 128;
  float startTime_ = 0;
  float lastGain_ = 0;
  bool destroyWhenDone_ = false;
  AudioSystem* system_ = nullptr;
};

}  // namespace engine
