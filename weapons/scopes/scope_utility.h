#pragma once
// A picture-in-picture scope: a second camera renders the magnified view onto the lens,
// which fades in from black when the player camera starts zooming and back to black when
// it stops, the sight (its camera, lens and reticle) switched off once the fade-out ends.
// The lens material is shared, so every lens that uses it fades together.
#include <memory>

#include "core/coroutines/coroutine_object.h"
#include "engine/anim/animation_curve.h"
#include "engine/base/callback.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "weapons/scopes/sight_fade.h"

namespace engine {
class Camera;
class GameObject;
class Material;
}  // namespace engine
namespace VarnelFPSRuntime::SystemModules::CameraSystems {
class PlayerCamera;
}

namespace VarnelFPSRuntime::WeaponModules {

class ScopeUtility : public engine::Component {
 public:
  engine::Ref<engine::Camera> sightCamera;
  engine::Ref<engine::GameObject> renderTextureObj;
  engine::Ref<engine::GameObject> sightTextureObj;
  float durationUp = 0.25f;
  engine::AnimationCurve upCurve;
  float durationDown = 0.25f;
  engine::AnimationCurve downCurve;
  // Found when created.
  engine::Ref<SystemModules::CameraSystems::PlayerCamera> cameraControl;
  std::shared_ptr<engine::Material> renderTextureMaterial, sightMaterial;
  std::unique_ptr<CoreModules::Coroutines::CoroutineObject<bool>> sigthEaseInOutCoroutine;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  void ScopeEaseIn();
  void ScopeEaseOut();
  void SightEnabled(bool active);
  bool IsSightEnabled() const { return sightShown_; }
  // Where the lens's fade stands, 0 black to 1 white.
  float LensLevel() const { return fade_.value; }

  engine::Camera* GetSightCamera() const { return sightCamera.get(); }
  void SetSightCamera(engine::Camera* c);
  engine::GameObject* GetRenderTextureObj() const { return renderTextureObj.get(); }
  void SetRenderTextureObj(engine::GameObject* o) { renderTextureObj = o; }
  engine::GameObject* GetSightTextureObj() const { return sightTextureObj.get(); }
  void SetSightTextureObj(engine::GameObject* o) { sightTextureObj = o; }
  float GetDurationUp() const { return durationUp; }
  void SetDurationUp(float d) { durationUp = d; }
  const engine::AnimationCurve& GetUpCurve() const { return upCurve; }
  void SetUpCurve(engine::AnimationCurve c) { upCurve = std::move(c); }
  float GetDurationDown() const { return durationDown; }
  void SetDurationDown(float d) { durationDown = d; }
  const engine::AnimationCurve& GetDownCurve() const { return downCurve; }
  void SetDownCurve(engine::AnimationCurve c) { downCurve = std::move(c); }

 private:
  engine::Routine SightEaseInOut(bool in);
  void Unsubscribe();
  SightFade fade_;
  bool sightShown_ = false;
  engine::Ref<SystemModules::CameraSystems::PlayerCamera> subscribed_;
  engine::CallbackToken startToken_ = 0, stopToken_ = 0;
};

}  // namespace VarnelFPSRuntime::WeaponModules
