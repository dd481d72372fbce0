/*
 * Runs the main loop: RunLoop picks a headless or a windowed run, and a frame goes through
 * pre-tick hooks, World::Tick, the render pipeline and the render-pass hooks, with events handled
 * first when there is a window. The hook table and the App state are process-wide statics, which
 * the free functions at the end read or set; a request to quit or rebuild the context is a flag
 * that the loop picks up later. Startup hooks run once a render device is active, shutdown hooks
 * before teardown. Nothing here locks, so hooks and requests belong on the loop's thread.
 */
#include "engine/platform/platform.h"

// epoxy before SDL: SDL must never pull in its own GL header.
#include <epoxy/gl.h>
#include <SDL.h>
#include <stb_image_write.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <thread>

#include "engine/base/log.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/gpu_context.h"
#include "engine/platform/dynamic_resolution.h"
#include "engine/platform/start_times.h"
#include "engine/platform/frame_stats.h"
#include "engine/platform/offscreen.h"
#include "engine/platform/quality_settings.h"
#include "engine/render/render_device.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/render_stats.h"
#include "engine/scene/world.h"

namespace engine {

// ---------------------------------------------------------------------------- hooks

namespace {

// The order of these values is the first sort key of the hook table, so hooks of one kind lie
// together.
enum class HookKind : uint8_t { Event, PreTick, RenderPass, Startup, Shutdown };

// Event hooks fill `event`, the other kinds fill `plain`, and the one not used stays empty. `live`
// turns false on removal, though the entry may stay in the table until no dispatch is running.
struct Hook {
  HookToken token;
  HookKind kind;
  int order;
  EventHook event;
  std::function<void()> plain;
  bool live;
};

// `next` starts at 1 because 0 is what the Add functions return for an empty callable. `depth`
// counts the dispatches in progress, which nest when a hook sets off another one.
struct HookTable {
  std::vector<Hook> hooks;
  HookToken next = 1;
  int depth = 0;
};
HookTable& Hooks() {
  static HookTable t;
  return t;
}

HookToken AddHook(Hook h) {
  auto& t = Hooks();
  const HookToken token = t.next++;
  h.token = token;
  h.live = true;
  t.hooks.push_back(std::move(h));
  // Kept in (kind, order) order so dispatch needs no sort; stable keeps adding order
  // among equal orders.
  std::stable_sort(t.hooks.begin(), t.hooks.end(), [](const Hook& a, const Hook& b) {
    if (a.kind != b.kind) return a.kind < b.kind;
    return a.order < b.order;
  });
  return token;
}

// A hook removed during a dispatch stays as a dead entry until the outermost Dispatch has brought
// depth back to 0 and calls this again.
void Compact() {
  auto& t = Hooks();
  if (t.depth == 0) std::erase_if(t.hooks, [](const Hook& h) { return !h.live; });
}

// Calls every live hook of a kind that existed when the dispatch began. Copies the
// callable first: a hook may add hooks, which can move the table.
template <class Call>
void Dispatch(HookKind kind, Call call) {
  auto& t = Hooks();
  // Tokens stay valid when the table moves, which pointers and indices would not. A hook added
  // during the dispatch waits for the next one, and a hook removed before its turn is skipped by
  // the lookup below.
  std::vector<HookToken> tokens;
  for (auto& h : t.hooks)
    if (h.kind == kind && h.live) tokens.push_back(h.token);
  ++t.depth;
  for (HookToken tok : tokens) {
    const Hook* found = nullptr;
    for (auto& h : t.hooks)
      if (h.token == tok) found = &h;
    if (!found || !found->live) continue;
    Hook copy = *found;
    // An exception ends only the hook that threw: the later hooks still run and depth is still
    // brought down. The log key holds the token, so two failing hooks are reported separately.
    try {
      call(copy);
    } catch (const std::exception& e) {
      log::Once(LogLevel::Error, "hook-throw-" + std::to_string(tok), std::string("platform: a hook threw: ") + e.what());
    } catch (...) {
      log::Once(LogLevel::Error, "hook-throw-" + std::to_string(tok), "platform: a hook threw");
    }
  }
  --t.depth;
  Compact();
}

void RunPlain(HookKind kind) {
  Dispatch(kind, [](const Hook& h) {
    if (h.plain) h.plain();
  });
}

}  // namespace

// Gives 0 for an empty callable, and the table is left alone. `order` stays 0 from the value
// initialisation, so event hooks run in the order they were added.
HookToken AddEventHook(EventHook hook) {
  if (!hook) return 0;
  Hook h{};
  h.kind = HookKind::Event;
  h.event = std::move(hook);
  return AddHook(std::move(h));
}
static HookToken AddPlain(HookKind kind, int order, std::function<void()> fn) {
  if (!fn) return 0;
  Hook h{};
  h.kind = kind;
  h.order = order;
  h.plain = std::move(fn);
  return AddHook(std::move(h));
}
HookToken AddPreTickHook(std::function<void()> hook) { return AddPlain(HookKind::PreTick, 0, std::move(hook)); }
HookToken AddRenderPass(int order, std::function<void()> pass) {
  return AddPlain(HookKind::RenderPass, order, std::move(pass));
}
HookToken AddStartupHook(std::function<void()> hook) { return AddPlain(HookKind::Startup, 0, std::move(hook)); }
HookToken AddShutdownHook(std::function<void()> hook) { return AddPlain(HookKind::Shutdown, 0, std::move(hook)); }

// Only marks the hook and leaves the erasing to Compact. Returning straight after it matters,
// since an erase invalidates the iterators of this loop. Token 0, or a token already removed,
// gives false.
bool RemoveHook(HookToken token) {
  for (auto& h : Hooks().hooks) {
    if (h.token == token && h.live) {
      h.live = false;
      Compact();
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------------------- options

AppOptions ParseAppOptions(int argc, const char* const* argv, std::vector<std::string>* rest) {
  AppOptions o;
  // Steps over the value even when it does not parse, so a bad number is not taken for the next
  // argument. `out` changes only if the whole text is a number: "--width 12px" stops at the p and
  // keeps the default.
  auto number = [&](int& i, const char* flag, auto& out) {
    if (i + 1 >= argc) {
      log::Warning(std::string("options: ") + flag + " needs a value");
      return;
    }
    const std::string_view v(argv[++i]);
    std::remove_reference_t<decltype(out)> x{};
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), x);
    if (ec != std::errc() || p != v.data() + v.size()) {
      log::Warning(std::string("options: ") + flag + " '" + std::string(v) + "' is not a number; ignored");
      return;
    }
    out = x;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string_view a(argv[i] ? argv[i] : "");
    if (a == "--headless") o.headless = true;
    else if (a == "--frames") number(i, "--frames", o.frames);
    else if (a == "--screenshot") {
      if (i + 1 < argc) o.screenshot = argv[++i];
      else log::Warning("options: --screenshot needs a file name");
    } else if (a == "--width") number(i, "--width", o.width);
    else if (a == "--height") number(i, "--height", o.height);
    else if (a == "--fullscreen") o.fullscreen = true;
    else if (a == "--no-vsync") o.vsync = false;
    else if (a == "--fps") number(i, "--fps", o.fpsCap);
    else if (a == "--gles") o.gles = true;
    else if (rest) rest->emplace_back(a);
  }
  // One bad side replaces both: --width 0 --height 900 gives 1280x720, not 1280x900.
  if (o.width <= 0 || o.height <= 0) {
    log::Warning("options: window size must be positive; using 1280x720");
    o.width = 1280;
    o.height = 720;
  }
  return o;
}

// ---------------------------------------------------------------------------- loop state

namespace {

// State of the single loop, shared by both kinds of run and the accessors at the end. In a
// headless capture `context` is borrowed from the OffscreenGL and must not be deleted through this
// struct; `window` stays null there.
struct App {
  bool running = false;
  bool quit = false;
  bool headless = true;
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  GLApi api = GLApi::Desktop;
  uint64_t frame = 0;
  bool background = false;
  bool rebuildContext = false;
};
App& A() {
  static App a;
  return a;
}

// Accepts (0, 1] and turns anything else into 1/60: 0, NaN and 2 seconds all fall back, while
// exactly 1 passes.
float SafeDelta(float d) { return (std::isfinite(d) && d > 0 && d <= 1.f) ? d : 1 / 60.f; }

// Encodes into a neighbouring ".tmp" file and renames it, so an encode that fails half way leaves
// no broken image under the wanted name. `rgba` must hold w * h * 4 bytes in tightly packed rows.
bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int w, int h) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path target(path);
  // An error here is not reported by itself; if the directory is really missing, the write below
  // fails and logs.
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  const std::string tmp = path + ".tmp";
  if (!stbi_write_png(tmp.c_str(), w, h, 4, rgba.data(), w * 4)) {
    log::Error("screenshot: can't write '" + path + "'");
    fs::remove(tmp, ec);
    return false;
  }
  fs::rename(tmp, target, ec);
  if (ec) {
    log::Error("screenshot: can't move the image into '" + path + "': " + ec.message());
    return false;
  }
  log::Info("screenshot: wrote " + path + " (" + std::to_string(w) + "x" + std::to_string(h) + ")");
  return true;
}

// The world quits first, then the hooks run. After a failed context rebuild there is no active
// render device at this point, so a shutdown hook has to allow for that.
void Shutdown(World& world) {
  world.Quit();
  RunPlain(HookKind::Shutdown);
}

using Clock = std::chrono::steady_clock;

bool IsWindowlessDriver(std::string_view driver) { return driver == "offscreen" || driver == "dummy"; }

int RunHeadless(World& world, const AppOptions& o) {
  App& a = A();
  a.headless = true;
  // A screenshot without a window is drawn by the real GL device into an offscreen
  // context; everything else runs on the null renderer.
  const bool capture = !o.screenshot.empty();
  std::unique_ptr<OffscreenGL> gl;
  if (capture) {
    std::string why;
    gl = OffscreenGL::Create(o.width, o.height, &why, o.gles ? GLApi::ES : GLApi::Desktop);
    // No hook has run and no device is active yet, so this return owes no Shutdown.
    if (!gl) {
      log::Error("screenshot: a headless run draws it offscreen, but no offscreen GL context can be made here (" +
                 why + ")");
      return 1;
    }
  }
  // Exactly one of `gl` and `nullDevice` is set, and `device` refers into it, so both have to
  // outlive the loop.
  std::unique_ptr<RenderDevice> nullDevice = gl ? nullptr : CreateNullRenderDevice();
  RenderDevice& device = gl ? gl->device() : *nullDevice;
  if (gl) {
    a.context = static_cast<SDL_GLContext>(gl->nativeContext());
    a.api = o.gles ? GLApi::ES : GLApi::Desktop;
  }
  Screen::SetSurface(o.width, o.height, 96.f, ScreenRect(0, 0, float(o.width), float(o.height)));
  Screen::SetFullScreenState(false);
  SetActiveRenderDevice(&device);
  RenderPipeline pipeline;
  RunPlain(HookKind::Startup);
  const float dt = SafeDelta(o.headlessDelta);
  // Frames count from 1, as a.frame is raised before any work: --frames 30 captures the 30th
  // frame, and without --frames the first one is taken.
  const uint64_t captureFrame = uint64_t(o.frames > 0 ? o.frames : 1);
  int exitCode = 0;
  // Without a capture or a frame limit only a quit request or an exception ends this loop. It does
  // no pacing: frames follow each other at once, each ticking the world by the same dt.
  while (!a.quit) {
    try {
      const auto t0 = Clock::now();
      ++a.frame;
      RunPlain(HookKind::PreTick);
      world.Tick(dt);
      pipeline.RenderFrame(world, device, Screen::width(), Screen::height());
      RunPlain(HookKind::RenderPass);
      const float ms = std::chrono::duration<float, std::milli>(Clock::now() - t0).count();
      RenderStats::Mutable().frameCpuMs = ms;
      FrameStats::Record(ms);
    } catch (const std::exception& e) {
      // Dispatch catches what hooks throw, so an exception that gets here came from the world, the
      // pipeline or the code around them. The run still goes through Shutdown.
      log::Error(std::string("platform: frame ") + std::to_string(a.frame) + " threw: " + e.what());
      exitCode = 1;
      break;
    }
    // Taken after the render passes, so what they draw is part of the picture.
    if (capture && a.frame >= captureFrame) {
      std::vector<uint8_t> px;
      int w = 0, h = 0;
      if (!device.ReadScreen(px, w, h) || !WritePng(o.screenshot, px, w, h)) exitCode = 1;
      break;
    }
    if (o.frames > 0 && a.frame >= uint64_t(o.frames)) break;
  }
  Shutdown(world);  // the context is still current for the hooks
  // The active device and the borrowed context are cleared before `gl` goes, so neither is left
  // pointing at something destroyed.
  SetActiveRenderDevice(nullptr);
  a.context = nullptr;
  a.api = GLApi::Desktop;
  gl.reset();
  return exitCode;
}

// Publishes the drawable size, the dpi and the pixels per window unit. It runs every frame, so a
// resize or a move to another display needs no event of its own. A drawable 2560 wide in a window
// 1280 wide gives ppp 2, and 192 dpi if the display reports none.
void UpdateSurface(SDL_Window* w) {
  int dw = 0, dh = 0, ww = 0, wh = 0;
  SDL_GL_GetDrawableSize(w, &dw, &dh);
  SDL_GetWindowSize(w, &ww, &wh);
  float dpi = 0;
  const int display = SDL_GetWindowDisplayIndex(w);
  if (display < 0 || SDL_GetDisplayDPI(display, &dpi, nullptr, nullptr) != 0) dpi = 0;
  const float ppp = ww > 0 ? float(dw) / float(ww) : 1.f;
  if (!(dpi > 0)) dpi = 96.f * ppp;
  // The rectangle keeps at least one pixel a side when the drawable is empty, while dw and dh are
  // passed on as they are.
  Screen::SetSurface(dw, dh, dpi, ScreenRect(0, 0, float(std::max(dw, 1)), float(std::max(dh, 1))), ppp);
  const uint32_t flags = SDL_GetWindowFlags(w);
  Screen::SetFullScreenState((flags & SDL_WINDOW_FULLSCREEN) != 0);
}

// Setup goes from SDL to window, context, device and startup hooks, and an early return undoes
// just the steps already taken. After the setup every way out of the loop leads through the one
// teardown at the end.
int RunWindowed(World& world, const AppOptions& o) {
  App& a = A();
#ifdef __ANDROID__
  SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
#endif
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
    log::Error(std::string("platform: SDL video could not start: ") + SDL_GetError());
    return 1;
  }
  // With no display SDL falls back, unasked, to a video driver that draws nowhere: the
  // window "opens", nobody sees it and the loop runs until killed. Only a driver chosen
  // on purpose (SDL_VIDEODRIVER) may be one of those.
  if (const char* driver = SDL_GetCurrentVideoDriver(); driver && IsWindowlessDriver(driver)) {
    // An empty hint counts as not asked for.
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (!asked || !*asked) {
      log::Error(std::string("platform: no display to open a window on (SDL found only its '") + driver +
                 "' driver); run with --headless, or set SDL_VIDEODRIVER to use that driver anyway");
      SDL_Quit();
      return 1;
    }
  }
#ifdef __ANDROID__
  const GLApi api = GLApi::ES;
#else
  const GLApi api = o.gles ? GLApi::ES : GLApi::Desktop;
#endif
  // SDL reads these attributes while it creates the window and the context, so they have to be set
  // before both.
  RequestGLContext(api);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN;
#ifdef __ANDROID__
  flags |= SDL_WINDOW_FULLSCREEN;
#else
  if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
#endif
  a.window = SDL_CreateWindow("Outpost Strike", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
  if (!a.window) {
    log::Error(std::string("platform: no window: ") + SDL_GetError());
    SDL_Quit();
    return 1;
  }
  a.context = SDL_GL_CreateContext(a.window);
  if (!a.context) {
    log::Error("platform: no " + GLApiName(api) + " context: " + SDL_GetError());
    SDL_DestroyWindow(a.window);
    a.window = nullptr;
    SDL_Quit();
    return 1;
  }
  SDL_GL_MakeCurrent(a.window, a.context);
  auto device = CreateGLRenderDevice();
  if (!device) {
    SDL_GL_DeleteContext(a.context);
    SDL_DestroyWindow(a.window);
    a.context = nullptr;
    a.window = nullptr;
    SDL_Quit();
    return 1;
  }
  // Set only now that window, context and device exist, so a failed start leaves IsHeadless true.
  a.headless = false;
  a.api = api;
  SetActiveRenderDevice(device.get());
  RenderPipeline pipeline;

  Screen::SetVSyncCount(o.vsync ? 1 : 0);
  if (o.fpsCap > 0) Screen::SetTargetFrameRate(o.fpsCap);
  // -1 differs from both values set above, so the first frame always applies the swap interval.
  int appliedVsync = -1;
  // Starting from the current serial means that only requests made from here on, those of startup
  // hooks included, change the window.
  uint64_t appliedRequest = Screen::requests().serial;
  UpdateSurface(a.window);
  {
    // The display's modes, for the resolution choice in the settings.
    std::vector<Resolution> modes;
    // Falls back to display 0 when SDL cannot tell which display the window is on.
    const int display = std::max(0, SDL_GetWindowDisplayIndex(a.window));
    for (int i = 0, n = SDL_GetNumDisplayModes(display); i < n; ++i) {
      SDL_DisplayMode m{};
      if (SDL_GetDisplayMode(display, i, &m) == 0) modes.push_back(Resolution{m.w, m.h, m.refresh_rate});
    }
    SDL_DisplayMode cur{};
    const int rate = SDL_GetCurrentDisplayMode(display, &cur) == 0 ? cur.refresh_rate : 0;
    Screen::SetResolutions(std::move(modes), rate);
  }
  RunPlain(HookKind::Startup);

  const bool capture = !o.screenshot.empty();
  const uint64_t captureFrame = uint64_t(o.frames > 0 ? o.frames : 1);
  const float fixedDt = SafeDelta(o.headlessDelta);
  // Losing the focus pauses the world but it is still drawn; minimising or going to the background
  // stops the drawing too. The states are kept apart because one can end while another still
  // holds.
  bool focusLost = false, minimized = false;
  bool& background = a.background;
  background = false;
  // Android sends "will" and "did" for each crossing; the first one does the work.
  auto toBackground = [&] {
    if (background) return;
    background = true;
    log::Info("platform: entering the background");
    world.SetPaused(true);
    // Done on the way out, because a phone may kill an app in the background without another
    // event.
    PlayerPrefs::Checkpoint();
  };
  auto toForeground = [&] {
    if (!background) return;
    background = false;
    log::Info("platform: back in the foreground");
    // A phone may have dropped the context while we were away.
    if (SDL_GL_MakeCurrent(a.window, a.context) != 0) a.rebuildContext = true;
  };
  // A new context in place of the old, every GPU object made again from its sources.
  auto rebuildContext = [&]() -> bool {
    // Teardown runs from the dependants down: GPU objects, the active pointer, the device, then
    // the context. The new objects are restored only once the new device is active. If either
    // creation fails, runFrame ends the run with exit code 1.
    a.rebuildContext = false;
    ReleaseGpuObjects();
    SetActiveRenderDevice(nullptr);
    device.reset();
    SDL_GL_DeleteContext(a.context);
    // Stores null on failure, which tells the teardown after the loop that there is no context
    // left to delete.
    a.context = SDL_GL_CreateContext(a.window);
    if (!a.context) {
      log::Error("platform: the GL context could not be made again: " + std::string(SDL_GetError()));
      return false;
    }
    SDL_GL_MakeCurrent(a.window, a.context);
    device = CreateGLRenderDevice();
    if (!device) return false;
    SetActiveRenderDevice(device.get());
    // Makes the frame set the swap interval again, as the new context has not been given it.
    appliedVsync = -1;
    RestoreGpuObjects();
    return true;
  };
  int exitCode = 0;
  Uint64 last = SDL_GetPerformanceCounter();
  const double freq = double(SDL_GetPerformanceFrequency());
  auto nextFrame = Clock::now();
  DynamicResolution dynres;
  // A rasteriser on the CPU pays for every pixel and has nothing else to give: its
  // scene may go lower, and starts at the bottom (it would only step down there over
  // the first seconds of play), climbing back when there is room. From the second
  // frame: the first is drawn straight to the screen, without making the scaled
  // buffer and the program that stretches it first.
  const bool software = device->isSoftware();
  QualitySettings::SetRenderScaleFloor(software ? QualitySettings::kSoftwareRenderScaleFloor
                                                : QualitySettings::kMinRenderScale);
  // The floor has to be set before Reset, which clamps the starting scale to it.
  dynres.SetMinScale(QualitySettings::renderScaleFloor());
  dynres.Reset(software ? QualitySettings::renderScaleFloor() : QualitySettings::renderScale());
  // A scale given in the options is held for the run, for a capture too: the automatic changes are
  // off, and the floor is lowered first when the wanted scale lies under it.
  if (std::isfinite(o.renderScale) && o.renderScale > 0) {
    QualitySettings::SetDynamicResolution(false);
    QualitySettings::SetRenderScaleFloor(std::min(QualitySettings::renderScaleFloor(), o.renderScale));
    QualitySettings::SetRenderScale(o.renderScale);
  } else if (capture) {
    // A scripted capture is one exact picture: drawn at full resolution.
    QualitySettings::SetDynamicResolution(false);
  }

  // One frame; false ends the run.
  auto runFrame = [&]() -> bool {
    const auto t0 = Clock::now();
    ++a.frame;

    // ---- events ----
    SDL_Event e;
    // Event hooks see an event before the switch does, and nothing they return keeps it from the
    // loop's own handling.
    while (SDL_PollEvent(&e)) {
      Dispatch(HookKind::Event, [&](const Hook& h) {
        if (h.event) h.event(e);
      });
      switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING: a.quit = true; break;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND: toBackground(); break;
        case SDL_APP_WILLENTERFOREGROUND:
        case SDL_APP_DIDENTERFOREGROUND: toForeground(); break;
        case SDL_WINDOWEVENT:
          switch (e.window.event) {
            case SDL_WINDOWEVENT_CLOSE: a.quit = true; break;
            case SDL_WINDOWEVENT_FOCUS_LOST: focusLost = true; break;
            case SDL_WINDOWEVENT_FOCUS_GAINED: focusLost = false; break;
            case SDL_WINDOWEVENT_MINIMIZED: minimized = true; break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED: minimized = false; break;
            default: break;
          }
          break;
        default: break;
      }
    }
    // Checked once the queue is empty, so hooks still get the events that came after the quit.
    // This frame is neither ticked nor drawn.
    if (a.quit) return false;
    // In the background the flag is left set and the rebuild waits for the first frame after the
    // return.
    if (a.rebuildContext && !background && !rebuildContext()) {
      exitCode = 1;
      return false;
    }
    // A scripted capture is a picture of the scene, not of whoever had focus.
    world.SetPaused(!capture && (focusLost || minimized || background));

    // ---- requests from Screen ----
    if (Screen::requests().serial != appliedRequest) {
      const auto& r = Screen::requests();
      appliedRequest = r.serial;
#ifndef __ANDROID__
      // The size is left out of a fullscreen request, because the desktop fullscreen mode takes
      // the display's own size.
      if (r.width > 0 && r.height > 0 && !r.fullScreen) SDL_SetWindowSize(a.window, r.width, r.height);
      SDL_SetWindowFullscreen(a.window, r.fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
      Screen::SizeRequestApplied();
#endif
    }
    if (Screen::vSyncCount() != appliedVsync) {
      // Noted before the call and kept even if it fails, so an interval the driver refuses is
      // tried once, not on every frame.
      appliedVsync = Screen::vSyncCount();
      if (SDL_GL_SetSwapInterval(appliedVsync) != 0 && appliedVsync)
        log::Once(LogLevel::Info, "vsync", "platform: vertical sync not available here");
    }
    // Comes after the requests, so the tick and the drawing of this frame already use the surface
    // as it now is.
    UpdateSurface(a.window);

    // ---- tick ----
    const Uint64 now = SDL_GetPerformanceCounter();
    float dt = float(double(now - last) / freq);
    last = now;
    // The first frame has no earlier one to be measured from, and a capture needs equal steps to
    // show the same moment on every run.
    if (capture || a.frame == 1) dt = fixedDt;
    RunPlain(HookKind::PreTick);
    // Compared again after the tick to find out whether a scene was activated during it.
    const uint64_t activations = world.sceneActivations();
    world.Tick(dt);
    if (world.sceneActivations() != activations && world.activeScene()) {
      // The time since the start less the time already spent in this frame gives the moment the
      // frame began: 5000 ms with 40 ms spent gives 4960.
      const double startMs = StartTimes::SinceStartMs() -
                             std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
      StartTimes::Switches().Activated(world.activeScene()->name(), startMs, world.lastScenePrebuiltMs());
    }

    // ---- draw ----
    const bool drawing = !(minimized || background);
    if (drawing) {
      pipeline.RenderFrame(world, *device, Screen::width(), Screen::height());
      RunPlain(HookKind::RenderPass);
    }
    // Taken before the swap, so waiting for vertical sync does not count. Hidden frames are
    // measured too.
    RenderStats::Mutable().frameCpuMs = std::chrono::duration<float, std::milli>(Clock::now() - t0).count();

    // Read before the swap, after which the contents of the back buffer are undefined.
    if (capture && a.frame >= captureFrame) {
      std::vector<uint8_t> px;
      int w = 0, h = 0;
      if (!device->ReadScreen(px, w, h) || !WritePng(o.screenshot, px, w, h)) exitCode = 1;
      return false;
    }
    if (drawing) {
      // The two times differ by the swap, which is where a synced frame waits.
      const float workMs = std::chrono::duration<float, std::milli>(Clock::now() - t0).count();
      SDL_GL_SwapWindow(a.window);
      const float frameMs = std::chrono::duration<float, std::milli>(Clock::now() - t0).count();
      FrameStats::Record(frameMs);
      const double endMs = StartTimes::SinceStartMs();
      StartTimes::RecordFirstFrame(endMs);
      StartTimes::Switches().FrameEnded(endMs);
      // Budget: the frame-rate cap if one is set, else 60 fps. A frame that waited on
      // vertical sync reads about one refresh interval: under the step-down line, and
      // its room to step up is judged by the work before the swap.
      if (QualitySettings::dynamicResolution()) {
        const int cap = Screen::targetFrameRate();
        // No cap gives 16.67 ms, so with the default tuning the scale falls above 17.5 ms and
        // rises below 11.67 ms. A cap of 30 gives 33.3 ms.
        const float budget = 1000.f / float(cap > 0 ? cap : 60);
        const bool synced = SDL_GL_GetSwapInterval() != 0;
        // Passed on every time, so a floor changed in the settings during the run takes effect
        // with the next update.
        dynres.SetMinScale(QualitySettings::renderScaleFloor());
        QualitySettings::SetRenderScale(dynres.Update(frameMs, budget, synced ? workMs : frameMs));
      }
    } else {
      SDL_Delay(16);  // hidden: nothing to show, no reason to spin
    }
    // Hidden frames count towards the limit as well, since a.frame rises whether or not anything
    // is drawn.
    if (!capture && o.frames > 0 && a.frame >= uint64_t(o.frames)) return false;

    // ---- pacing ----
    const int cap = Screen::targetFrameRate();
    if (cap > 0 && !capture) {
      // The deadline moves on from the last deadline, not from now, so a sleep that ran long is
      // made up by a shorter one. A cap of 60 adds 16,666,666 ns; while the deadline lies in the
      // past, by up to 100 ms, sleep_until returns at once.
      nextFrame += std::chrono::nanoseconds(1'000'000'000LL / cap);
      const auto t = Clock::now();
      if (nextFrame < t - std::chrono::milliseconds(100)) nextFrame = t;  // fell behind: don't race to catch up
      std::this_thread::sleep_until(nextFrame);
    } else {
      // Keeps the deadline current while there is no cap, so one set later does not start from an
      // old time.
      nextFrame = Clock::now();
    }
    return true;
  };

  while (!a.quit) {
    try {
      if (!runFrame()) break;
    } catch (const std::exception& e) {
      // Game code that throws out of a frame ends the run cleanly rather than
      // unwinding past the GL context.
      log::Error(std::string("platform: frame ") + std::to_string(a.frame) + " threw: " + e.what());
      exitCode = 1;
      break;
    }
  }

  Shutdown(world);
  SetActiveRenderDevice(nullptr);
  device.reset();  // GL objects go while the context is still current
  if (a.context) SDL_GL_DeleteContext(a.context);
  // The statics outlive the run, so they go back to their starting values for the accessors and
  // for another RunLoop.
  a.background = false;
  a.rebuildContext = false;
  SDL_DestroyWindow(a.window);
  a.context = nullptr;
  a.window = nullptr;
  a.headless = true;
  a.api = GLApi::Desktop;
  SDL_Quit();
  return exitCode;
}

}  // namespace

// Refuses a nested call, such as one from a hook. `quit` is cleared on entry, so a request made
// before the run is lost, while one from a startup hook ends it before the first frame. The frame
// number keeps its last value until the next run.
int RunLoop(World& world, const AppOptions& options) {
  App& a = A();
  if (a.running) {
    log::Error("RunLoop: already running");
    return 1;
  }
  a.running = true;
  a.quit = false;
  a.frame = 0;
  world.MakeCurrent();
  const int code = options.headless ? RunHeadless(world, options) : RunWindowed(world, options);
  a.running = false;
  a.quit = false;
  return code;
}

// Only sets the flag. A request made during the tick lets the frame finish, drawing included, and
// the loop stops before the next one.
void RequestQuit() { A().quit = true; }
bool IsRunning() { return A().running; }
bool IsHeadless() { return A().headless; }
// Also true in a headless capture, so it is not the opposite of IsHeadless.
bool HasGLContext() { return A().context != nullptr; }
GLApi CurrentGLApi() { return A().api; }
void* NativeWindow() { return A().window; }
void* NativeGLContext() { return A().context; }
uint64_t FrameIndex() { return A().frame; }
bool InBackground() { return A().background; }
// Goes through SDL's queue, so the windowed loop handles it like a real event, hooks included, at
// its next poll. The headless loop does not poll. SDL_PushEvent returns 1 only if the event was
// queued; 0 means that a filter dropped it.
bool PushLifecycleEvent(LifecycleEvent e) {
  SDL_Event ev{};
  switch (e) {
    case LifecycleEvent::WillEnterBackground: ev.type = SDL_APP_WILLENTERBACKGROUND; break;
    case LifecycleEvent::DidEnterBackground: ev.type = SDL_APP_DIDENTERBACKGROUND; break;
    case LifecycleEvent::WillEnterForeground: ev.type = SDL_APP_WILLENTERFOREGROUND; break;
    case LifecycleEvent::DidEnterForeground: ev.type = SDL_APP_DIDENTERFOREGROUND; break;
  }
  return SDL_PushEvent(&ev) == 1;
}
// Ignored outside a windowed run, since only that loop reads the flag. The rebuild waits for the
// start of a later frame, so a hook or the tick can ask for it without losing the context in use.
void RequestGLContextRebuild() {
  if (A().running && !A().headless) A().rebuildContext = true;
}

}  // namespace engine
