#pragma once
// The menu's short intro: the first camera rig on, a second later the second one
// (the camera blends across), three seconds after that the intro switches itself off
// and the menu's camera stays on the second. All on game time. A key, click or tap
// skips straight to the end; the press still reaches the menu's buttons.
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/routine.h"

namespace outpost {

class CameraRigBrain;

class Cinamatics : public engine::Component {
 public:
  engine::Ref<engine::GameObject> VirtualCam01;
  engine::Ref<engine::GameObject> VirtualCam02;
  float firstShot = 1.f;   // seconds of game time on the first rig
  float secondShot = 3.f;  // then on the second, before the intro ends
  // The camera the rigs drive, cut straight to the second rig on a skip.
  engine::Ref<CameraRigBrain> brain;

  // Straight to the end: the second rig's view, the intro off.
  void Skip();
  bool IsPlaying() const;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void LateUpdate() override;

 private:
  engine::Routine Play();
  static void Show(const engine::Ref<engine::GameObject>& rig, bool on);
  engine::RoutineHandle routine_;
  bool finished_ = false;
};

}  // namespace outpost
