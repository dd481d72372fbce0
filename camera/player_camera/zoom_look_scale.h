#pragma once
// How much slower the view should turn when the field of view narrows: the ratio of the
// views' half-widths, so a drag moves the aim point across the same share of the screen
// at any zoom.
namespace VarnelFPSRuntime::SystemModules::CameraSystems {

// tan(fov / 2) / tan(baseFov / 2), kept within [kMinZoomLookScale, 1] for narrower views;
// 1 for a view no narrower than the base or for angles no lens has (0, 180 or more, NaN).
inline constexpr float kMinZoomLookScale = 0.02f;
float ZoomLookScale(float fov, float baseFov);

}  // namespace VarnelFPSRuntime::SystemModules::CameraSystems
