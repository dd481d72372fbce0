/*
 * Opens one OpenAL device and context for the process and turns engine mix parameters into source
 * and listener calls on it. Acquire and Release count users, and the file-level globals hold the
 * device, its extension entry points and the clips that own a buffer on it. Start asks BufferFor
 * for the clip's buffer, uploading 16-bit samples on first use; Apply, Seek, Pause, Resume and
 * Stop then work on the same source id. A clip's buffer id counts only while its stored generation
 * matches the device's, so ids from a closed device are not reused.
 */
#include "engine/audio/al_device.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/base/log.h"

#if defined(__linux__) && !defined(__ANDROID__)
#include <unistd.h>
#endif

namespace engine::audio_detail {

namespace {

AlDevice* g_device = nullptr;
int g_refs = 0;
// Stays true for the rest of the process once opening fails, so later Acquire calls return null
// without trying again.
bool g_openFailed = false;
// Never reset when a device closes: the next one gets a higher number, which makes buffer ids
// stamped with an older number stale.
uint32_t g_generation = 0;
std::unordered_set<AudioClip*> g_clipsWithBuffers;  // of the open device

// Null while no device is open or when it lacks the extension, so callers test each pointer before
// using it.
LPALDEFERUPDATESSOFT g_deferUpdates = nullptr;
LPALPROCESSUPDATESSOFT g_processUpdates = nullptr;
LPALCDEVICEPAUSESOFT g_devicePause = nullptr;
LPALCDEVICERESUMESOFT g_deviceResume = nullptr;

ALCdevice* Dev(void* p) { return static_cast<ALCdevice*>(p); }
ALCcontext* Ctx(void* p) { return static_cast<ALCcontext*>(p); }

// OpenAL Soft settles on one output driver at its first call and never falls back
// from it: on a machine with no sound hardware the first driver that loads (ALSA)
// fails to open and so does everything after. When nothing could possibly play, ask
// for its silent driver before that first call; the user's own choice wins.
bool LikelyHasOutput() {
#if defined(__linux__) && !defined(__ANDROID__)
  namespace fs = std::filesystem;
  std::error_code ec;
  // With the error code passed in, a missing /dev/snd gives an empty loop instead of an exception,
  // and the sound-server checks below still run.
  for (const auto& e : fs::directory_iterator("/dev/snd", ec)) {
    const std::string n = e.path().filename().string();
    // ALSA names playback nodes like pcmC0D0p and capture nodes like pcmC0D0c, so the final p
    // keeps a machine with just a microphone from counting as having output.
    if (n.rfind("pcmC", 0) == 0 && !n.empty() && n.back() == 'p') return true;
  }
  // PULSE_SERVER can point to another machine, so sound may be possible with no local hardware.
  if (const char* s = std::getenv("PULSE_SERVER"); s && *s) return true;
  std::vector<std::string> runtimeDirs;
  if (const char* x = std::getenv("XDG_RUNTIME_DIR"); x && *x) runtimeDirs.emplace_back(x);
  // Also tried when XDG_RUNTIME_DIR is unset; for user id 1000 the sockets checked are
  // /run/user/1000/pulse/native and /run/user/1000/pipewire-0.
  runtimeDirs.push_back("/run/user/" + std::to_string(getuid()));
  for (const auto& d : runtimeDirs) {
    if (fs::exists(d + "/pulse/native", ec) || fs::exists(d + "/pipewire-0", ec)) return true;
  }
  return false;
#else
  return true;
#endif
}

ALenum ModelEnum(audio::MixerDistanceModel m) {
  switch (m) {
    case audio::MixerDistanceModel::InverseClamped: return AL_INVERSE_DISTANCE_CLAMPED;
    case audio::MixerDistanceModel::LinearClamped: return AL_LINEAR_DISTANCE_CLAMPED;
    case audio::MixerDistanceModel::None: break;
  }
  return AL_NONE;
}

float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

}  // namespace

AlDevice* AlDevice::Current() { return g_device; }

AlDevice* AlDevice::Acquire() {
  if (g_device) {
    ++g_refs;
    return g_device;
  }
  if (g_openFailed) return nullptr;

  if (!std::getenv("ALSOFT_DRIVERS") && !std::getenv("ALSOFT_CONF") && !LikelyHasOutput()) {
    setenv("ALSOFT_DRIVERS", "null", 0);
    log::Info("audio: no sound hardware found; using OpenAL's silent output");
  }
  ALCdevice* dev = alcOpenDevice(nullptr);
  if (!dev) {
    g_openFailed = true;
    log::Info("audio: no sound device opened; the game plays silently");
    return nullptr;
  }
  ALCcontext* ctx = alcCreateContext(dev, nullptr);
  if (!ctx || !alcMakeContextCurrent(ctx)) {
    if (ctx) alcDestroyContext(ctx);
    alcCloseDevice(dev);
    g_openFailed = true;
    log::Warning("audio: the sound device opened but no OpenAL context could be made; playing silently");
    return nullptr;
  }

  auto* d = new AlDevice();
  d->device_ = dev;
  d->context_ = ctx;
  d->generation_ = ++g_generation;
  const ALCchar* name = nullptr;
  // Asked about an open device, these queries return that device's own name, not the list of all
  // devices.
  if (alcIsExtensionPresent(dev, "ALC_ENUMERATE_ALL_EXT")) name = alcGetString(dev, ALC_ALL_DEVICES_SPECIFIER);
  if (!name) name = alcGetString(dev, ALC_DEVICE_SPECIFIER);
  d->name_ = name ? name : "OpenAL";

  d->perVoiceModel_ = alIsExtensionPresent("AL_EXT_source_distance_model");
  // Without this switch OpenAL ignores the model Apply sets on each source and uses the
  // context-wide one. If the extension is missing, the context-wide model becomes AL_NONE and
  // OpenAL does no distance attenuation; perVoiceDistanceModel() reports which case holds.
  if (d->perVoiceModel_) alEnable(AL_SOURCE_DISTANCE_MODEL);
  alDistanceModel(d->perVoiceModel_ ? AL_INVERSE_DISTANCE_CLAMPED : AL_NONE);
  // Objects teleport (respawns, pooled effects): a Doppler shift would only ever be a glitch.
  alDopplerFactor(0.f);
  if (alIsExtensionPresent("AL_SOFT_deferred_updates")) {
    g_deferUpdates = reinterpret_cast<LPALDEFERUPDATESSOFT>(alGetProcAddress("alDeferUpdatesSOFT"));
    g_processUpdates = reinterpret_cast<LPALPROCESSUPDATESSOFT>(alGetProcAddress("alProcessUpdatesSOFT"));
  }
  if (alcIsExtensionPresent(dev, "ALC_SOFT_pause_device")) {
    g_devicePause = reinterpret_cast<LPALCDEVICEPAUSESOFT>(alcGetProcAddress(dev, "alcDevicePauseSOFT"));
    g_deviceResume = reinterpret_cast<LPALCDEVICERESUMESOFT>(alcGetProcAddress(dev, "alcDeviceResumeSOFT"));
  }
  // Drops errors left by the setup calls, so the first CheckError does not blame them on an
  // unrelated place.
  alGetError();
  log::Info("audio: playing through '" + d->name_ + "'");
  g_device = d;
  g_refs = 1;
  return d;
}

void AlDevice::Release() {
  // A Release without a matching Acquire does nothing, so the count cannot go below zero.
  if (!g_device || g_refs <= 0) return;
  if (--g_refs > 0) return;
  delete g_device;
  g_device = nullptr;
}

// Buffers go first because alDeleteBuffers needs the context still current; then the context is
// detached and destroyed, and the device closes last. Zeroing each clip's id means a clip that
// outlives the device has nothing left to release in its destructor.
AlDevice::~AlDevice() {
  for (AudioClip* c : g_clipsWithBuffers) {
    ALuint b = ClipAccess::buffer(*c);
    if (b) alDeleteBuffers(1, &b);
    ClipAccess::buffer(*c) = 0;
    ClipAccess::generation(*c) = 0;
  }
  g_clipsWithBuffers.clear();
  alGetError();
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(Ctx(context_));
  alcCloseDevice(Dev(device_));
  g_deferUpdates = nullptr;
  g_processUpdates = nullptr;
  g_devicePause = nullptr;
  g_deviceResume = nullptr;
}

bool AlDevice::Connected() {
  if (!connected_) return false;
  // A cheap query, but there is no need to ask every frame.
  if (++connectedChecks_ % 30 != 0) return true;
  if (!alcIsExtensionPresent(Dev(device_), "ALC_EXT_disconnect")) return true;
  ALCint v = 1;
  alcGetIntegerv(Dev(device_), ALC_CONNECTED, 1, &v);
  if (!v) {
    connected_ = false;
    log::Warning("audio: the sound device went away; carrying on silently");
  }
  return connected_;
}

// OpenAL keeps an error until it is read, so this covers the calls since the last alGetError, not
// just the latest one. Reading also clears it. The place name is part of the log key, so each
// place warns separately.
bool AlDevice::CheckError(const char* where) {
  const ALenum e = alGetError();
  if (e == AL_NO_ERROR) return false;
  const char* s = alGetString(e);
  log::Once(LogLevel::Warning, std::string("audio-al-error-") + where,
            std::string("audio: OpenAL error in ") + where + ": " + (s ? s : std::to_string(e)));
  return true;
}

uint32_t AlDevice::NewSource() {
  // Clears an older error first; otherwise a successful alGenSources could be taken for a failure
  // and its source lost.
  alGetError();
  ALuint s = 0;
  alGenSources(1, &s);
  if (alGetError() != AL_NO_ERROR) return 0;
  return s;
}

void AlDevice::DeleteSource(uint32_t source) {
  if (!source) return;
  ALuint s = source;
  alSourceStop(s);
  // Unbinding drops the source's hold on the clip's buffer, which OpenAL will not delete while a
  // source still uses it.
  alSourcei(s, AL_BUFFER, 0);
  alDeleteSources(1, &s);
  CheckError("delete-source");
}

// Returns the clip's buffer on this device, uploading it if needed, or 0 for an empty clip or a
// failed upload. The id and generation are stored after the upload succeeds, so a failure leaves
// both at 0 and the next call tries again.
uint32_t AlDevice::BufferFor(AudioClip& clip) {
  uint32_t& buffer = ClipAccess::buffer(clip);
  uint32_t& gen = ClipAccess::generation(clip);
  if (buffer && gen == generation_) return buffer;
  buffer = 0;
  gen = 0;
  const auto data = clip.data();
  if (data.empty()) return 0;
  std::vector<int16_t> pcm(data.size());
  std::transform(data.begin(), data.end(), pcm.begin(), [](float v) {
    // The clamp keeps out-of-range samples from wrapping in 16 bits: 1.0 gives 32767, 1.5 also
    // gives 32767, and 0.5 gives 16384 after rounding 16383.5.
    return static_cast<int16_t>(std::lround(std::clamp(v, -1.f, 1.f) * 32767.f));
  });
  alGetError();
  ALuint b = 0;
  alGenBuffers(1, &b);
  if (alGetError() != AL_NO_ERROR) {
    log::Once(LogLevel::Warning, "audio-al-genbuffers", "audio: OpenAL could not make a sample buffer");
    return 0;
  }
  // The size is in bytes over all channels: 1000 stereo frames are 2000 samples, so 4000 bytes.
  alBufferData(b, clip.channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
               static_cast<ALsizei>(pcm.size() * sizeof(int16_t)), clip.frequency());
  if (CheckError("buffer-data")) {
    alDeleteBuffers(1, &b);
    return 0;
  }
  buffer = b;
  gen = generation_;
  g_clipsWithBuffers.insert(&clip);
  return b;
}

void AlDevice::FreeClip(AudioClip& clip) {
  uint32_t& buffer = ClipAccess::buffer(clip);
  uint32_t& gen = ClipAccess::generation(clip);
  if (buffer && gen == generation_) {
    ALuint b = buffer;
    alDeleteBuffers(1, &b);
    CheckError("delete-buffer");
  }
  // The set holds plain pointers, so a clip must leave it before it is destroyed or the device's
  // destructor would touch freed memory.
  g_clipsWithBuffers.erase(&clip);
  buffer = 0;
  gen = 0;
}

bool AlDevice::Start(uint32_t source, AudioClip& clip, float offsetSeconds, bool playing) {
  const uint32_t b = BufferFor(clip);
  if (!b || !source) return false;
  // The order matters: OpenAL refuses a new buffer on a playing or paused source, and an offset
  // set before alSourcePlay is where playback begins.
  alSourceStop(source);
  alSourcei(source, AL_BUFFER, static_cast<ALint>(b));
  alSourcef(source, AL_SEC_OFFSET, std::max(0.f, Finite(offsetSeconds, 0)));
  if (playing) alSourcePlay(source);
  return !CheckError("start");
}

void AlDevice::Pause(uint32_t source) {
  ALint state = 0;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  if (state == AL_PLAYING) alSourcePause(source);
  CheckError("pause");
}

// AL_INITIAL is accepted as well as AL_PAUSED because Start with playing false never calls
// alSourcePlay, so a fresh source has not reached the paused state.
void AlDevice::Resume(uint32_t source) {
  ALint state = 0;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  // A clip that already ran out inside OpenAL stays finished; our own play-head
  // decides when the voice ends.
  if (state == AL_PAUSED || state == AL_INITIAL) alSourcePlay(source);
  CheckError("resume");
}

void AlDevice::Seek(uint32_t source, float offsetSeconds) {
  alSourcef(source, AL_SEC_OFFSET, std::max(0.f, Finite(offsetSeconds, 0)));
  CheckError("seek");
}

void AlDevice::Stop(uint32_t source) {
  alSourceStop(source);
  alSourcei(source, AL_BUFFER, 0);
  CheckError("stop");
}

void AlDevice::Apply(uint32_t source, const audio::MixParams& p, float pitch, bool loop) {
  // Engine axes are left-handed (+Z forward); OpenAL's are right-handed (-Z forward).
  alSourcef(source, AL_GAIN, std::max(0.f, Finite(p.gain, 0)));
  // The lower bound keeps the pitch above zero; a non-finite pitch plays at normal speed.
  alSourcef(source, AL_PITCH, std::clamp(Finite(pitch, 1), 0.01f, 4.f));
  alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  alSourcei(source, AL_SOURCE_RELATIVE, p.relative ? AL_TRUE : AL_FALSE);
  // Negating z switches handedness: engine (1, 2, 3) becomes (1, 2, -3).
  alSource3f(source, AL_POSITION, Finite(p.position.x, 0), Finite(p.position.y, 0), -Finite(p.position.z, 0));
  if (perVoiceModel_) alSourcei(source, AL_DISTANCE_MODEL, ModelEnum(p.model));
  alSourcef(source, AL_REFERENCE_DISTANCE, p.referenceDistance);
  alSourcef(source, AL_MAX_DISTANCE, p.maxDistance);
  // A rolloff of 0 makes the distance gain 1 at any range, so a voice with model None is not
  // attenuated.
  alSourcef(source, AL_ROLLOFF_FACTOR, p.model == audio::MixerDistanceModel::None ? 0.f : p.rolloffFactor);
  CheckError("apply");
}

void AlDevice::SetListener(Vec3 position, Quat rotation, float gain) {
  // A near-zero quaternion has no direction and normalising it would divide by almost nothing, so
  // identity takes its place.
  if (!std::isfinite(rotation.w) || glm::length(rotation) < 1e-6f) rotation = QuatIdentity();
  rotation = glm::normalize(rotation);
  const Vec3 f = rotation * Vec3(0, 0, 1);
  const Vec3 u = rotation * Vec3(0, 1, 0);
  // Forward then up, each with z negated. Identity gives (0, 0, -1) and (0, 1, 0), OpenAL's
  // default orientation.
  const ALfloat orientation[6] = {f.x, f.y, -f.z, u.x, u.y, -u.z};
  alListener3f(AL_POSITION, Finite(position.x, 0), Finite(position.y, 0), -Finite(position.z, 0));
  alListenerfv(AL_ORIENTATION, orientation);
  alListenerf(AL_GAIN, std::clamp(Finite(gain, 1), 0.f, 1.f));
  CheckError("listener");
}

void AlDevice::SetDevicePaused(bool paused) {
  if (paused == devicePaused_) return;
  devicePaused_ = paused;
  if (paused && g_devicePause) g_devicePause(Dev(device_));
  if (!paused && g_deviceResume) g_deviceResume(Dev(device_));
}

// Must be paired with EndBatch: with the extension present, source and listener changes are held
// back until updates are processed. Without it both calls do nothing and changes apply one by one.
void AlDevice::BeginBatch() {
  if (g_deferUpdates) g_deferUpdates();
}

void AlDevice::EndBatch() {
  if (g_processUpdates) g_processUpdates();
}

void ReleaseClipBuffer(AudioClip& clip) {
  if (g_device) {
    g_device->FreeClip(clip);
  } else {
    // The buffer went away with its device, so there is just the stale id to forget.
    ClipAccess::buffer(clip) = 0;
    ClipAccess::generation(clip) = 0;
  }
}

}  // namespace engine::audio_detail
