/*
 * A single board shared by the whole process: Emit fills in a Noise and passes it to the callbacks
 * that Subscribe added, and each forwards it to its listener.
 */
#include "ai/awareness/ai_noise.h"

#include <cmath>

#include "engine/base/mathx.h"
#include "engine/scene/component.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace VarnelFPSRuntime::AIModules::Awareness {

namespace {
engine::CallbackList<const Noise&>& Board() {
  static engine::CallbackList<const Noise&> board;
  return board;
}
}  // namespace

void AINoise::Emit(engine::Vec3 position, float radius, NoiseKind kind, engine::Transform* source) {
  if (!engine::math::IsFinite(position) || !std::isfinite(radius) || radius <= 0.f) return;
  Noise noise;
  noise.position = position;
  noise.radius = radius;
  noise.kind = kind;
  noise.source = engine::Ref<engine::Transform>(source);
  // Without a source the current world is used; if that is null too, listeners do not filter by
  // world.
  noise.world = source ? &source->world() : engine::World::Current();
  Board().Invoke(noise);
}

engine::CallbackToken AINoise::Subscribe(INoiseListener* listener) {
  // A null listener gets token 0, which Unsubscribe ignores.
  engine::Ref<INoiseListener> held(listener);
  if (!held) return 0;
  return Board().Add([held](const Noise& noise) {
    if (INoiseListener* l = held.get()) l->OnNoise(noise);
  });
}

void AINoise::Unsubscribe(engine::CallbackToken token) {
  if (token) Board().Remove(token);
}

size_t AINoise::ListenerCount() { return Board().Count(); }

}  // namespace VarnelFPSRuntime::AIModules::Awareness
