#pragma once
// Scene-wide look: sky gradient, ambient light, fog. One set for the process; a scene
// builder sets what it wants and Reset() brings back the defaults (a soft blue sky,
// warm ground bounce, light haze). Values are sanitised when read by the renderer,
// so a NaN written here shows as the default rather than reaching a shader.
#include "engine/base/types.h"

namespace engine {

enum class FogMode : uint8_t { Linear, Exponential, ExponentialSquared };

struct RenderSettings {
  // Sky drawn by cameras that clear to the sky (sRGB).
  Color skyZenithColor{0.36f, 0.58f, 0.86f};
  Color skyHorizonColor{0.78f, 0.86f, 0.93f};
  Color skyGroundColor{0.66f, 0.70f, 0.72f};  // below the horizon
  float sunGlow = 1.f;  // strength of the halo drawn around the sun in the sky
  // Soft clouds over the sky gradient: 0 = a clear sky, 1 = overcast. Drawn by every
  // preset but the cheapest shading, which keeps the plain gradient.
  float cloudCover = 0.f;
  Color cloudColor{1.f, 0.98f, 0.95f};

  // Hemisphere ambient: faces pointing up get the sky colour, down the ground colour.
  Color ambientSkyColor{0.52f, 0.62f, 0.78f};
  Color ambientGroundColor{0.42f, 0.37f, 0.32f};
  float ambientIntensity = 1.f;

  bool fog = true;
  FogMode fogMode = FogMode::ExponentialSquared;
  Color fogColor{0.78f, 0.86f, 0.93f};  // matches the horizon so distance melts into sky
  float fogDensity = 0.012f;
  float fogStartDistance = 20.f;  // linear fog
  float fogEndDistance = 200.f;

  // Scene brightness before tone mapping.
  float exposure = 1.f;

  static RenderSettings& Current();
  static void Reset();
};

}  // namespace engine
