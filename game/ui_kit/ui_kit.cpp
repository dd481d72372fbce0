/*
 * Builds UI objects in layers: Element creates an object and places its rectangle, Panel and Label
 * add an image or text to it, and Button turns a Panel into a clickable one with a Label inside.
 * Stretch lays out a rectangle of its own, and MakeCanvas makes a canvas with its scaler. Nothing
 * is remembered between calls, so the returned pointer is how a caller goes on to adjust what was
 * made.
 */
#include "game/ui_kit/ui_kit.h"

#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace outpost::uikit {

using engine::Vec2;

engine::ui::Canvas* MakeCanvas(const std::string& name, int sortingOrder, engine::Transform* parent) {
  engine::GameObject* go = engine::CreateGameObject(name, parent);
  auto* c = go->AddComponent<engine::ui::Canvas>();
  c->sortingOrder = sortingOrder;
  go->AddComponent<engine::ui::CanvasScaler>();
  return c;
}

engine::GameObject* Element(engine::Transform* parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size) {
  engine::GameObject* go = engine::CreateGameObject(name, parent);
  auto* rt = go->AddComponent<engine::ui::RectTransform>();
  rt->anchorMin = rt->anchorMax = anchor;
  // Pivot and anchor coincide, so pos is the gap between matching points: anchor {1, 0} with pos
  // {-10, 0} puts the right edge 10 units inside the parent's.
  rt->pivot = anchor;
  rt->sizeDelta = size;
  rt->anchoredPosition = pos;
  return go;
}

engine::GameObject* Stretch(engine::Transform* parent, const std::string& name) {
  engine::GameObject* go = engine::CreateGameObject(name, parent);
  auto* rt = go->AddComponent<engine::ui::RectTransform>();
  rt->anchorMin = {0, 0};
  rt->anchorMax = {1, 1};
  // Size is relative to the anchor span, so zero here means exactly the parent's size.
  rt->sizeDelta = {0, 0};
  return go;
}

engine::ui::Image* Panel(engine::Transform* parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size,
                         engine::Color color) {
  engine::GameObject* go = Element(parent, name, anchor, pos, size);
  auto* img = go->AddComponent<engine::ui::Image>();
  img->color = color;
  return img;
}

engine::ui::Text* Label(engine::Transform* parent, const std::string& name, const std::string& text, float fontSize,
                        Vec2 anchor, Vec2 pos, Vec2 size, engine::Color color, int alignment) {
  engine::GameObject* go = Element(parent, name, anchor, pos, size);
  auto* t = go->AddComponent<engine::ui::Text>();
  t->SetText(text);
  t->fontSize = fontSize;
  t->color = color;
  t->alignment = static_cast<engine::ui::TextAnchor>(alignment);
  // Text takes no pointer hits, so a press on a button's caption reaches the panel behind it.
  t->raycastTarget = false;
  return t;
}

engine::ui::Button* Button(engine::Transform* parent, const std::string& name, const std::string& text, Vec2 anchor,
                           Vec2 pos, Vec2 size, engine::Color color, std::function<void()> onClick, float fontSize) {
  engine::ui::Image* bg = Panel(parent, name, anchor, pos, size, color);
  auto* b = bg->gameObject()->AddComponent<engine::ui::Button>();
  // An empty function is left out, as invoking one would throw.
  if (onClick) b->onClick.Add(std::move(onClick));
  Label(bg->transform(), "label", text, fontSize, {0.5f, 0.5f}, {0, 0}, size, {1, 1, 1, 1});
  return b;
}

}  // namespace outpost::uikit
