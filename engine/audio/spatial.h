#pragma once
// How loud and where a voice is for the listener. Two consumers share these numbers:
// the silent backend works out the gain itself, the OpenAL backend hands OpenAL a
// distance model and lets it do the same sum, so both must agree; tests hold them
// to that.
#include <cstdint>

#include "engine/base/types.h"

namespace engine {

// Logarithmic: minDistance / distance (inverse distance). Linear: full at
// minDistance, silent at maxDistance. Neither gets quieter past maxDistance.
enum class AudioRolloffMode : uint8_t { Logarithmic, Linear };

namespace audio {

struct SpatialSettings {
  float spatialBlend = 0;  // 0 = 2-D (no distance, no panning), 1 = fully 3-D
  float minDistance = 1;
  float maxDistance = 500;
  AudioRolloffMode rolloff = AudioRolloffMode::Logarithmic;
};

struct ListenerPose {
  Vec3 position{0, 0, 0};
  Quat rotation = QuatIdentity();
};

// Distances as both backends use them: minDistance at least kMinDistance, maxDistance
// a little beyond minDistance at least, blend in [0, 1]; NaN becomes the default.
SpatialSettings Sanitized(const SpatialSettings& s);
inline constexpr float kMinDistance = 0.01f;

// Distance attenuation alone, in [0, 1]; the distance is clamped to [min, max].
float DistanceAttenuation(AudioRolloffMode mode, float minDistance, float maxDistance, float distance);

// Gain of a voice at `distance` relative to its 2-D gain: 1 blended towards the
// distance attenuation by spatialBlend.
float SpatialGain(const SpatialSettings& s, float distance);

// The distance models OpenAL offers that we use (OpenAL's *_CLAMPED ones).
enum class MixerDistanceModel : uint8_t { None, InverseClamped, LinearClamped };

// What one voice hands the mixer. A fully 3-D voice keeps its world position and
// lets the mixer attenuate; 2-D and part-3-D voices get their gain worked out here
// and a listener-relative position that pans by the blend.
struct MixParams {
  float gain = 1;         // before any mixer distance attenuation
  bool relative = false;  // position is in the listener's frame (x right, y up, z forward)
  Vec3 position{0, 0, 0};
  MixerDistanceModel model = MixerDistanceModel::None;
  float referenceDistance = 1;
  float maxDistance = 500;
  float rolloffFactor = 0;
};

// `baseGain` is volume x one-shot scale (x 0 when muted). When the mixer can't pick
// a distance model per voice (`perVoiceModel` false) every voice gets its gain here.
MixParams ComputeMix(const SpatialSettings& s, float baseGain, Vec3 sourcePosition,
                     const ListenerPose& listener, bool perVoiceModel = true);

}  // namespace audio
}  // namespace engine
