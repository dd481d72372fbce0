/*
 * Keeps one voice for each playing clip or one-shot and moves its play-head by the world's
 * unscaled time, whether or not OpenAL is there to sound it. Calls from the components add, remove
 * or flag voices at once; PostLateUpdate then advances the heads, sweeps out finished voices,
 * gives free channels to waiting clips and mixes the rest. Channels are limited, so a clip may go
 * on without one, unheard but still counting time. OpenAL sources pass between voices and a free
 * list, and are deleted only on teardown or when the device is lost.
 */
#include "engine/audio/audio_system.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/audio/al_device.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/base/log.h"
#include "engine/scene/game_object.h"

namespace engine {

namespace {
bool g_forceNull = false;

// One sounding thing: a source's clip or one of its one-shots. The play-head is ours
// on every backend, so isPlaying, time and the end of a clip behave the same with
// or without a sound card.
struct Voice {
  // Not owned. Held, Mix and the priority checks read through it, so a source's voices must be
  // removed before the source goes.
  AudioSource* source = nullptr;
  AudioClipPtr clip;
  double head = 0;  // seconds into the clip
  float scale = 1;  // one-shot volume scale
  bool oneShot = false;
  bool paused = false;   // by the source
  bool done = false;
  bool channel = false;  // holds one of the maxVoices mixer channels
  uint32_t al = 0;       // its OpenAL source, on the OpenAL backend
  // The run state last given to OpenAL; comparing it with Held keeps Pause and Resume to real
  // changes.
  bool alRunning = false;
  // PostLateUpdate doesn't advance a voice in the frame it was made, since that frame's delta time
  // had passed before the sound began.
  int startFrame = -1;
  uint64_t serial = 0;
};
}  // namespace

struct AudioSystem::Impl {
  World* world = nullptr;
  audio_detail::AlDevice* dev = nullptr;
  Backend backend = Backend::Null;
  std::string deviceName = "null";
  std::vector<std::unique_ptr<Voice>> voices;
  std::vector<uint32_t> freeAl;
  int maxVoices = 32;
  // Set once NewSource fails and not cleared again: from then on sources come only from freeAl or
  // from a victim.
  bool alExhausted = false;
  std::vector<AudioListener*> listeners;
  bool appPaused = false;
  uint64_t serial = 0;
  AudioStats stats;

  World* CurrentWorld() const { return world ? world : World::Current(); }
  int Frame() const {
    World* w = CurrentWorld();
    return w ? w->time().frameCount : 0;
  }
  bool OnOpenAL() const { return backend == Backend::OpenAL && dev; }

  // ignoreListenerPause exempts a source from the listener's pause only; the app's pause and the
  // source's own still hold it.
  bool Held(const Voice& v) const {
    return appPaused || v.paused || (AudioListener::pause() && !v.source->ignoreListenerPause);
  }

  int ChannelsInUse() const {
    int n = 0;
    for (auto& v : voices) n += (v->channel && !v->done) ? 1 : 0;
    return n;
  }

  audio::ListenerPose Pose() const {
    audio::ListenerPose p;
    if (listeners.empty()) return p;
    if (listeners.size() > 1)
      log::Once(LogLevel::Warning, "audio-many-listeners",
                "audio: more than one AudioListener is enabled; hearing from the last one enabled");
    Transform* t = listeners.back()->transform();
    if (t) {
      p.position = t->position();
      p.rotation = t->rotation();
    }
    return p;
  }

  // Returns 0 when there is none, the same value that means "no OpenAL source" in a Voice.
  uint32_t TakeAlSource() {
    if (!freeAl.empty()) {
      uint32_t s = freeAl.back();
      freeAl.pop_back();
      return s;
    }
    if (alExhausted) return 0;
    uint32_t s = dev->NewSource();
    if (!s) {
      alExhausted = true;
      log::Once(LogLevel::Warning, "audio-al-sources",
                "audio: OpenAL ran out of sources; fewer sounds will play at once");
    }
    return s;
  }

  // The OpenAL source is stopped before it joins the free list, so the next voice to take it
  // starts from silence.
  void ReleaseChannel(Voice& v) {
    if (v.al) {
      if (dev) {
        dev->Stop(v.al);
        freeAl.push_back(v.al);
      }
      v.al = 0;
    }
    v.alRunning = false;
    v.channel = false;
  }

  // A channel for `v`: a free one, or one taken from a voice that matters less.
  bool AcquireChannel(Voice& v, bool mayTake) {
    // Being under maxVoices isn't enough on OpenAL: if no source can be had, control falls through
    // to taking one from another voice.
    if (ChannelsInUse() < maxVoices) {
      if (!OnOpenAL()) {
        v.channel = true;
        return true;
      }
      if ((v.al = TakeAlSource())) {
        v.channel = true;
        return true;
      }
    }
    if (!mayTake) return false;
    const int prio = v.source->priority();
    Voice* victim = nullptr;
    for (auto& o : voices) {
      if (o.get() == &v || !o->channel || o->done) continue;
      // The highest priority number loses, then the lowest serial. With priorities 200, 128, 200
      // and serials 5, 6, 7, the voice with serial 5 is cut.
      if (!victim || o->source->priority() > victim->source->priority() ||
          (o->source->priority() == victim->source->priority() && o->serial < victim->serial))
        victim = o.get();
    }
    // Equal priority gives way to the newcomer: a new sound at 128 can cut another at 128, but not
    // one at 100.
    if (!victim || victim->source->priority() < prio) return false;
    const uint32_t al = victim->al;
    if (al && dev) dev->Stop(al);
    victim->al = 0;
    victim->alRunning = false;
    victim->channel = false;
    // A one-shot ends here and is swept out by PostLateUpdate. A clip stays in the list without a
    // channel and can win one back later.
    if (victim->oneShot) {
      victim->done = true;
      ++stats.oneShotsDropped;
    } else {
      ++stats.voicesStolen;
    }
    v.al = al;
    v.channel = true;
    return true;
  }

  // Works out the voice's gain (the silent backend's answer) and hands OpenAL the
  // same sum as a distance model.
  void Mix(Voice& v, const audio::ListenerPose& pose, float master) {
    AudioSource& s = *v.source;
    const float base = s.mute ? 0.f : s.volume() * v.scale;
    const Vec3 pos = s.transform() ? s.transform()->position() : Vec3(0);
    const audio::SpatialSettings sp = s.spatialSettings();
    float distance = glm::length(pos - pose.position);
    // An infinite or NaN distance counts as zero, which gives full gain rather than a NaN in
    // lastGain_.
    if (!std::isfinite(distance)) distance = 0;
    const float gain = master * base * audio::SpatialGain(sp, distance);
    // One-shots have their own scale and would overwrite the clip's figure.
    if (!v.oneShot) s.lastGain_ = gain;
    if (!OnOpenAL() || !v.al) return;
    // This takes base, not gain: the listener volume reaches OpenAL through SetListener and would
    // otherwise count twice.
    const audio::MixParams p = audio::ComputeMix(sp, base, pos, pose, dev->perVoiceDistanceModel());
    dev->Apply(v.al, p, s.pitch(), !v.oneShot && s.loop);
  }

  void StartOnMixer(Voice& v) {
    if (!OnOpenAL() || !v.al) return;
    // Gain, position and pitch are set before Start, so the first samples are already right.
    Mix(v, Pose(), AudioListener::volume());
    // A held voice is still loaded at its play-head, but not set running; a later Resume picks it
    // up from there.
    const bool run = !Held(v);
    if (dev->Start(v.al, *v.clip, static_cast<float>(v.head), run)) {
      v.alRunning = run;
    } else {
      // The sound could not go to the mixer; it carries on unheard.
      freeAl.push_back(v.al);
      v.al = 0;
      v.channel = false;
    }
  }

  // There is at most one such voice per source, because Play removes the old one before adding the
  // next.
  Voice* MainVoice(const AudioSource& s) const {
    for (auto& v : voices)
      if (v->source == &s && !v->oneShot && !v->done) return v.get();
    return nullptr;
  }

  void Remove(const AudioSource& s, bool oneShotsToo) {
    std::erase_if(voices, [&](std::unique_ptr<Voice>& v) {
      if (v->source != &s || (v->oneShot && !oneShotsToo)) return false;
      ReleaseChannel(*v);
      return true;
    });
  }

  // Voices keep their channel flag, so the same ones still count as mixed on the silent backend.
  // The OpenAL sources have to be deleted before the device is released.
  void SwitchToNull() {
    for (auto& v : voices) {
      if (v->al && dev) dev->DeleteSource(v->al);
      v->al = 0;
      v->alRunning = false;
    }
    for (uint32_t s : freeAl)
      if (dev) dev->DeleteSource(s);
    freeAl.clear();
    if (dev) audio_detail::AlDevice::Release();
    dev = nullptr;
    backend = Backend::Null;
    deviceName = "null";
  }
};

AudioSystem::AudioSystem() : impl_(std::make_unique<Impl>()) {
  const char* env = std::getenv("OUTPOST_AUDIO");
  const bool forced = g_forceNull || (env && std::strcmp(env, "null") == 0);
  if (!forced) impl_->dev = audio_detail::AlDevice::Acquire();
  if (impl_->dev) {
    impl_->backend = Backend::OpenAL;
    impl_->deviceName = impl_->dev->name();
  } else if (forced) {
    log::Debug("audio: silent backend chosen");
  }
}

AudioSystem::~AudioSystem() {
  Impl& m = *impl_;
  // This moves every voice's OpenAL source to freeAl, so the loop below deletes them all.
  for (auto& v : m.voices) m.ReleaseChannel(*v);
  m.voices.clear();  // frees clip buffers while the device is still open
  for (uint32_t s : m.freeAl)
    if (m.dev) m.dev->DeleteSource(s);
  m.freeAl.clear();
  if (m.dev) audio_detail::AlDevice::Release();
}

AudioSystem& AudioSystem::Of(World& world) {
  AudioSystem* s = world.GetOrAddSystem<AudioSystem>();
  if (!s->impl_->world) s->impl_->world = &world;
  return *s;
}

void AudioSystem::ForceNullBackend(bool force) { g_forceNull = force; }
bool AudioSystem::nullBackendForced() { return g_forceNull; }

AudioSystem::Backend AudioSystem::backend() const { return impl_->backend; }
const std::string& AudioSystem::deviceName() const { return impl_->deviceName; }

// Lowering the limit cuts nothing that is sounding. New voices then swap one for one with old
// ones, and the number in use falls as voices end.
void AudioSystem::SetMaxVoices(int n) { impl_->maxVoices = std::clamp(n, 1, 255); }
int AudioSystem::maxVoices() const { return impl_->maxVoices; }

AudioStats AudioSystem::stats() const {
  AudioStats s = impl_->stats;
  for (auto& v : impl_->voices) {
    if (v->done) continue;
    ++s.voices;
    s.mixedVoices += v->channel ? 1 : 0;
  }
  return s;
}

void AudioSystem::Play(AudioSource& s) {
  Impl& m = *impl_;
  // Comes before the clip check, so Play on a source with no clip still ends what it was playing.
  m.Remove(s, false);
  if (!s.clip_) return;
  auto v = std::make_unique<Voice>();
  v->source = &s;
  v->clip = s.clip_;
  // A start time beyond the end is held to the clip's length, so such a voice finishes, or wraps
  // if looping, the first time it is advanced.
  v->head = std::clamp(static_cast<double>(s.startTime_), 0.0, static_cast<double>(s.clip_->length()));
  // Used up by this Play; the next one starts from 0 unless the time is set again.
  s.startTime_ = 0;
  v->startFrame = m.Frame();
  v->serial = ++m.serial;
  Voice& ref = *v;
  m.voices.push_back(std::move(v));
  // Without a channel the clip stays in the list, its head moving, until PostLateUpdate finds it
  // one.
  if (m.AcquireChannel(ref, true)) m.StartOnMixer(ref);
}

void AudioSystem::PlayOneShot(AudioSource& s, AudioClip& clip, float volumeScale) {
  Impl& m = *impl_;
  auto v = std::make_unique<Voice>();
  v->source = &s;
  // The voice shares ownership, so the clip outlives a caller who lets go of it. A clip that no
  // shared pointer owns gives null and isn't played.
  v->clip = clip.weak_from_this().lock();
  if (!v->clip) return;
  v->oneShot = true;
  v->scale = volumeScale;
  v->startFrame = m.Frame();
  v->serial = ++m.serial;
  // Unlike a clip, a one-shot that gets no channel is dropped before it enters the list, and isn't
  // counted as played.
  if (!m.AcquireChannel(*v, true)) {
    ++m.stats.oneShotsDropped;
    return;
  }
  ++m.stats.oneShotsPlayed;
  Voice& ref = *v;
  m.voices.push_back(std::move(v));
  m.StartOnMixer(ref);
}

void AudioSystem::Stop(AudioSource& s) { impl_->Remove(s, true); }
void AudioSystem::StopClip(AudioSource& s) { impl_->Remove(s, false); }

void AudioSystem::SetPaused(AudioSource& s, bool paused) {
  Impl& m = *impl_;
  for (auto& v : m.voices) {
    if (v->source != &s || v->done) continue;
    // Applies to the clip and the one-shots that exist now; a one-shot started afterwards begins
    // unpaused.
    v->paused = paused;
    if (!v->al || !m.OnOpenAL()) continue;
    const bool run = !m.Held(*v);
    if (run == v->alRunning) continue;
    if (run) m.dev->Resume(v->al);
    else m.dev->Pause(v->al);
    v->alRunning = run;
  }
}

bool AudioSystem::IsPlaying(const AudioSource& s) const {
  // Only the source's own pause counts here. A voice held by the listener's or the app's pause
  // still reads as playing.
  for (auto& v : impl_->voices)
    if (v->source == &s && !v->done && !v->paused) return true;
  return false;
}

bool AudioSystem::IsPaused(const AudioSource& s) const {
  const Voice* v = impl_->MainVoice(s);
  return v && v->paused;
}

bool AudioSystem::PlayingClip(const AudioSource& s, float* time) const {
  const Voice* v = impl_->MainVoice(s);
  if (v && time) *time = static_cast<float>(v->head);
  return v != nullptr;
}

void AudioSystem::Seek(AudioSource& s, float seconds) {
  Impl& m = *impl_;
  Voice* v = m.MainVoice(s);
  if (!v) return;
  v->head = std::clamp(static_cast<double>(seconds), 0.0, static_cast<double>(v->clip->length()));
  if (v->al && m.OnOpenAL()) m.dev->Seek(v->al, static_cast<float>(v->head));
}

int AudioSystem::OneShots(const AudioSource& s) const {
  int n = 0;
  for (auto& v : impl_->voices) n += (v->source == &s && v->oneShot && !v->done) ? 1 : 0;
  return n;
}

void AudioSystem::AddListener(AudioListener* l) {
  auto& ls = impl_->listeners;
  // A listener already in the list keeps its place; Pose hears from the last entry.
  if (std::find(ls.begin(), ls.end(), l) == ls.end()) ls.push_back(l);
}

void AudioSystem::RemoveListener(AudioListener* l) { std::erase(impl_->listeners, l); }

bool AudioSystem::appPaused() const { return impl_->appPaused; }

void AudioSystem::SetAppPaused(bool paused) {
  Impl& m = *impl_;
  m.appPaused = paused;
  if (m.OnOpenAL()) m.dev->SetDevicePaused(paused);
}

void AudioSystem::PostLateUpdate() {
  Impl& m = *impl_;
  World* w = m.CurrentWorld();
  if (!w) return;
  float dt = w->time().unscaledDeltaTime;
  // A bad delta freezes the play-heads for a frame instead of spoiling them for good.
  if (!std::isfinite(dt) || dt < 0) dt = 0;
  const int frame = w->time().frameCount;

  // Checked before anything else, so the rest of the step doesn't talk to a lost device.
  if (m.OnOpenAL() && !m.dev->Connected()) m.SwitchToNull();
  if (m.voices.empty() && !m.OnOpenAL()) return;

  // Play-heads, in real time.
  for (auto& vp : m.voices) {
    Voice& v = *vp;
    if (v.done || m.Held(v) || v.startFrame == frame) continue;
    const double len = v.clip->length();
    // At pitch 0.5 a 2-second clip takes 4 seconds to reach its end.
    v.head += static_cast<double>(dt) * static_cast<double>(v.source->pitch());
    if (v.head < len) continue;
    // The overshoot is kept: a 2-second loop whose head gets to 2.03 goes on from 0.03. An empty
    // looping clip ends here, since fmod by zero would give NaN.
    if (!v.oneShot && v.source->loop && len > 0) v.head = std::fmod(v.head, len);
    else v.done = true;
  }

  // Finished voices give back their channels; temporary sources go with their sound.
  std::vector<AudioSource*> finished;
  // Sources to destroy are only collected here; a Destroy inside the predicate could change the
  // list while erase_if is walking it.
  std::erase_if(m.voices, [&](std::unique_ptr<Voice>& v) {
    if (!v->done) return false;
    m.ReleaseChannel(*v);
    if (v->source->destroyWhenDone_) finished.push_back(v->source);
    return true;
  });
  for (AudioSource* s : finished) {
    // A source with another voice playing, or with its clip paused, is kept. One that is listed
    // twice is destroyed once, as the flag is cleared first.
    if (!s->destroyWhenDone_ || IsPlaying(*s) || IsPaused(*s)) continue;
    s->destroyWhenDone_ = false;
    if (GameObject* go = s->gameObject()) w->Destroy(go);
  }

  // Clips that lost their channel get one back once one is free, most important first.
  if (m.ChannelsInUse() < m.maxVoices) {
    std::vector<Voice*> waiting;
    for (auto& v : m.voices)
      if (!v->channel && !v->done) waiting.push_back(v.get());
    // Voices are stored in the order they were made, and a stable sort keeps the older first among
    // equals.
    std::stable_sort(waiting.begin(), waiting.end(), [](const Voice* a, const Voice* b) {
      return a->source->priority() < b->source->priority();
    });
    for (Voice* v : waiting) {
      // Waiting clips don't take channels from others. When one finds none free, the less
      // important ones after it won't either.
      if (!m.AcquireChannel(*v, false)) break;
      m.StartOnMixer(*v);
    }
  }

  const audio::ListenerPose pose = m.Pose();
  const float master = AudioListener::volume();
  if (m.listeners.empty() && !m.voices.empty())
    log::Once(LogLevel::Info, "audio-no-listener", "audio: no AudioListener enabled; hearing from the world origin");
  if (m.OnOpenAL()) {
    m.dev->BeginBatch();
    m.dev->SetListener(pose.position, pose.rotation, master);
  }
  for (auto& vp : m.voices) {
    Voice& v = *vp;
    // Runs for voices without a channel too, so effectiveGain stays current for a clip that can't
    // be heard.
    m.Mix(v, pose, master);
    if (!v.al || !m.OnOpenAL()) continue;
    // Held is polled each frame because ignoreListenerPause is a plain field: a change to it
    // reaches OpenAL only through this comparison.
    const bool run = !m.Held(v);
    if (run != v.alRunning) {
      if (run) m.dev->Resume(v.al);
      else m.dev->Pause(v.al);
      v.alRunning = run;
    }
  }
  if (m.OnOpenAL()) m.dev->EndBatch();
}

}  // namespace engine
