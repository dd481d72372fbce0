#pragma once
// What controllers and weapons ask of whatever zooms the view: both camera families
// (the first-person camera control and the player camera) answer it, so a controller
// can read the zoom state without depending on the camera's library.
#include "engine/base/callback.h"

namespace VarnelFPSRuntime::SystemModules::ControllerModules {

class ICameraZoom {
 public:
  virtual ~ICameraZoom() = default;
  virtual void ZoomIn() = 0;
  virtual void ZoomOut() = 0;
  virtual bool IsZooming() const = 0;
};

}  // namespace VarnelFPSRuntime::SystemModules::ControllerModules
