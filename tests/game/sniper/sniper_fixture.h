#pragma once
// A bare world with a player camera, a sniper under it and boxes to shoot at, stepped on
// a scripted clock. HitTally counts the messages a box receives.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/audio/audio_system.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "game/sniper/bullet.h"
#include "game/sniper/hit_registry.h"
#include "game/sniper/sniper_gun.h"
#include "tests/support/temp_folder.h"

namespace sniper_test {

class HitTally : public engine::Component {
 public:
  int onHit = 0;
  float healthChange = 0;
};

inline void RegisterTally() {
  static bool done = false;
  if (done) return;
  done = true;
  outpost::HitRegistry::Game().RegisterFor<HitTally>(outpost::kOnHitMessage,
                                                     [](HitTally& t, const outpost::HitMessage&) { ++t.onHit; });
  outpost::HitRegistry::Game().RegisterFor<HitTally>(
      outpost::kChangeHealthMessage, [](HitTally& t, const outpost::HitMessage& m) { t.healthChange += m.value; });
}

class SniperWorld : public ::testing::Test {
 protected:
  testing_support::TempFolder folder{"outpost-sniper"};
  std::unique_ptr<engine::World> w;
  engine::GameObject* camGo = nullptr;
  engine::Camera* cam = nullptr;
  outpost::GunController* gun = nullptr;

  void SetUp() override {
    engine::PlayerPrefs::Open(folder.path());
    engine::AudioSystem::ForceNullBackend(true);
    RegisterTally();
    w = std::make_unique<engine::World>();
    w->MakeCurrent();
    camGo = engine::CreateGameObject("PlayerCamera");
    camGo->transform()->SetPosition({0, 1.6f, 0});
    cam = camGo->AddComponent<engine::Camera>();
    cam->SetFieldOfView(60);
    gun = outpost::BuildSniper(camGo->transform())->GetComponent<outpost::GunController>();
  }
  void TearDown() override {
    w.reset();
    engine::PlayerPrefs::Close();
  }
  // A box `distance` metres straight ahead of the camera (or at `at`).
  engine::GameObject* Target(engine::Vec3 at, const std::string& name = "Target") {
    engine::GameObject* g = engine::CreateGameObject(name);
    g->transform()->SetPosition(at);
    g->AddComponent<engine::BoxCollider>(engine::Vec3(1.f));
    g->AddComponent<HitTally>();
    return g;
  }
  engine::GameObject* Ahead(float distance) { return Target({0, 1.6f, distance + 0.5f}); }
  // Real seconds of frames of `dt` real seconds each.
  void Real(float seconds, float dt = 0.01f) {
    for (float t = 0; t < seconds - 1e-6f; t += dt) w->Tick(dt);
  }
  float Scale() const { return w->time().timeScale; }
};

}  // namespace sniper_test
