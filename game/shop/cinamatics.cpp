/*
 * Runs a two-shot sequence as a coroutine started on enable, switching two rig objects on and off.
 * It ends in one of two ways: the coroutine sets finished_ and LateUpdate then deactivates the
 * object, or Skip stops the coroutine and deactivates it at once. Enabling the object again
 * replays it from the first shot.
 */
#include "game/shop/cinamatics.h"

#include <cmath>

#include "engine/input/devices.h"
#include "engine/input/named_input.h"
#include "engine/scene/game_object.h"
#include "game/shop/camera_rig_brain.h"

namespace outpost {

namespace {
// Negative, NaN and infinite times become 0, so a bad setting cannot stall the sequence.
float Seconds(float s) { return std::isfinite(s) && s > 0.f ? s : 0.f; }

bool SkipPressed() {
  if (engine::Input::anyKeyDown()) return true;
  for (const engine::input::Touch& t : engine::input::Touches())
    if (t.phase == engine::input::TouchPhase::Began) return true;
  return false;
}
}  // namespace

void Cinamatics::Show(const engine::Ref<engine::GameObject>& rig, bool on) {
  if (auto* g = rig.get()) g->SetActive(on);
}

void Cinamatics::OnEnable() {
  finished_ = false;
  routine_ = StartCoroutine(Play());
}

void Cinamatics::OnDisable() {
  StopCoroutine(routine_);
  routine_ = {};
}

bool Cinamatics::IsPlaying() const { return gameObject()->activeInHierarchy() && !finished_; }

engine::Routine Cinamatics::Play() {
  Show(VirtualCam01, true);
  Show(VirtualCam02, false);
  co_await engine::WaitForSeconds{Seconds(firstShot)};
  Show(VirtualCam01, false);
  Show(VirtualCam02, true);
  co_await engine::WaitForSeconds{Seconds(secondShot)};
  // The object is switched off after the routines of this frame, not from inside its own.
  finished_ = true;
}

void Cinamatics::Update() {
  if (!finished_ && SkipPressed()) Skip();
}

void Cinamatics::LateUpdate() {
  if (finished_) gameObject()->SetActive(false);
}

void Cinamatics::Skip() {
  StopCoroutine(routine_);
  routine_ = {};
  Show(VirtualCam01, false);
  Show(VirtualCam02, true);
  // The second rig has to be on by now, because Cut goes to whichever rig is live.
  if (auto* b = brain.get()) b->Cut();
  finished_ = true;
  gameObject()->SetActive(false);
}

}  // namespace outpost
