#pragma once
// The noise board: loud things that happen in a level (a player's shot, an enemy's
// death) are posted here by the game, and every enemy's hearing that is switched on
// is told. A noise carries how far it carries; what a listener makes of it is its own
// business (see AIHearing).
//
// Listeners are held weakly: one destroyed, or gone with its world, is skipped and
// never called. A listener may subscribe or unsubscribe (itself or another) while a
// noise is being handed out; one added then first hears the next noise.
#include <cstdint>

#include "engine/base/callback.h"
#include "engine/base/types.h"
#include "engine/scene/object.h"

namespace engine {
class Transform;
class World;
}  // namespace engine

namespace VarnelFPSRuntime::AIModules::Awareness {

enum class NoiseKind : int32_t { Shot = 0, Death = 1 };

struct Noise {
  engine::Vec3 position{0, 0, 0};
  float radius = 0;  // metres it carries
  NoiseKind kind = NoiseKind::Shot;
  engine::Ref<engine::Transform> source;  // who made it; may be empty
  // The world it was made in: the source's, else the current one. Listeners in
  // other worlds do not hear it.
  const engine::World* world = nullptr;
};

class INoiseListener {
 public:
  virtual ~INoiseListener() = default;
  virtual void OnNoise(const Noise& noise) = 0;
};

class AINoise {
 public:
  AINoise() = delete;

  // How far the game's usual noises carry.
  static constexpr float kShotRadius = 35.f;
  static constexpr float kDeathRadius = 15.f;

  // Tells every listener. A position or radius that is not finite, or a radius that
  // is not positive, is nobody's noise.
  static void Emit(engine::Vec3 position, float radius, NoiseKind kind, engine::Transform* source = nullptr);
  static void EmitShot(engine::Vec3 position, engine::Transform* shooter = nullptr) {
    Emit(position, kShotRadius, NoiseKind::Shot, shooter);
  }
  static void EmitDeath(engine::Vec3 position, engine::Transform* body = nullptr) {
    Emit(position, kDeathRadius, NoiseKind::Death, body);
  }

  // The listener must be a scene object or component (it is held by weak handle).
  static engine::CallbackToken Subscribe(INoiseListener* listener);
  static void Unsubscribe(engine::CallbackToken token);
  static size_t ListenerCount();
};

}  // namespace VarnelFPSRuntime::AIModules::Awareness
