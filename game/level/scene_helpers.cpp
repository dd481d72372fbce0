/*
 * Small components that scenes are wired up with. The trigger and event components prepare their
 * events in Awake and invoke them later, on contact or on a call. Loading waits, fills its bar in
 * Update and then hands over to the next scene, while the two rotating components adjust their
 * transform every frame.
 */
#include "game/level/scene_helpers.h"

#include "engine/base/mathx.h"
#include "engine/physics/collider.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "core/scene_management/scene_manager.h"
#include "game/services/services.h"

namespace outpost {

void ObjectTrigger::Awake() {
  // Each event is initialized with this component as its owner before anything can invoke it.
  for (auto& e : TriggerEvent) e.Initialize(this);
}
void ObjectTrigger::OnTriggerEnter(engine::Collider* other) {
  if (!other || !other->gameObject() || !other->gameObject()->CompareTag(TriggerName)) return;
  for (auto& e : TriggerEvent) e.Invoke();
  // Deactivated after the events have run, so later entries do not fire them again.
  gameObject()->SetActive(false);
}

void EdgeClimbTriggerActivate::OnTriggerEnter(engine::Collider*) {
  if (auto* t = triggerToActivate.get()) t->SetEnabled(true);
}

void SomeEvent::Awake() {
  for (auto& e : Events) e.Initialize(this);
}
void SomeEvent::CallEvent() {
  for (auto& e : Events) e.Invoke();
}

// The coroutine is started only on an object active in the hierarchy; the bar then begins after
// 1.1 seconds.
void Loading::OnEnable() {
  if (gameObject()->activeInHierarchy()) StartCoroutine(StartAfter(1.1f));
}
engine::Routine Loading::StartAfter(float seconds) {
  co_await engine::WaitForSeconds{seconds};
  startLoading();
}
void Loading::Update() {
  if (!loading) return;
  engine::IFillAmount* fill = LoadingFiller_img.get();
  // With a bar present, its own fill amount is the progress that counts; otherwise the clamped
  // lerp is used.
  const float current = fill ? fill->GetFillAmount() : engine::math::Clamp01(lerp);
  // Exact comparison works because Clamp01 returns exactly 1 at the top. The test comes before the
  // fill step, so the load happens one frame after the bar becomes full.
  if (current == 1.f) {
    loading = false;
    loadNextScene();
    return;
  }
  // A zero duration fills at once instead of dividing by zero.
  lerp = fillDuration > 0 ? lerp + engine::Time::deltaTime() / fillDuration : 1.f;
  if (fill) fill->SetFillAmount(engine::math::Clamp01(lerp));
}
void Loading::loadNextScene() {
  if (auto* ads = AdsManager_new::ins()) ads->HideSimpleOrMedRecBanner(AdsManager_new::Standard);
  namespace sm = VarnelFPSRuntime::CoreModules::SceneManagement;
  // A negative index means the name is not in the scene list; the scene is then loaded directly by
  // name below.
  const int index = sm::SceneIndexOf(nextSceneToLoad);
  if (auto* m = sceneManager.get(); m && index >= 0) {
    // The target must be set before LoadScene, which takes no argument of its own.
    sm::SceneManager::SetTargetScene(index);
    m->LoadScene();
    return;
  }
  world().LoadScene(nextSceneToLoad);
}

void Rotator::OnEnable() { startRot = transform()->localRotation(); }
void Rotator::Update() { transform()->Rotate(engine::axis::Up, speed * engine::Time::deltaTime(), engine::Space::Self); }

void Raycastrotate::Update() {
  if (auto* c = cam.get()) transform()->SetRotation(c->transform()->rotation());
}

}  // namespace outpost
