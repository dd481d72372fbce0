#pragma once
// Small builders for the game's screens on the engine's UI: canvases at the 1280x720
// reference size, panels, labels and buttons placed by anchor.
#include <functional>
#include <string>

#include "engine/base/types.h"

namespace engine {
class GameObject;
class Transform;
namespace ui {
class Canvas;
class Text;
class Image;
class Button;
}  // namespace ui
}  // namespace engine

namespace outpost::uikit {

engine::ui::Canvas* MakeCanvas(const std::string& name, int sortingOrder, engine::Transform* parent = nullptr);
// An element anchored at `anchor` (0..1 of the parent) with its pivot there too,
// offset by `pos` reference pixels, of size `size`.
engine::GameObject* Element(engine::Transform* parent, const std::string& name, engine::Vec2 anchor,
                            engine::Vec2 pos, engine::Vec2 size);
// A full-size child stretched over its parent.
engine::GameObject* Stretch(engine::Transform* parent, const std::string& name);
engine::ui::Image* Panel(engine::Transform* parent, const std::string& name, engine::Vec2 anchor, engine::Vec2 pos,
                         engine::Vec2 size, engine::Color color);
engine::ui::Text* Label(engine::Transform* parent, const std::string& name, const std::string& text, float fontSize,
                        engine::Vec2 anchor, engine::Vec2 pos, engine::Vec2 size, engine::Color color = {1, 1, 1, 1},
                        int alignment = 4 /* middle centre */);
engine::ui::Button* Button(engine::Transform* parent, const std::string& name, const std::string& text,
                           engine::Vec2 anchor, engine::Vec2 pos, engine::Vec2 size, engine::Color color,
                           std::function<void()> onClick, float fontSize = 26);

}  // namespace outpost::uikit
