/*
 * Create opens a hidden window on SDL's offscreen driver, makes a context on it, starts a device
 * and passes the surface size to Screen. The object owns all three, and teardown goes the other
 * way: device, context, window. A step that fails gives null after releasing what was built before
 * it.
 */
#include "engine/platform/offscreen.h"

#include <epoxy/gl.h>
#include <SDL.h>

#include "engine/platform/screen.h"
#include "engine/render/gpu_context.h"

namespace engine {

std::unique_ptr<OffscreenGL> OffscreenGL::Create(int w, int h, std::string* error, GLApi api) {
  auto fail = [&](std::string why) -> std::unique_ptr<OffscreenGL> {
    if (error) *error = std::move(why);
    return nullptr;
  };
  if (SDL_VideoInit("offscreen") != 0) return fail(std::string("no offscreen video driver: ") + SDL_GetError());
  std::unique_ptr<OffscreenGL> g(new OffscreenGL());
  g->api_ = api;
  g->width_ = w > 0 ? w : 1;
  g->height_ = h > 0 ? h : 1;
  RequestGLContext(api);
  SDL_Window* win = SDL_CreateWindow("offscreen", 0, 0, g->width_, g->height_, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!win) {
    SDL_VideoQuit();
    return fail(std::string("no window: ") + SDL_GetError());
  }
  g->window_ = win;
  SDL_GLContext ctx = SDL_GL_CreateContext(win);
  if (!ctx) return fail("no " + GLApiName(api) + " context: " + SDL_GetError());  // ~OffscreenGL cleans up
  g->context_ = ctx;
  SDL_GL_MakeCurrent(win, ctx);
  // A driver may hand back another kind than was asked; drawing on it would pass off
  // one path's picture as the other's.
  if (epoxy_is_desktop_gl() != (api == GLApi::Desktop))
    return fail("asked for " + GLApiName(api) + ", the driver gave " + (epoxy_is_desktop_gl() ? "desktop GL" : "GLES"));
  g->device_ = CreateGLRenderDevice();
  if (!g->device_) return fail("the GL device did not start");
  Screen::SetSurface(g->width_, g->height_, 96.f, ScreenRect(0, 0, float(g->width_), float(g->height_)));
  return g;
}

// The device goes first because its GL objects belong to the context. A set window_ also means
// that SDL_VideoQuit is still owed; Create calls it itself when no window was made.
OffscreenGL::~OffscreenGL() {
  device_.reset();
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
  if (window_) SDL_VideoQuit();
}

void OffscreenGL::Finish() { glFinish(); }

bool OffscreenGL::RecreateContext(std::string* error) {
  ReleaseGpuObjects();
  const bool wasActive = ActiveRenderDevice() == device_.get();
  if (wasActive) SetActiveRenderDevice(nullptr);
  device_.reset();
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  // Nulled at once, so the destructor does not delete the context a second time if making the new
  // one fails.
  context_ = nullptr;
  auto* win = static_cast<SDL_Window*>(window_);
  RequestGLContext(api_);
  SDL_GLContext ctx = SDL_GL_CreateContext(win);
  if (!ctx) {
    if (error) *error = std::string("no new context: ") + SDL_GetError();
    return false;
  }
  context_ = ctx;
  SDL_GL_MakeCurrent(win, ctx);
  device_ = CreateGLRenderDevice();
  if (!device_) {
    if (error) *error = "the GL device did not start again";
    return false;
  }
  // The new device takes over as the active one only if the old one was, and does so before
  // RestoreGpuObjects builds anything.
  if (wasActive) SetActiveRenderDevice(device_.get());
  RestoreGpuObjects();
  return true;
}

}  // namespace engine
