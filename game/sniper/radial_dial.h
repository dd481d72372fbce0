#pragma once
// The zoom dial's arithmetic: its angle between two limits, the camera's field of view
// and the zoom label it gives.
#include <string>

namespace outpost {

struct RadialDial {
  float zMin = 130, zMax = 230;  // degrees
  float speed = 5;               // degrees a drag step turns
  float zoomFactor = 4;          // the label's largest zoom
  float minFOV = 10;             // field of view at zMin
  float angle = 230;

  // One drag step (up turns towards zMax); true when a tick should sound (the dial
  // ended away from both limits).
  bool Drag(float dragY);
  // 0 at zMin, 1 at zMax; 0 for limits that span nothing.
  float Value() const;
  // Field of view kept within the gun's bounds.
  float Fov(float gunMinFov, float gunMaxFov) const;
  // "2.0X".
  std::string Label() const;
};

}  // namespace outpost
