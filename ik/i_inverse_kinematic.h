#pragma once
// What other code asks of an IK component: whether it is doing its work at all.

namespace VarnelFPSRuntime::SystemModules {

class IInverseKinematic {
 public:
  virtual ~IInverseKinematic() = default;
  virtual bool IsActive() const = 0;
};

}  // namespace VarnelFPSRuntime::SystemModules
