#pragma once
// Rendering quality knobs. The settings screen writes them; the renderer reads them
// each frame, so a change shows on the next frame. Anti-aliasing is applied by the
// platform loop (multisampled scene buffer) and also takes effect on the next frame.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/callback.h"

namespace engine {

// Off; Low: hard edges, one cascade; Medium: filtered edges, two cascades (a sharp
// one near the camera); High: wider soft edges, two cascades.
enum class ShadowQuality { Off, Low, Medium, High };
// Texels along a side of the map: 512, 1024, 2048, 4096 (each cascade is capped
// at 2048 when there are two).
enum class ShadowResolution { Low, Medium, High, VeryHigh };

class QualitySettings {
 public:
  static ShadowQuality shadows();
  static void SetShadows(ShadowQuality q);
  // Metres from the camera up to which shadows are drawn; they fade out before it.
  // Non-finite or negative values are refused.
  static float shadowDistance();
  static void SetShadowDistance(float metres);
  static ShadowResolution shadowResolution();
  static void SetShadowResolution(ShadowResolution r);
  static int ShadowMapSize();  // texels along one side for the current resolution
  // MSAA samples: 0, 2, 4 or 8; anything else rounds down to one of those.
  static int antiAliasing();
  static void SetAntiAliasing(int samples);

  // Texture sampling. Anisotropic filtering: 0 off, else the most samples (up to 16; the
  // GPU's own limit applies); `forced` applies it to every texture, not only mipmapped
  // ones. Texture limit: how many of a texture's largest mip levels are skipped (0 full
  // detail .. 3), for memory and bandwidth on weak phones.
  static int anisotropicLevel();
  static bool anisotropicForced();
  static void SetAnisotropicFiltering(int level, bool forced = false);
  static int masterTextureLimit();
  static void SetMasterTextureLimit(int skippedLevels);
  // Grows with every change of the two above, for a renderer to re-apply them.
  static uint64_t textureSettingsSerial();

  // Cheaper shading: an approximate gamma curve and a sky without the sun's halo.
  static bool fastShading();
  static void SetFastShading(bool on);

  // Fraction of the screen's width and height at which the 3-D scene is drawn (the UI
  // always draws at full size): 1 = full resolution, down to the floor (0.5 unless set
  // lower). Out-of-range values are clamped, non-finite ones refused. The dynamic
  // resolution controller moves it when it is on; a preset change puts it back to 1.
  static float renderScale();
  static void SetRenderScale(float scale);
  static bool dynamicResolution();
  static void SetDynamicResolution(bool on);
  static constexpr float kMinRenderScale = 0.5f;
  // A rasteriser that runs on the CPU pays for every pixel and has no other way to keep
  // its frame rate: the platform loop lets the scene go down this far there.
  static constexpr float kSoftwareRenderScaleFloor = 0.35f;
  static constexpr float kLowestRenderScale = 0.25f;  // what a floor may be set to
  static float renderScaleFloor();
  // Clamped to [kLowestRenderScale, 1], non-finite refused; a scale below it is raised.
  static void SetRenderScaleFloor(float floor);

  // Named presets, lowest first. SetQualityLevel overwrites every knob above.
  static const std::vector<std::string>& names();
  static int GetQualityLevel();
  static void SetQualityLevel(int index);  // out of range: logged and ignored

  // Fires after any change, with no arguments; read the new values from here.
  static CallbackList<>& changed();
};

}  // namespace engine
