#pragma once
// The quit button: quits at once, or first lets a screen transition fade in to its end
// (a black cover, say) so the game does not vanish mid-frame.
#include <functional>
#include <memory>

#include "core/coroutines/coroutine_object.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/routine.h"

namespace VarnelFPSRuntime::UIModules::UIElements {

namespace Animation {
class Transition;
}

class QuitButtonHandler : public engine::Component {
 public:
  QuitButtonHandler();
  ~QuitButtonHandler() override;

  engine::Ref<Animation::Transition> transition;  // optional
  // What quitting does; the platform's quit unless a caller (a test, a menu that
  // keeps its own rules on quitting) puts something else here.
  std::function<void()> quit;

  // After the transition's fade in when there is one, else at once. Pressing again
  // while the fade runs starts it over; the game still quits once.
  void QuitGame();
  // At once. Only the first call of a run quits.
  void Quit();
  bool IsQuitting() const { return coroutineObject_ && coroutineObject_->IsProcessing(); }
  CoreModules::Coroutines::CoroutineObject<>* coroutineObject() const { return coroutineObject_.get(); }

  void Awake() override;

 private:
  engine::Routine FadeThenQuit();
  std::unique_ptr<CoreModules::Coroutines::CoroutineObject<>> coroutineObject_;
  bool quitDone_ = false;
};

}  // namespace VarnelFPSRuntime::UIModules::UIElements
