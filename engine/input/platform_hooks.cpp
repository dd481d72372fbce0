#include "engine/input/platform_hooks.h"

#include <SDL.h>

#include "engine/base/log.h"
#include "engine/input/devices.h"
#include "engine/input/named_input.h"
#include "engine/platform/platform.h"

namespace engine::input {

void Install() {
  static bool installed = false;
  if (installed) {
    log::Info("input: platform hooks already installed");
    return;
  }
  installed = true;
  AddEventHook([](const SDL_Event& e) { HandleSdlEvent(e); });
  AddPreTickHook([] { Update(); });
  AddStartupHook([] {
    if (IsHeadless()) return;
    // Pads plugged in already arrive as "added" events after this.
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0 && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
      log::Warning(std::string("input: no game controller support: ") + SDL_GetError());
    Cursor::SetLockState(Cursor::lockState());  // the window exists now
  });
  AddShutdownHook([] {
    Cursor::SetLockState(CursorLockMode::None);
  });
}

}  // namespace engine::input
