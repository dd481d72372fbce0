/*
 * Runs a quit action at most once, either directly or at the end of a coroutine that waits for a
 * transition.
 */
#include "hud/widgets/quit_button_handler.h"

#include "core/ui_transitions/transition.h"
#include "engine/platform/platform.h"
#include "engine/scene/game_object.h"

namespace VarnelFPSRuntime::UIModules::UIElements {

QuitButtonHandler::QuitButtonHandler() = default;
QuitButtonHandler::~QuitButtonHandler() = default;

void QuitButtonHandler::Awake() {
  coroutineObject_ = std::make_unique<CoreModules::Coroutines::CoroutineObject<>>(this);
  if (!quit) quit = [] { engine::RequestQuit(); };
}

void QuitButtonHandler::QuitGame() {
  if (!transition || !coroutineObject_) return Quit();
  // A handler that cannot run the fade (its object inactive) must still quit.
  if (!coroutineObject_->Start([this] { return FadeThenQuit(); }, true)) Quit();
}

engine::Routine QuitButtonHandler::FadeThenQuit() {
  // The reference is read again here, so a transition that has gone by now is skipped and the quit
  // still follows.
  if (Animation::Transition* t = transition.get()) co_await t->WaitForFadeIn();
  Quit();
}

void QuitButtonHandler::Quit() {
  // Set before the action runs, so an action that calls back into Quit returns at once.
  if (quitDone_) return;
  quitDone_ = true;
  if (quit) quit();
}

}  // namespace VarnelFPSRuntime::UIModules::UIElements
