#pragma once
// Turns a world-space label to match a camera (or any reference), so it always faces
// the player. The reference is set per scene object or found by tag; until one exists
// the search is repeated once a second.
#include <memory>
#include <string>

#include "core/coroutines/coroutine_object.h"
#include "engine/base/types.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/routine.h"

namespace engine {
class Transform;
}

namespace VarnelFPSRuntime::UIModules::UIElements {

class UIBillboardEffect : public engine::Component {
 public:
  // For the editor only: nothing reads it while the game runs.
  enum class Target { Automatically, Manual };

  UIBillboardEffect();
  ~UIBillboardEffect() override;

  Target target = Target::Automatically;
  std::string targetTag = "MainCamera";
  engine::Ref<engine::Transform> targetReference;
  engine::Ref<engine::Transform> elementTransform;  // this object's when left empty
  engine::Quat originalRotation{1, 0, 0, 0};

  CoreModules::Coroutines::CoroutineObject<>* searchCoroutine() const { return search_.get(); }

  void Awake() override;
  void LateUpdate() override;

 private:
  engine::Transform* FindTagged() const;
  engine::Routine Search();
  std::unique_ptr<CoreModules::Coroutines::CoroutineObject<>> search_;
};

}  // namespace VarnelFPSRuntime::UIModules::UIElements
