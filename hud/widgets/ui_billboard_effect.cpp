#include "hud/widgets/ui_billboard_effect.h"

#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace VarnelFPSRuntime::UIModules::UIElements {

UIBillboardEffect::UIBillboardEffect() = default;
UIBillboardEffect::~UIBillboardEffect() = default;

void UIBillboardEffect::Awake() {
  if (!elementTransform) elementTransform = engine::Ref<engine::Transform>(transform());
  if (auto* t = elementTransform.get()) originalRotation = t->rotation();
  search_ = std::make_unique<CoreModules::Coroutines::CoroutineObject<>>(this);
  if (!targetReference) targetReference = engine::Ref<engine::Transform>(FindTagged());
}

engine::Transform* UIBillboardEffect::FindTagged() const {
  // No tag names no object: an empty one must not pick whatever is untagged.
  if (targetTag.empty()) return nullptr;
  engine::World* w = engine::World::Current();
  engine::GameObject* go = w ? w->FindWithTag(targetTag) : nullptr;
  return go ? go->transform() : nullptr;
}

void UIBillboardEffect::LateUpdate() {
  engine::Transform* ref = targetReference.get();
  if (ref) {
    if (auto* t = elementTransform.get()) t->SetRotation(ref->rotation());
    return;
  }
  if (search_ && !search_->IsProcessing()) search_->Start([this] { return Search(); }, true);
}

engine::Routine UIBillboardEffect::Search() {
  for (;;) {
    // Held weakly over the wait: the object found may be gone a second later.
    engine::Ref<engine::Transform> found(FindTagged());
    co_await engine::WaitForSeconds{1.f};
    if (found) {
      targetReference = found;
      co_return;
    }
  }
}

}  // namespace VarnelFPSRuntime::UIModules::UIElements
