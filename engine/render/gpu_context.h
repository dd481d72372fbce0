#pragma once
// The GL context's life as the holders of GPU objects see it. A phone may take the
// context away while the app is in the background; the desktop loses it only to a
// driver reset. Whoever owns the context (the platform loop, OffscreenGL) calls
// ReleaseGpuObjects while the old context (or already its replacement) is current,
// makes the new device, then RestoreGpuObjects. Every holder of GL names outside the
// render device (the canvas renderer, the immediate-mode GUI) frees them on Lost and
// makes them again from its sources, at once or when next drawn. The render device
// itself is rebuilt whole: meshes and textures keep their data on the CPU, so a fresh
// device uploads them again on first use.
#include <functional>

#include "engine/base/callback.h"

namespace engine {

enum class GpuContextChange { Lost, Restored };

CallbackToken AddGpuContextListener(std::function<void(GpuContextChange)> listener);
bool RemoveGpuContextListener(CallbackToken token);
// Deleting names the current context does not know is harmless in GL, so Lost may
// run in the replacement context too.
void ReleaseGpuObjects();
void RestoreGpuObjects();
// How many times the GPU objects were rebuilt in this process (logs, tests).
int GpuContextGeneration();

}  // namespace engine
