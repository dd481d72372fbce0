/*
 * Climbs the transform parents to an enabled component that implements the handler interface T;
 * the second template turns that result into its object.
 */
#pragma once
// Template parts of event_system.h.
#include "engine/scene/game_object.h"

namespace engine::ui {

template <class T>
T* FindEventHandler(GameObject* go) {
  for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
    GameObject* o = t->gameObject();
    // Skips only this object: an active parent may still handle the event.
    if (!o->activeInHierarchy()) continue;
    for (auto& c : o->components()) {
      if (!c->enabled()) continue;
      if (auto* h = dynamic_cast<T*>(c.get())) return h;
    }
  }
  return nullptr;
}

template <class T>
GameObject* FindEventHandlerObject(GameObject* go) {
  T* h = FindEventHandler<T>(go);
  if (!h) return nullptr;
  // The handler interfaces are not Components, so this is a cross-cast within the same object.
  auto* c = dynamic_cast<Component*>(h);
  return c ? c->gameObject() : nullptr;
}

}  // namespace engine::ui
