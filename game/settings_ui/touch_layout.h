#pragma once
// The game's touch kit: its buttons, the player's own arrangement of them (stored in
// the Input settings as "touchLayout") and the editor screen that changes it.
#include <functional>
#include <string>

#include "engine/input/touch_controls.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace outpost {

// The level's kit as designed: the engine's buttons plus the game's own.
engine::input::touch::Layout DefaultTouchLayout();
// The default with the player's stored arrangement on top (what the level builds).
engine::input::touch::Layout StoredTouchLayout();

// The arrangement as stored and back: {"leftHanded":b,"buttons":{"Fire1":[x,y,r],...}}.
// Parsing never throws: unknown names are skipped, numbers are kept on the screen
// (x -1280..0, y 0..720, radius 24..120), and anything that is not that shape leaves
// `layout` as it was and returns false.
std::string EncodeTouchLayout(const engine::input::touch::Layout& layout);
bool DecodeTouchLayout(const std::string& text, engine::input::touch::Layout& layout);
void StoreTouchLayout(const engine::input::touch::Layout& layout);  // and saves the section

// Built hidden as a root canvas of its own (scaled like the kit; `parent` may be null). SAVE stores the
// arrangement and moves the live kit, if a level has one, to it.
engine::GameObject* BuildTouchLayoutEditor(engine::Transform* parent, std::function<void()> onClose = {});

}  // namespace outpost
