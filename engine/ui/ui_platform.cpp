/*
 * Connects SDL and the platform loop to the UI. InstallPlatformHooks registers the screen
 * provider, text input hooks, event hook, render passes and shutdown work; from then on OnEvent
 * passes each SDL event to ImGui and translates the ones the UI uses into EventSystem calls.
 * Pointer positions are converted to pixels with the origin at the bottom-left. Touches keep a
 * small id from finger down to finger up, held in the map behind Fingers.
 */
#include "engine/ui/ui_platform.h"

#include <SDL.h>

#include <map>

#include "engine/base/log.h"
#include "engine/platform/platform.h"
#include "engine/platform/screen.h"
#include "engine/ui/event_system.h"
#include "engine/ui/imgui_layer.h"
#include "engine/ui/input_field.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_types.h"

namespace engine::ui {

namespace {

std::map<long long, int>& Fingers() {
  static std::map<long long, int> m;
  return m;
}

// SDL reports the mouse in window points from the top-left; the UI wants drawable
// pixels from the bottom-left.
Vec2 FromWindowPoints(int x, int y) {
  // A scale that is not positive falls back to 1. At 2 pixels per point and height 1000, point
  // (10, 20) becomes (20, 960).
  const float ppp = Screen::pixelsPerPoint() > 0.f ? Screen::pixelsPerPoint() : 1.f;
  return {static_cast<float>(x) * ppp, static_cast<float>(Screen::height()) - static_cast<float>(y) * ppp};
}

// SDL gives touches as 0..1 fractions from the top-left: (0.25, 0.25) on an 800 x 400 screen
// becomes (200, 300).
Vec2 FromNormalised(float x, float y) {
  return {x * static_cast<float>(Screen::width()), (1.f - y) * static_cast<float>(Screen::height())};
}

// Each button acts as its own pointer, so presses of different buttons are tracked apart. 0 means
// the button is not handled.
int MouseIdFor(uint8_t button, PointerButton& out) {
  switch (button) {
    case SDL_BUTTON_LEFT: out = PointerButton::Left; return kMousePointerId;
    case SDL_BUTTON_RIGHT: out = PointerButton::Right; return kMousePointerId - 1;
    case SDL_BUTTON_MIDDLE: out = PointerButton::Middle; return kMousePointerId - 2;
    default: return 0;
  }
}

bool KeyFor(SDL_Keycode k, UIKey& out) {
  switch (k) {
    case SDLK_BACKSPACE: out = UIKey::Backspace; return true;
    case SDLK_DELETE: out = UIKey::Delete; return true;
    case SDLK_LEFT: out = UIKey::Left; return true;
    case SDLK_RIGHT: out = UIKey::Right; return true;
    case SDLK_HOME: out = UIKey::Home; return true;
    case SDLK_END: out = UIKey::End; return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: out = UIKey::Return; return true;
    case SDLK_ESCAPE: out = UIKey::Escape; return true;
    case SDLK_TAB: out = UIKey::Tab; return true;
    default: return false;
  }
}

void OnEvent(const SDL_Event& e) {
  // ImGui gets the event even when there is no current EventSystem.
  Imgui::ProcessEvent(&e);
  EventSystem* es = EventSystem::Current();
  if (!es) return;
  const bool imguiMouse = Imgui::WantsMouse();
  switch (e.type) {
    case SDL_MOUSEMOTION: {
      if (e.motion.which == SDL_TOUCH_MOUSEID || imguiMouse) break;  // touches come as fingers
      const Vec2 p = FromWindowPoints(e.motion.x, e.motion.y);
      es->ProcessPointer(kMousePointerId, p, PointerPhase::Move, PointerButton::Left);
      // The left pointer follows every move and so carries hover; the right and middle ones move
      // only while their button is held.
      if (e.motion.state & SDL_BUTTON_RMASK) es->ProcessPointer(kMousePointerId - 1, p, PointerPhase::Move, PointerButton::Right);
      if (e.motion.state & SDL_BUTTON_MMASK) es->ProcessPointer(kMousePointerId - 2, p, PointerPhase::Move, PointerButton::Middle);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      // Only presses are withheld when ImGui wants the mouse. Releases still pass, so a press that
      // began on the canvas can end even if the pointer is now over an ImGui window.
      if (imguiMouse && e.type == SDL_MOUSEBUTTONDOWN) break;
      PointerButton b = PointerButton::Left;
      const int id = MouseIdFor(e.button.button, b);
      if (id == 0) break;
      es->ProcessPointer(id, FromWindowPoints(e.button.x, e.button.y),
                         e.type == SDL_MOUSEBUTTONDOWN ? PointerPhase::Down : PointerPhase::Up, b);
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      const bool down = e.type == SDL_FINGERDOWN;
      // Only a finger down may claim an id; a move or lift of an unknown finger gets -1 and is
      // dropped.
      const int id = TouchPointerId(static_cast<long long>(e.tfinger.fingerId), down);
      if (id < 0) break;
      const PointerPhase phase = down ? PointerPhase::Down : (e.type == SDL_FINGERUP ? PointerPhase::Up : PointerPhase::Move);
      es->ProcessPointer(id, FromNormalised(e.tfinger.x, e.tfinger.y), phase, PointerButton::Left);
      // Freed after the Up is delivered, so the number stays reserved until the touch is over.
      if (e.type == SDL_FINGERUP) ReleaseTouchPointerId(static_cast<long long>(e.tfinger.fingerId));
      break;
    }
    case SDL_TEXTINPUT:
      if (!Imgui::WantsKeyboard()) es->ProcessText(e.text.text);
      break;
    case SDL_KEYDOWN: {
      UIKey k;
      if (!Imgui::WantsKeyboard() && KeyFor(e.key.keysym.sym, k)) es->ProcessKey(k);
      break;
    }
    case SDL_WINDOWEVENT:
      // The mouse left the window: nothing is under it any more.
      if (e.window.event == SDL_WINDOWEVENT_LEAVE)
        es->ProcessPointer(kMousePointerId, {-1e6f, -1e6f}, PointerPhase::Move, PointerButton::Left);
      break;
    default:
      break;
  }
}

}  // namespace

int TouchPointerId(long long finger, bool allocate) {
  auto& m = Fingers();
  auto it = m.find(finger);
  if (it != m.end()) return it->second;
  if (!allocate) return -1;
  // Finds the lowest free number by scanning the map for each candidate. With 0 and 2 in use, 0 is
  // taken, 1 is not, and the break leaves before the loop can increment it.
  int id = 0;
  for (bool taken = true; taken; ++id) {
    taken = false;
    for (auto& [f, n] : m)
      if (n == id) taken = true;
    if (!taken) break;
  }
  m[finger] = id;
  return id;
}

void ReleaseTouchPointerId(long long finger) { Fingers().erase(finger); }

void InstallPlatformHooks() {
  static bool installed = false;
  if (installed) return;
  installed = true;

  // Reads the live screen state on each call, so a resize or safe area change is picked up.
  SetScreenProvider([] {
    const Screen::State& s = Screen::state();
    ScreenInfo i;
    i.width = static_cast<float>(s.width);
    i.height = static_cast<float>(s.height);
    i.safeArea = Rect{s.safeArea.x, s.safeArea.y, s.safeArea.width, s.safeArea.height};
    return i;
  });
  // On phones this opens and closes the system keyboard. Desktop SDL has text input on
  // from the start and the console (ImGui) types through it too, so there it is
  // switched on but never off.
  SetTextInputHooks([] { if (HasGLContext()) SDL_StartTextInput(); },
                    [] {
#if defined(__ANDROID__) || defined(__IPHONEOS__)
                      if (HasGLContext()) SDL_StopTextInput();
#endif
                    });

  AddEventHook(&OnEvent);
  // The context is checked on every run, not at installation, so the hooks can be installed before
  // the window exists. The lower order draws the canvas beneath ImGui.
  AddRenderPass(100, [] {
    if (HasGLContext()) DrawCanvases(Screen::width(), Screen::height());
  });
  auto startImgui = [] {
    if (HasGLContext()) Imgui::Init(NativeWindow(), NativeGLContext());
  };
  // ImGui needs the window and context: start it now if they exist, otherwise at platform startup.
  if (HasGLContext()) startImgui();
  else AddStartupHook(startImgui);
  AddRenderPass(200, [] {
    if (HasGLContext()) Imgui::RenderFrame();
  });
  // ShutdownCanvasRenderer deletes GL objects, so this has to run while the context is still
  // alive.
  AddShutdownHook([] {
    Imgui::Shutdown();
    ShutdownCanvasRenderer();
  });
}

}  // namespace engine::ui
