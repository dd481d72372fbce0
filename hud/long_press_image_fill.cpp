/*
 * Drives a fill image from a hold input through three modes: idle, filling and clearing. Input
 * events only choose the mode and its duration; Update then moves the fill each frame. The held
 * time and the time left to unwind are kept between events, which lets a release run the ring back
 * and a new press resume it. Subscriptions are made on enabling, once Start has run, and dropped
 * on disabling.
 */
#include "hud/long_press_image_fill.h"

#include <cmath>

#include "core/input/input_receiver.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/image.h"
#include "player/common/input_links.h"
#include "player/interaction/interactive_object.h"

namespace VarnelFPSRuntime::UIModules::UIElements::HUD {

using CoreModules::InputSystem::InputReceiver;

void LongPressImageFill::Start() {
  if (!imageComponent) imageComponent = engine::Ref<engine::ui::Image>(GetComponent<engine::ui::Image>());
  started_ = true;
  // OnEnable does nothing before started_ is set, so Start runs it again once the image has been
  // looked up.
  OnEnable();
}

void LongPressImageFill::OnEnable() {
  if (!started_) return;
  SetFill(0);
  elapsedTime_ = storedTime_ = 0;
  mode_ = Mode::Idle;
  Bind();
}

void LongPressImageFill::OnDisable() { Unbind(); }

void LongPressImageFill::Bind() {
  // Dropping the old subscriptions first keeps a repeated OnEnable from handling each press twice.
  Unbind();
  SystemModules::InteractiveObject* io = interactiveObject.get();
  if (!io) return;
  boundTo_ = interactiveObject;
  engine::Ref<LongPressImageFill> self(this);
  if (engine::input::InputAction* a = InputReceiver::Asset().FindAction(io->inputPath)) {
    input_ = std::make_shared<SystemModules::InputLinks::ActionSubscriptions>();
    auto handler = [self](const engine::input::CallbackContext& c) {
      if (auto* f = self.get()) f->OnLootHoldAction(c);
    };
    input_->OnCanceled(*a, handler);
    input_->OnStarted(*a, handler);
  }
  inactiveToken_ = io->OnBecomeInactiveCallback.Add([self] {
    if (auto* f = self.get()) f->ClearFillForce();
  });
}

void LongPressImageFill::Unbind() {
  if (input_) input_->Clear();
  input_.reset();
  if (auto* io = boundTo_.get()) io->OnBecomeInactiveCallback.Remove(inactiveToken_);
  inactiveToken_ = 0;
  boundTo_.reset();
}

float LongPressImageFill::GetFill() const {
  const engine::ui::Image* img = imageComponent.get();
  return img ? img->fillAmount() : 0.f;
}

void LongPressImageFill::SetFill(float v) {
  if (auto* img = imageComponent.get()) img->SetFillAmount(std::isfinite(v) ? v : 0.f);
}

void LongPressImageFill::OnLootHoldAction(const engine::input::CallbackContext& c) {
  if (c.started()) {
    if (c.interaction && c.interaction->kind == engine::input::Interaction::Kind::Hold)
      FillImage(c.interaction->duration);
  } else if (c.canceled()) {
    // After 0.4 s of a 1 s hold the ring unwinds over 0.4 s. A press 0.1 s into that finds
    // storedTime_ at 0.3 and resumes filling from 0.3.
    ClearFill(elapsedTime_);
  }
}

void LongPressImageFill::FillImage(float duration) {
  // Update divides by target_, so a duration that is zero, negative or non-finite must not start a
  // fill.
  if (!std::isfinite(duration) || duration <= 0) {
    mode_ = Mode::Idle;
    return;
  }
  mode_ = Mode::Filling;
  target_ = duration;
  t_ = std::max(storedTime_, 0.f);
}

void LongPressImageFill::ClearFill(float over) {
  // Unwinding starts from the fill on screen, so the ring does not jump when the button is
  // released.
  from_ = GetFill();
  t_ = 0;
  if (!std::isfinite(over) || over <= 0) {
    ClearFillForce();
    return;
  }
  mode_ = Mode::Clearing;
  target_ = over;
}

void LongPressImageFill::ClearFillForce() {
  mode_ = Mode::Idle;
  SetFill(0);
  storedTime_ = 0;
}

// A step a frame, on real time: the hold it shows is timed by the input on real time.
void LongPressImageFill::Update() {
  float dt = engine::Time::unscaledDeltaTime();
  // A bad frame time counts as 0, so t_ cannot run backward or turn into NaN, which would never
  // reach target_.
  if (!std::isfinite(dt) || dt < 0) dt = 0;
  switch (mode_) {
    case Mode::Idle: return;
    case Mode::Filling:
      if (t_ >= target_) {
        // The finished ring keeps its last fill, and elapsedTime_ stays for a later cancel to
        // unwind over.
        storedTime_ = 0;
        mode_ = Mode::Idle;
        return;
      }
      SetFill(t_ / target_);
      t_ += dt;
      elapsedTime_ = t_;
      return;
    case Mode::Clearing:
      if (t_ >= target_) {
        SetFill(0);
        storedTime_ = 0;
        mode_ = Mode::Idle;
        return;
      }
      SetFill(from_ * (1 - t_ / target_));
      t_ += dt;
      storedTime_ = std::max(target_ - t_, 0.f);
      return;
  }
}

}  // namespace VarnelFPSRuntime::UIModules::UIElements::HUD
