#pragma once
// The bullet the view rides after a bullet-camera shot: it flies to the gun's hit point
// in a fixed stretch of game time whatever the distance, sheds its casing on the way and
// lands the shot once, on arrival, on a contact or when its time runs out, whichever
// comes first. Its end always hands time, cameras and controls back to the gun.
#include "engine/base/types.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/routine.h"
#include "game/sniper/sniper_gun.h"

namespace outpost {

// Game seconds of every flight: the step is the whole distance times this per second.
inline constexpr float kBulletFlightRate = 11.7f;
// Child slots of the bullet: 0 the spinning body, 3 the arrival effect the slow-motion
// timer shows, 4 to 7 the separation effects.
inline constexpr int kBulletChildren = 8;
inline constexpr int kImpactPhaseChild = 3;

class Bullet : public engine::Component {
 public:
  enum class bulletType { SniperRifle = 0, ShotgunShell = 1, CrossbowArrow = 2 };
  bulletType ProjectileType = bulletType::SniperRifle;
  float seperate_backAfter = 0.4f;
  float seperate_middleAfter = 0.6f;
  float destroyTime = 0.3f;

  // Set by the gun right after it creates the bullet.
  void Launch(GunController* gun, const ShotHit& hit);

  void Start() override;
  void Update() override;
  void OnCollisionEnter(const engine::Collision& c) override;
  void OnDestroy() override;

  const ShotHit& hit() const { return hit_; }
  engine::Vec3 hitPoint() const { return hit_.point; }
  float distance() const { return distance_; }
  int impactsRun() const { return impacts_; }
  bool landed() const { return impacts_ > 0; }
  bool seperate_Back = false, seperate_Middle = false;

 private:
  engine::Routine SeperatingCor(float time1, float time2);
  void ShowChild(int index);
  // The shot lands: effect, push, damage. Runs once for the bullet's whole life.
  void Impact();
  void End();

  engine::Ref<GunController> gun_;
  ShotHit hit_;
  float distance_ = 0;
  float speedBack_ = 100, speedMiddle_ = 100;
  int impacts_ = 0;
  bool ended_ = false;
};

// A bullet object with its children and its own camera, placed at `at` looking along `dir`.
Bullet* SpawnBullet(engine::Vec3 at, engine::Vec3 dir);

}  // namespace outpost
