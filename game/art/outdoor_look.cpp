#include "game/art/outdoor_look.h"

#include "engine/render/render_settings.h"
#include "game/art/palette.h"

namespace outpost::art {

void ApplyOutdoorLook() {
  const Palette& p = CurrentPalette();
  engine::RenderSettings::Reset();
  engine::RenderSettings& rs = engine::RenderSettings::Current();
  rs.skyZenithColor = p.skyZenith;
  rs.skyHorizonColor = p.skyHorizon;
  rs.skyGroundColor = p.skyGround;
  rs.cloudColor = p.cloud;
  rs.cloudCover = 0.55f;
  rs.ambientSkyColor = p.ambientSky;
  rs.ambientGroundColor = p.ambientGround;
  rs.fog = true;
  rs.fogMode = engine::FogMode::ExponentialSquared;
  rs.fogColor = p.fog;
  // A light haze: the far wall of the compound (60 m) keeps most of its contrast,
  // the plain beyond it fades into the horizon.
  rs.fogDensity = 0.0095f;
}

}  // namespace outpost::art
