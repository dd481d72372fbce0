/*
 * Advances lists of running shakes and writes their scaled sum to a pivot's local pose. StepShakes
 * serves both drivers: CameraShaker writes the sum as the whole local pose, while
 * CameraShakeBuilder adds it to the rest pose taken in Awake. The builder's coroutines create
 * shakes and append them to its list, and LateUpdate plays them out independently.
 */
#include "camera/shake/camera_shaker.h"

#include "engine/base/mathx.h"
#include "engine/base/random.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace VarnelFPSRuntime::SystemModules::ControllerModules {

namespace math = engine::math;

Displacement StepShakes(std::vector<std::shared_ptr<ICameraShake>>& shakes, float dt, engine::Vec3 position,
                        engine::Quat rotation) {
  Displacement sum;
  // Walking backwards makes erasing harmless to the walk: dropping entry 1 of 3 shifts entry 2,
  // which is already done, and the loop goes on to 0. A shake that finishes in this update still
  // counts now and is erased next frame.
  for (size_t i = shakes.size(); i-- > 0;) {
    ICameraShake* s = shakes[i].get();
    if (!s || s->IsFinished()) {
      shakes.erase(shakes.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    s->Update(dt, position, rotation);
    sum += s->GetCurrentDisplacement();
  }
  return sum;
}

void CameraShaker::RegisterShake(std::shared_ptr<ICameraShake> shake) {
  if (!shake) return;
  // Must precede the push, or the next LateUpdate would update a shake that has no starting pose.
  shake->Initialize(transform()->position(), transform()->rotation());
  activeShakes.push_back(std::move(shake));
}

void CameraShaker::Shake(std::shared_ptr<ICameraShake> shake) {
  if (CameraShaker* s = GetRuntimeInstance()) s->RegisterShake(std::move(shake));
}

void CameraShaker::LateUpdate() {
  const Displacement sum =
      StepShakes(activeShakes, engine::Time::deltaTime(), transform()->position(), transform()->rotation());
  const Displacement d = sum * strengthMultiplier;
  // A NaN or infinity written to the transform would spoil the pose, so the last good one is kept
  // for this frame.
  if (!math::IsFinite(d.position) || !math::IsFinite(d.eulerAngles)) return;
  transform()->SetLocalPosition(d.position);
  transform()->SetLocalRotation(math::Euler(d.eulerAngles));
}

}  // namespace VarnelFPSRuntime::SystemModules::ControllerModules

namespace VarnelFPSRuntime::SystemModules {

namespace math = engine::math;

engine::Transform* CameraShakeBuilder::Target() const {
  engine::Transform* t = camera.get();
  return t ? t : transform();
}

void CameraShakeBuilder::Awake() {
  coroutineObject = std::make_unique<CoreModules::Coroutines::CoroutineObject<>>(this);
  restPosition = Target()->localPosition();
  restRotation = Target()->localRotation();
}

// Scene values are filled in after the component is made, so playing on awake waits
// for the first frame, when the builds are known.
void CameraShakeBuilder::Start() {
  if (playOnAwake) Execute();
}

void CameraShakeBuilder::Execute() {
  // Nothing can play before Awake has made the coroutine object.
  if (!coroutineObject) return;
  coroutineObject->Start([this] { return loop ? LoopShakes() : ForeachShakes(); }, true);
}

// The shake constructors take their settings by value, so later edits to a build leave running
// shakes alone.
std::shared_ptr<ICameraShake> CameraShakeBuilder::MakeShake(const Build& b) const {
  switch (b.algorithm) {
    case Build::Algorithm::Bounce: return std::make_shared<BounceShake>(b.bounceSettings);
    case Build::Algorithm::Kick: {
      // A kick sourced at the builder itself would have no direction at all: the
      // configured strength gives the shape, along every axis.
      const Displacement dir{{1, 1, 1}, {1, 1, 1}};
      return std::make_shared<KickShake>(b.kickSettings, dir);
    }
    case Build::Algorithm::PerlinNoise: return std::make_shared<PerlinShake>(b.perlinSettings, 1.f);
  }
  return nullptr;
}

void CameraShakeBuilder::AddShakeWithoutDelay(int index) {
  if (index < 0 || index >= static_cast<int>(builds.size())) return;
  if (auto s = MakeShake(builds[static_cast<size_t>(index)])) {
    s->Initialize(Target()->position(), Target()->rotation());
    activeShakes.push_back(std::move(s));
  }
}

engine::Routine CameraShakeBuilder::ExecuteShake(int index) {
  AddShakeWithoutDelay(index);
  // Copied before the wait, since builds may change while the routine is suspended. A zero delay
  // still yields one frame, which keeps LoopShakes from spinning. A delay shorter than the shake
  // lets shakes overlap.
  const float delay = index >= 0 && index < static_cast<int>(builds.size()) ? builds[static_cast<size_t>(index)].delay : 0.f;
  if (delay != 0.f) co_await engine::WaitForSeconds{delay};
  else co_await engine::NextFrame{};
}

engine::Routine CameraShakeBuilder::ForeachShakes() {
  for (int i = 0; i < static_cast<int>(builds.size()); ++i) co_await ExecuteShake(i);
}

engine::Routine CameraShakeBuilder::LoopShakes() {
  for (;;) {
    const int n = static_cast<int>(builds.size());
    // Without this return an empty list would loop forever with no wait.
    if (n == 0) co_return;
    // Handled apart because a random draw from one build would repeat the previous index forever.
    if (n == 1) {
      co_await ExecuteShake(0);
    } else if (fetchType == FetchType::Sequental) {
      co_await ForeachShakes();
    } else {
      // Draw until the build differs from the one played last, one draw per frame.
      int index = engine::random::Range(0, n);
      // previousIndex_ starts at -1, so the first draw is accepted. After build 1 of three,
      // another 1 waits a frame and draws again, while 0 or 2 plays.
      while (index == previousIndex_) {
        co_await engine::NextFrame{};
        index = engine::random::Range(0, n);
      }
      previousIndex_ = index;
      co_await ExecuteShake(index);
    }
  }
}

void CameraShakeBuilder::LateUpdate() {
  engine::Transform* t = Target();
  const Displacement sum = ControllerModules::StepShakes(activeShakes, engine::Time::deltaTime(), t->position(), t->rotation());
  const Displacement d = sum * strengthMultiplier;
  if (!math::IsFinite(d.position) || !math::IsFinite(d.eulerAngles)) return;
  t->SetLocalPosition(restPosition + d.position);
  // Multiplying on the right turns the shake about the rest pose's own axes.
  t->SetLocalRotation(restRotation * math::Euler(d.eulerAngles));
}

}  // namespace VarnelFPSRuntime::SystemModules
