#pragma once
// One component's place in an animator's inverse-kinematics pass: subscribes a handler
// to the animator's pass and takes it off again, also when the component moves on to
// another animator or the animator is gone first.
#include <functional>

#include "engine/anim/animator.h"
#include "engine/scene/object.h"

namespace VarnelFPSRuntime::SystemModules::IK {

class IKPassLink {
 public:
  IKPassLink() = default;
  IKPassLink(const IKPassLink&) = delete;
  IKPassLink& operator=(const IKPassLink&) = delete;
  ~IKPassLink() { Unbind(); }

  // Subscribes `handler` to `animator`'s pass (none: just unbinds). Binding to the
  // animator already bound keeps the subscription as it is.
  void Bind(engine::Animator* animator, std::function<void(int)> handler);
  void Unbind();
  engine::Animator* animator() const { return animator_.get(); }

 private:
  engine::Ref<engine::Animator> animator_;
  engine::CallbackToken token_ = 0;
};

}  // namespace VarnelFPSRuntime::SystemModules::IK
