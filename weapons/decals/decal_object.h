#pragma once
// The pooled mark itself: each showing gets its own size (and turn, when not laid by
// Decal::Spawn, which sets the surface rotation afterwards) and an impact sound.
#include <cstdint>
#include <vector>

#include "core/pool/pool.h"
#include "engine/audio/audio_clip.h"
#include "engine/base/types.h"

namespace engine {
class AudioSource;
}

namespace VarnelFPSRuntime::WeaponModules {

enum class RotationAxis : int32_t { X = 0, Y = 1, Z = 2 };

class DecalObject : public SystemModules::PoolObject {
 public:
  DecalObject() = default;
  DecalObject(const DecalObject& o);
  OUTPOST_CLONEABLE(DecalObject)

  engine::Vec3 originalScale{1, 1, 1};
  engine::Vec3 originalRotation{0, 0, 0};  // world Euler degrees
  bool randomizeScale = true;
  float minRandomScale = 0.5f, maxRandomScale = 1.f;
  bool randomizeRotation = true;
  RotationAxis rotationAxis = RotationAxis::Y;
  float minRandomRotation = -180.f, maxRandomRotation = 180.f;
  std::vector<engine::AudioClipPtr> sounds;
  engine::Ref<engine::AudioSource> audioSource;

  void Awake() override;
  void OnEnable() override;

  // Computed, not applied. The scale is an offset added to every axis of
  // originalScale, so the defaults give 1.5 to 2.
  engine::Vec3 GetRandomScale() const;
  engine::Vec3 GetRandomRotation() const;

  engine::Vec3 GetOriginalScale() const { return originalScale; }
  void SetOriginalScale(engine::Vec3 v) { originalScale = v; }
  engine::Vec3 GetOriginalRotation() const { return originalRotation; }
  void SetOriginalRotation(engine::Vec3 v) { originalRotation = v; }
  RotationAxis GetRotationAxis() const { return rotationAxis; }
  void SetRotationAxis(RotationAxis a) { rotationAxis = a; }
  float GetMinRandomRotation() const { return minRandomRotation; }
  void SetMinRandomRotation(float v) { minRandomRotation = v; }
  float GetMaxRandomRotation() const { return maxRandomRotation; }
  void SetMaxRandomRotation(float v) { maxRandomRotation = v; }
  bool RandomizeRotation() const { return randomizeRotation; }
  void RandomizeRotation(bool v) { randomizeRotation = v; }
  float GetMinRandomScale() const { return minRandomScale; }
  void SetMinRandomScale(float v) { minRandomScale = v; }
  float GetMaxRandomScale() const { return maxRandomScale; }
  void SetMaxRandomScale(float v) { maxRandomScale = v; }
  bool RandomizeScale() const { return randomizeScale; }
  void RandomizeScale(bool v) { randomizeScale = v; }
  const std::vector<engine::AudioClipPtr>& GetSounds() const { return sounds; }
  void SetSounds(std::vector<engine::AudioClipPtr> v) { sounds = std::move(v); }

 protected:
  void OnAfterPush() override;
};

}  // namespace VarnelFPSRuntime::WeaponModules
