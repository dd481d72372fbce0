#pragma once
// Where the game is heard from: put one on the player's camera. Its position and
// orientation are taken from its Transform every frame. With none enabled, sounds
// are heard from the world origin.
#include "engine/scene/component.h"

namespace engine {

class AudioListener final : public Component {
 public:
  AudioListener() = default;
  AudioListener(const AudioListener& o) : Component(o) {}
  OUTPOST_CLONEABLE(AudioListener)

  // Master volume for the whole game, 0..1 (NaN refused).
  static float volume();
  static void SetVolume(float v);
  // Holds every sound in place (pause menus); sources marked ignoreListenerPause go on.
  static bool pause();
  static void SetPause(bool paused);

  void OnEnable() override;
  void OnDisable() override;
  // Backgrounded or unfocused: the whole mix holds until the game comes back.
  void OnApplicationPause(bool paused) override;
};

}  // namespace engine
