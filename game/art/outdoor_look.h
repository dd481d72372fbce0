#pragma once
// The sky, clouds, fog and ambient light of the outdoor maps, from the palette: set
// once by a map's builder over the renderer's defaults.
namespace outpost::art {

void ApplyOutdoorLook();

}  // namespace outpost::art
