/*
 * Holds at most one subscription to an animator's pass, always leaving the old animator before
 * joining the new one.
 */
#include "ik/ik_pass_link.h"

#include <utility>

namespace VarnelFPSRuntime::SystemModules::IK {

void IKPassLink::Bind(engine::Animator* animator, std::function<void(int)> handler) {
  // Returning here drops the new handler; the one first bound stays in use.
  if (animator && animator == animator_.get()) return;
  Unbind();
  if (!animator || !handler) return;
  animator_ = animator;
  token_ = animator->onAnimatorIK.Add(std::move(handler));
}

void IKPassLink::Unbind() {
  // The token belongs to this animator's callback list alone; an animator that is already gone
  // reads as null, which leaves nothing to remove.
  if (engine::Animator* a = animator_.get()) a->onAnimatorIK.Remove(token_);
  animator_ = nullptr;
  token_ = 0;
}

}  // namespace VarnelFPSRuntime::SystemModules::IK
