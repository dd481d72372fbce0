/*
 * Shows the UI elements listed for the message code an interactive object reports and hides those
 * of other codes. Enabling subscribes to the object's events, whose handlers do the switching;
 * disabling unsubscribes and hides everything. The last code is remembered, so a repeated report
 * changes nothing.
 */
#include "hud/interactive_object_ui_switcher.h"

#include "engine/scene/game_object.h"
#include "player/interaction/interactive_object.h"

namespace VarnelFPSRuntime::UIModules::UIElements::HUD {

namespace {
void Show(const engine::Ref<engine::GameObject>& g, bool v) {
  if (auto* go = g.get()) go->SetActive(v);
}
}  // namespace

void InteractiveObjectUISwitcher::OnEnable() {
  SystemModules::InteractiveObject* io = interactiveObject.get();
  if (!io) return;
  // Remembers which object holds the subscriptions, so OnDisable removes the tokens from that one
  // even if interactiveObject has been reassigned.
  boundTo_ = interactiveObject;
  engine::Ref<InteractiveObjectUISwitcher> self(this);
  auto update = [self](engine::Transform* other, int32_t code) {
    if (auto* s = self.get()) s->UpdateUIElements(other, code);
  };
  codeToken_ = io->OnCalculateMessageCodeCallback.Add(update);
  activeToken_ = io->OnBecomeActiveCallback.Add(update);
  inactiveToken_ = io->OnBecomeInactiveCallback.Add([self] {
    if (auto* s = self.get()) s->DisableUIElements();
  });
}

void InteractiveObjectUISwitcher::OnDisable() {
  if (auto* io = boundTo_.get()) {
    io->OnCalculateMessageCodeCallback.Remove(codeToken_);
    io->OnBecomeActiveCallback.Remove(activeToken_);
    io->OnBecomeInactiveCallback.Remove(inactiveToken_);
  }
  boundTo_.reset();
  codeToken_ = activeToken_ = inactiveToken_ = 0;
  DisableUIElements();
}

void InteractiveObjectUISwitcher::UpdateUIElements(engine::Transform*, int messageCode) {
  if (lastMessageCode && *lastMessageCode == messageCode) return;
  const StateElements* match = nullptr;
  for (const StateElements& s : states) {
    if (s.messageCode == messageCode) match = &s;
    else for (const auto& e : s.elements) Show(e, false);
  }
  // Showing waits until the loop has finished hiding, so an element listed under both the old and
  // the new code ends up visible. A code without an entry shows only pickButton.
  if (match)
    for (const auto& e : match->elements) Show(e, true);
  lastMessageCode = messageCode;
  Show(pickButton, true);
}

void InteractiveObjectUISwitcher::DisableUIElements() {
  for (const StateElements& s : states)
    for (const auto& e : s.elements) Show(e, false);
  // Forgetting the code lets the same one show its hints again next time.
  lastMessageCode.reset();
  Show(pickButton, false);
}

}  // namespace VarnelFPSRuntime::UIModules::UIElements::HUD
