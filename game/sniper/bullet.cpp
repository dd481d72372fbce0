/*
 * Flies a bullet from the muzzle to a hit point that the gun has already worked out, and delivers
 * that hit once. SpawnBullet builds the object, Launch hands over the gun and the hit, and Start
 * measures the distance that sets the speed. Update moves the bullet, while a coroutine shows the
 * separation effects. Arrival and contact go through End; a timeout goes straight to OnDestroy.
 * Both paths reach Impact, and OnDestroy then reports to the gun or, if that is gone, resets the
 * time scale.
 */
#include "game/sniper/bullet.h"

#include <cmath>

#include "engine/physics/physics_types.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/base/mathx.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "game/sniper/hit_registry.h"
#include "game/sniper/speed_streaks.h"

namespace outpost {

namespace {

constexpr float kArrivalReach = 0.001f;  // metres

}  // namespace

// Must be called before Start, which measures the flight distance from this hit.
void Bullet::Launch(GunController* gun, const ShotHit& hit) {
  gun_ = gun;
  hit_ = hit;
}

void Bullet::Start() {
  // The flight's speed scales with the untruncated distance: a hit under a metre away
  // still arrives (a whole-metre distance of 0 would never move the bullet).
  distance_ = glm::length(hit_.point - transform()->position());
  // A distance of 0 makes every step 0, so such a bullet stays put until a contact or the timed
  // destroy ends it.
  if (!std::isfinite(distance_)) distance_ = 0;
  if (ProjectileType == bulletType::CrossbowArrow)
    if (auto* arrow = world().FindWithTag("D_Arrow")) arrow->SetActive(false);
  // A backstop for a bullet that does not arrive: the default 0.3 s is well beyond the flight,
  // which takes about 1 / 11.7 = 0.085 s. OnDestroy still lands the shot then.
  engine::Destroy(gameObject(), destroyTime > 0 ? destroyTime : 0);
  StartCoroutine(SeperatingCor(seperate_backAfter, seperate_middleAfter));
}

void Bullet::Update() {
  if (ended_) return;
  engine::Transform* t = transform();
  const engine::Vec3 to = hit_.point - t->position();
  const float left = glm::length(to);
  if (left > kArrivalReach) {
    t->LookAt(hit_.point);
    // The speed is constant and proportional to the whole distance: for 100 m it is 1170 m/s, so a
    // frame of 0.01 s covers 11.7 m. A step that would overshoot is cut to the hit point itself.
    const float step = distance_ * kBulletFlightRate * engine::Time::deltaTime();
    t->SetPosition(step >= left ? hit_.point : t->position() + to * (step / left));
  }
  const float dt = engine::Time::deltaTime();
  // Only child 0 spins; the camera and the effects are its siblings and keep steady.
  if (auto* body = t->GetChild(0)) body->Rotate(engine::Vec3(0, 0, 1), -90000.f * dt);
  if (ProjectileType == bulletType::SniperRifle) {
    engine::Transform* parts = t->GetChild(0) ? t->GetChild(0)->GetChild(0) : nullptr;
    if (seperate_Back && parts && parts->GetChild(2)) {
      speedBack_ += 70;
      parts->GetChild(2)->Translate(engine::Vec3(-1, 0, 0) * speedBack_ * dt);
    }
    if (seperate_Middle && parts && parts->GetChild(1)) {
      speedMiddle_ += 98;
      parts->GetChild(1)->Translate(engine::Vec3(-1, 0, 0) * speedMiddle_ * dt);
    }
  }
  // Checked after the move, so a bullet that reaches the point lands in the same frame.
  if (glm::length(hit_.point - t->position()) <= kArrivalReach) End();
}

void Bullet::OnCollisionEnter(const engine::Collision&) { End(); }

// The flag goes up first, so a contact and an arrival in the same frame end the bullet once.
void Bullet::End() {
  if (ended_) return;
  ended_ = true;
  Impact();
  engine::Destroy(gameObject());
}

// Runs for every kind of end. After a normal landing the Impact call here does nothing; after a
// timeout it is the one that lands the shot.
void Bullet::OnDestroy() {
  ended_ = true;
  Impact();
  if (auto* g = gun_.get()) {
    g->BulletEnded(this);
  } else {
    // The gun went first: nobody else will give the world its time back.
    engine::Time::SetTimeScale(1);
  }
}

void Bullet::Impact() {
  // The counter counts calls, not landings: a bullet that ends through End and is then destroyed
  // reaches 2, though the hit is delivered once.
  if (impacts_++ > 0) return;
  GunController* g = gun_.get();
  engine::GameObject* target = hit_.object.get();
  if (g && !g->animalImpactEffect.empty() && engine::World::PrefabExists(g->animalImpactEffect)) {
    const engine::Quat look = engine::math::LookRotation(hit_.normal);
    world().Instantiate(g->animalImpactEffect, &hit_.point, &look, target ? target->transform() : nullptr);
  }
  const float force = g ? g->impectForce : 0.f;
  // Against the surface normal, so the body is pushed inwards; without a gun the force is 0.
  if (auto* body = hit_.body.get()) body->AddForce(-hit_.normal * force, engine::ForceMode::Impulse);
  if (!target) return;
  const float dmg = g ? g->damage : 0.f;
  engine::GameObject* from = g ? g->gameObject() : nullptr;
  HitRegistry::Game().Send(target, kOnHitMessage, HitMessage{dmg, hit_.point, hit_.normal, from});
  // The same damage goes out with its sign turned, as a change of health: 50 damage is sent as
  // -50. The target is fetched again because the first message may have removed it.
  HitRegistry::Game().SendUpwards(hit_.object.get(), kChangeHealthMessage, HitMessage{-dmg, hit_.point, hit_.normal, from});
}

void Bullet::ShowChild(int index) {
  if (auto* c = transform()->GetChild(index)) c->gameObject()->SetActive(true);
}

// With the defaults, the waits end 0.002, 0.0035 and 0.005 s after the start, early in the flight.
// A rifle bullet stops there; the other types skip children 6, 7 and 4 and wait until 0.0065 s for
// the last step.
engine::Routine Bullet::SeperatingCor(float time1, float time2) {
  co_await engine::WaitForSeconds{time1 * 0.005f};
  if (ProjectileType == bulletType::SniperRifle) {
    seperate_Back = true;
    ShowChild(6);
    ShowChild(7);
  }
  co_await engine::WaitForSeconds{time2 * 0.0025f};
  if (ProjectileType == bulletType::SniperRifle) ShowChild(4);
  co_await engine::WaitForSeconds{time2 * 0.0025f};
  ShowChild(5);
  if (ProjectileType == bulletType::SniperRifle) {
    seperate_Middle = true;
    co_return;
  }
  co_await engine::WaitForSeconds{time2 * 0.0025f};
  if (auto* body = transform()->GetChild(0))
    if (auto* last = body->GetChild(1)) last->gameObject()->SetActive(true);
}

Bullet* SpawnBullet(engine::Vec3 at, engine::Vec3 dir) {
  engine::GameObject* go = engine::CreateGameObject("SniperBullet");
  go->SetTag("bullet");
  engine::Transform* t = go->transform();
  t->SetPosition(at);
  // A direction of almost zero length cannot be normalized, so the bullet keeps its default
  // facing.
  if (glm::length(dir) > 1e-6f) t->SetForward(glm::normalize(dir));
  static const auto brass = engine::Material::Create(engine::Color(0.78f, 0.58f, 0.22f), "BulletBrass");
  static const auto glow = engine::Material::Create(engine::Color(1.f, 0.75f, 0.35f), "BulletTrail");
  // 0: the spinning body; its first child holds the tip (0), middle (1) and rear (2).
  engine::GameObject* body = engine::CreateGameObject("Body", t);
  engine::GameObject* parts = engine::CreateGameObject("Parts", body->transform());
  const float z[3] = {0.03f, 0.f, -0.03f};
  for (int i = 0; i < 3; ++i) {
    engine::GameObject* p = engine::CreateGameObject(i == 0 ? "Tip" : (i == 1 ? "Middle" : "Back"), parts->transform());
    p->AddComponent<engine::MeshRenderer>(engine::Mesh::Primitive(engine::PrimitiveType::Cylinder), brass);
    p->transform()->SetLocalPosition({0, 0, z[i]});
    p->transform()->SetLocalEulerAngles({90, 0, 0});
    p->transform()->SetLocalScale({0.012f, 0.015f, 0.012f});
  }
  // Creation order fixes the child indices that Update and the coroutine use. The body must come
  // first, these seven next, and the camera and blur plane after them. Children 3 to 7 start
  // hidden.
  for (int i = 1; i < kBulletChildren; ++i) {
    engine::GameObject* c = engine::CreateGameObject(i < 3 ? "Slot" : "Effect", t);
    if (i >= 3) {
      // A streak behind the bullet for each phase effect.
      c->AddComponent<engine::MeshRenderer>(engine::Mesh::Primitive(engine::PrimitiveType::Cube), glow);
      c->transform()->SetLocalPosition({0, 0, -0.06f - 0.02f * static_cast<float>(i - 3)});
      c->transform()->SetLocalScale({0.003f, 0.003f, 0.04f});
      c->SetActive(false);
    }
  }
  // The camera the flight is seen through, just behind and above the bullet.
  engine::GameObject* camGo = engine::CreateGameObject("BulletCamera", t);
  camGo->transform()->SetLocalPosition({0.03f, 0.035f, -0.3f});
  auto* cam = camGo->AddComponent<engine::Camera>();
  cam->SetFieldOfView(40);
  cam->SetNearClipPlane(0.005f);
  cam->SetFarClipPlane(500.f);
  cam->SetDepth(10);
  // Streaks rush past the view while it rides the bullet; the last slow phase clears them.
  BuildBlurPlane(t);
  return go->AddComponent<Bullet>();
}

}  // namespace outpost
