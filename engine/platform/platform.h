#pragma once
// The window and the frame loop. RunLoop owns the SDL2 window and GL context (desktop
// GL 3.3 core, or GLES 3.0 on Android and with `gles`) or, headless, nothing at all,
// and drives the world one frame at a time:
//
//   events -> event hooks -> pre-tick hooks -> world.Tick -> every enabled camera
//   (by depth) -> render passes (by order) -> screenshot -> swap -> frame-rate cap
//
// Headless runs the same loop with the null renderer, a fixed delta per frame and no
// sleeping; there is no GL context, so render passes must check HasGLContext()
// before touching GL. A headless run that takes a screenshot draws with the GL device
// into an offscreen context instead (no window, no display needed), so there the
// passes do draw. Game time pauses while the window has lost focus, is minimised
// or the app is in the background (World::SetPaused).
//
// Other engine modules plug in through the hooks below; they may be added before
// RunLoop starts or from inside hooks (an entry added during dispatch first runs on
// the next frame). A hook that throws is logged once and skipped for that frame.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/gl_api.h"
#include "engine/platform/quality_settings.h"
#include "engine/platform/screen.h"

union SDL_Event;

namespace engine {

class World;

struct AppOptions {
  bool headless = false;
  int frames = -1;          // > 0: stop after this many frames (or take the screenshot then)
  std::string screenshot;   // PNG written after frame `frames` (frame 1 if frames <= 0)
  int width = 1280, height = 720;
  bool fullscreen = false;
  bool vsync = true;
  int fpsCap = 0;           // <= 0: no cap
  float headlessDelta = 1 / 60.f;  // seconds per frame headless and while taking a screenshot
  // The phone's kind of context on the desktop too (window and offscreen capture);
  // Android always opens GLES.
  bool gles = false;
  // In (0, 1]: the 3-D scene at this fraction of the screen for the whole run, dynamic
  // resolution off (a screenshot of what a slow machine shows); otherwise dynamic.
  float renderScale = 0;
};

// Reads --headless, --frames N, --screenshot FILE, --width N, --height N,
// --fullscreen, --no-vsync, --fps N, --gles. Arguments it does not know are returned
// in `rest` (when given) in their order; bad numbers are logged and ignored.
AppOptions ParseAppOptions(int argc, const char* const* argv, std::vector<std::string>* rest = nullptr);

// Runs until the window closes, RequestQuit() is called, or `frames` frames have
// run. Returns the process exit code: 0 on a clean quit, 1 when no window or GL
// context could be made (a windowed run with no display among them) or a screenshot
// could not be taken or written. Not re-entrant.
int RunLoop(World& world, const AppOptions& options);
// Ends RunLoop after the current frame.
void RequestQuit();
bool IsRunning();

// ---- hooks ----
using HookToken = uint64_t;
using EventHook = std::function<void(const union SDL_Event&)>;
HookToken AddEventHook(EventHook hook);                 // every SDL event, before the loop reacts to it
HookToken AddPreTickHook(std::function<void()> hook);   // before each world.Tick
// After the 3-D cameras, in ascending order (UI canvas 100, immediate-mode GUI 200).
// On entry GL is in a plain state: framebuffer 0, full viewport, no program bound,
// blending, depth test, culling and scissor off.
HookToken AddRenderPass(int order, std::function<void()> pass);
HookToken AddStartupHook(std::function<void()> hook);   // once the window and context exist, before frame 1
HookToken AddShutdownHook(std::function<void()> hook);  // when RunLoop ends, while the context still exists
bool RemoveHook(HookToken token);                       // any kind; false if unknown

// ---- the running app ----
bool IsHeadless();        // true outside RunLoop too, until a window is open
bool HasGLContext();
// The kind of the current context (Desktop while there is none).
GLApi CurrentGLApi();
void* NativeWindow();     // SDL_Window*, null headless
void* NativeGLContext();  // SDL_GLContext, null headless
// Frames run by the current RunLoop so far.
uint64_t FrameIndex();
// Between the phone's "entering background" and "entered foreground" events. On the
// way out the world pauses (components hear OnApplicationPause; the audio listener
// pauses the device) and the preferences are checkpointed into their file, since a
// backgrounded app may be killed without another word. Coming back unpauses the
// world; what the game paused on the way out (the level's pause panel) stays paused.
bool InBackground();
// Throws away the window's GL context with every GPU object and builds both again
// at the start of the next frame (what a driver reset or a phone that dropped the
// context needs; the loop does it by itself when the old context will not come back).
void RequestGLContextRebuild();
// Puts the phone's lifecycle event into SDL's queue, as Android's activity does (the
// debug console and tests play a trip to the background with it).
enum class LifecycleEvent { WillEnterBackground, DidEnterBackground, WillEnterForeground, DidEnterForeground };
bool PushLifecycleEvent(LifecycleEvent e);

}  // namespace engine
