/*
 * Gives a pooled mark a random turn, size and sound whenever it is enabled, and restores its
 * original turn and size after a push. Random values are worked out from the stored originals, not
 * from the current transform, so repeated use does not add up.
 */
#include "weapons/decals/decal_object.h"

#include "engine/audio/audio_source.h"
#include "engine/base/mathx.h"
#include "engine/base/random.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace VarnelFPSRuntime::WeaponModules {

DecalObject::DecalObject(const DecalObject& o)
    : SystemModules::PoolObject(o),
      originalScale(o.originalScale),
      originalRotation(o.originalRotation),
      randomizeScale(o.randomizeScale),
      minRandomScale(o.minRandomScale),
      maxRandomScale(o.maxRandomScale),
      randomizeRotation(o.randomizeRotation),
      rotationAxis(o.rotationAxis),
      minRandomRotation(o.minRandomRotation),
      maxRandomRotation(o.maxRandomRotation),
      sounds(o.sounds) {}  // the audio source is the copy's own, found in Awake

void DecalObject::Awake() {
  if (!audioSource) audioSource = engine::Ref<engine::AudioSource>(GetComponent<engine::AudioSource>());
}

engine::Vec3 DecalObject::GetRandomScale() const {
  // One draw serves all three axes, so a uniform original stays uniform: (1, 1, 1) with a draw of
  // 0.75 gives 1.75 on each.
  return originalScale + engine::Vec3(engine::random::Range(minRandomScale, maxRandomScale));
}

engine::Vec3 DecalObject::GetRandomRotation() const {
  engine::Vec3 e = originalRotation;
  // Keeps a value outside the enum from indexing past the vector.
  const int axis = engine::math::Clamp(static_cast<int>(rotationAxis), 0, 2);
  // Replaces the angle instead of adding to it: (90, 0, 0) with axis Y and a draw of 45 gives (90,
  // 45, 0).
  e[axis] = engine::random::Range(minRandomRotation, maxRandomRotation);
  return e;
}

void DecalObject::OnEnable() {
  if (randomizeRotation) {
    const engine::Vec3 e = GetRandomRotation();
    if (engine::math::IsFinite(e)) transform()->SetRotation(engine::math::Euler(e));
  }
  if (randomizeScale) {
    const engine::Vec3 s = GetRandomScale();
    if (engine::math::IsFinite(s)) transform()->SetLocalScale(s);
  }
  if (sounds.empty()) return;
  engine::AudioSource* source = audioSource.get();
  if (!source) return;
  const auto& clip = sounds[static_cast<size_t>(engine::random::Range(0, static_cast<int32_t>(sounds.size())))];
  // A null entry in the list makes this showing silent.
  if (clip) source->PlayOneShot(clip);
}

void DecalObject::OnAfterPush() {
  if (engine::math::IsFinite(originalRotation)) transform()->SetRotation(engine::math::Euler(originalRotation));
  if (engine::math::IsFinite(originalScale)) transform()->SetLocalScale(originalScale);
}

}  // namespace VarnelFPSRuntime::WeaponModules
