#pragma once
// A world with a screen pinned to a known size and helpers to lay out elements in
// screen pixels, for the UI tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace ui_test {

using namespace engine;
using namespace engine::ui;

struct UIFixture : ::testing::Test {
  World w;
  void SetUp() override {
    w.MakeCurrent();
    SetScreenOverride(MakeScreen(1280, 720));
  }
  void TearDown() override { SetScreenOverride(std::nullopt); }

  // A root canvas without scaling: canvas units are screen pixels.
  Canvas* MakeCanvas(const std::string& name = "Canvas", int sortingOrder = 0) {
    GameObject* go = w.CreateGameObject(name);
    auto* c = go->AddComponent<Canvas>();
    c->sortingOrder = sortingOrder;
    return c;
  }

  // An element with a solid Image covering the given pixels (lower-left x, y) of a
  // full-screen parent.
  Image* MakeBox(Transform* parent, const std::string& name, float x, float y, float wdt, float hgt) {
    GameObject* go = w.CreateGameObject(name, parent);
    auto* img = go->AddComponent<Image>();
    RectTransform* rt = img->rectTransform();
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->pivot = {0, 0};
    rt->sizeDelta = {wdt, hgt};
    rt->anchoredPosition = {x, y};
    return img;
  }

  void Tap(int id, Vec2 p) {
    EventSystem::InjectPointer(id, p, PointerPhase::Down);
    EventSystem::InjectPointer(id, p, PointerPhase::Up);
  }
};

// Records the pointer callbacks one object gets, as "what:pointerId".
class Probe : public Component,
              public IPointerDownHandler,
              public IPointerUpHandler,
              public IPointerClickHandler,
              public IPointerEnterHandler,
              public IPointerExitHandler,
              public IBeginDragHandler,
              public IDragHandler,
              public IEndDragHandler {
 public:
  std::vector<std::string> log;
  Vec2 lastDragDelta{0, 0};
  void OnPointerDown(PointerEventData& e) override { Note("down", e); }
  void OnPointerUp(PointerEventData& e) override { Note("up", e); }
  void OnPointerClick(PointerEventData& e) override { Note("click", e); }
  void OnPointerEnter(PointerEventData& e) override { Note("enter", e); }
  void OnPointerExit(PointerEventData& e) override { Note("exit", e); }
  void OnBeginDrag(PointerEventData& e) override { Note("begindrag", e); }
  void OnDrag(PointerEventData& e) override {
    Note("drag", e);
    lastDragDelta = e.delta;
  }
  void OnEndDrag(PointerEventData& e) override { Note("enddrag", e); }
  int Count(const std::string& what) const {
    int n = 0;
    for (auto& s : log)
      if (s.rfind(what + ":", 0) == 0) ++n;
    return n;
  }

 private:
  void Note(const char* what, const PointerEventData& e) { log.push_back(std::string(what) + ":" + std::to_string(e.pointerId)); }
};

}  // namespace ui_test
