/*
 * Keeps the list of canvases and derives from it the order that both tree walks share. Each walk
 * starts at the sorted root canvases and goes down depth first, an object before its children, so
 * children land on top. An inactive object cuts off its whole subtree.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>

#include "engine/scene/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace engine::ui {

UISystem* UISystem::Current() {
  World* w = World::Current();
  return w ? Of(*w) : nullptr;
}

void UISystem::Register(Canvas* c) {
  for (auto& r : canvases_)
    if (r.get() == c) return;
  canvases_.emplace_back(c);
}

void UISystem::Unregister(Canvas* c) {
  // Also sweeps out entries whose canvas is gone, which read as null.
  std::erase_if(canvases_, [c](const Ref<Canvas>& r) { return !r || r.get() == c; });
}

std::vector<Canvas*> UISystem::RootCanvasesInDrawOrder() const {
  std::vector<Canvas*> out;
  for (auto& r : canvases_) {
    Canvas* c = r.get();
    if (c && c->isActiveAndEnabled() && c->isRootCanvas()) out.push_back(c);
  }
  std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
    // Sorting orders 0, 0 and -1 with serials 5, 2 and 9 come out as serials 9, 2, 5.
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    return a->enableSerial() < b->enableSerial();
  });
  return out;
}

namespace {
void Walk(Transform* t, Canvas* root, const std::function<void(Graphic*, Canvas*)>& visit) {
  GameObject* go = t->gameObject();
  if (!go->activeInHierarchy()) return;
  // Collected first: a visitor may add components (a missing RectTransform).
  Graphic* found[8];
  int n = 0;
  for (auto& c : go->components())
    if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->enabled() && n < 8) found[n++] = g;
  for (int i = 0; i < n; ++i) visit(found[i], root);
  // Copy: a visitor may reparent (drop-downs building their list).
  const std::vector<Transform*> kids = t->children();
  // The root is passed down unchanged, so a nested canvas's own sortingOrder has no effect here.
  for (Transform* k : kids) Walk(k, root, visit);
}

void ApplySafeAreasBelow(Transform* t) {
  GameObject* go = t->gameObject();
  if (!go->activeInHierarchy()) return;
  // No copies, unlike Walk: Apply must leave the component and child lists as they are.
  for (auto& c : go->components())
    if (auto* s = dynamic_cast<SafeArea*>(c.get()); s && s->enabled()) s->Apply();
  for (Transform* k : t->children()) ApplySafeAreasBelow(k);
}
}  // namespace

void UISystem::ForEachGraphicInDrawOrder(const std::function<void(Graphic*, Canvas*)>& visit) const {
  // Loops over a snapshot, so a visitor may register canvases meanwhile.
  for (Canvas* c : RootCanvasesInDrawOrder()) Walk(c->transform(), c, visit);
}

void UISystem::ApplySafeAreas() const {
  for (Canvas* c : RootCanvasesInDrawOrder()) ApplySafeAreasBelow(c->transform());
}

}  // namespace engine::ui
