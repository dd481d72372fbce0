#pragma once
// Puts input into the platform's frame loop (library engine_input_platform):
// every SDL event goes to the device layer, input::Update runs before every
// World::Tick, and once the window is up the game-controller subsystem is started
// and the cursor state applied. Call once, before RunLoop; safe headless (scripted
// input then is the only source).
namespace engine::input {
void Install();
}
