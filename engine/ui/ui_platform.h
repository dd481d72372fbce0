#pragma once
// Hooks the UI into the platform loop. Separate from engine_ui (library
// engine_ui_platform) so that the UI and its tests build without the window layer.
namespace engine::ui {

// The canvas pass at render order 100, the immediate-mode pass at 200 (desktop GL
// windows only), SDL mouse/finger/keyboard/text events into the event system, the
// screen size and safe area from engine::Screen, and the on-screen keyboard for text
// fields. Call once before RunLoop (calling again does nothing); safe headless.
void InstallPlatformHooks();

// Finger ids from SDL are arbitrary 64-bit numbers; the UI numbers touches 0, 1, ...
// in the order they land, reusing the lowest free number.
int TouchPointerId(long long sdlFingerId, bool allocate);
void ReleaseTouchPointerId(long long sdlFingerId);

}  // namespace engine::ui
