// The hand grenade's blast as the game dresses it: each pooled copy lights its own
// flash, which fades; a scorch mark goes on the ground under it; the copy comes back
// from its pool whole for the next throw.
#include <gtest/gtest.h>

#include "core/pool/pool.h"
#include "engine/base/log.h"
#include "engine/physics/physics.h"
#include "engine/render/decal.h"
#include "engine/render/light.h"
#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "game/gear/explosion_fx.h"
#include "tests/support/stepping.h"
#include "weapons/grenades/physics_grenade.h"

namespace {

using namespace outpost;
namespace wm = VarnelFPSRuntime::WeaponModules;
using VarnelFPSRuntime::SystemModules::PoolManager;

// Steps a small world by hand, so a grenade's fuse, flash and return to its pool all run on
// simulated time. SetUp builds a floor and the shared template, Throw takes a copy from the pool
// and arms it, and UntilExploded ticks the world up to the blast. The world belongs to the
// fixture, while the template and pool are borrowed pointers.
class Blast : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::log::SetConsoleEnabled(false);
    w.MakeCurrent();
    engine::Physics::SetGravity({0, -9.81f, 0});
    engine::GameObject* floor = w.CreateGameObject("floor");
    // The box is 1 thick and centred at -0.5, so its top lies at y = 0, just under the 0.3 where
    // Throw places the grenade.
    floor->transform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<engine::BoxCollider>(engine::Vec3(40, 1, 40));
    templ = HandGrenadeTemplate();
    ASSERT_NE(templ, nullptr);
    EXPECT_EQ(HandGrenadeTemplate(), templ) << "made once";
    pool = PoolManager::GetRuntimeInstance();
  }
  void TearDown() override { engine::log::SetConsoleEnabled(true); }

  // Returns null when the pool yields nothing. A copy that arrives inactive is switched on before
  // its pin is pulled.
  wm::PhysicsGrenade* Throw() {
    auto* g = pool->CreateOrPop<wm::PhysicsGrenade>(templ, {0, 0.3f, 0}, engine::Quat(1, 0, 0, 0));
    if (g && !g->gameObject()->activeSelf()) g->gameObject()->SetActive(true);
    if (g) g->PullPin();
    return g;
  }
  // Gives up after 400 ticks of 0.02, 8 simulated seconds, so a dud ends in a failed check and not
  // an endless loop.
  void UntilExploded(wm::PhysicsGrenade* g) {
    for (int i = 0; i < 400 && !g->HasExploded(); ++i) w.Tick(0.02f);
  }
  static engine::Light* LightOf(const wm::PhysicsGrenade* g) {
    return g->gameObject()->GetComponentInChildren<engine::Light>(true);
  }

  engine::World w;
  wm::PhysicsGrenade* templ = nullptr;
  PoolManager* pool = nullptr;
};

TEST_F(Blast, EachCopyFlashesItsOwnLightScorchesTheGroundAndComesBackWhole) {
  wm::PhysicsGrenade* g = Throw();
  ASSERT_NE(g, nullptr);
  auto* flash = g->GetComponent<BlastFlash>();
  ASSERT_NE(flash, nullptr);
  engine::Light* light = LightOf(g);
  ASSERT_NE(light, nullptr);
  EXPECT_NE(light, LightOf(templ)) << "a light of the copy's own";
  EXPECT_FALSE(light->enabled());
  UntilExploded(g);
  ASSERT_TRUE(g->HasExploded());
  EXPECT_TRUE(flash->IsFlashing());
  EXPECT_TRUE(light->enabled());
  EXPECT_FALSE(LightOf(templ)->enabled());
  ASSERT_NE(engine::DecalSystem::Get(), nullptr);
  EXPECT_EQ(engine::DecalSystem::Get()->count(), 1) << "scorched on the floor";
  testing_support::TickFor(w, 0.5f, 0.02f);
  EXPECT_FALSE(flash->IsFlashing());
  EXPECT_FALSE(light->enabled()) << "the flash is over";

  // Allows up to 6 more simulated seconds for the return.
  for (int i = 0; i < 300 && !g->IsPooled(); ++i) w.Tick(0.02f);
  ASSERT_TRUE(g->IsPooled()) << "back once the smoke has gone";
  wm::PhysicsGrenade* again = Throw();
  // Getting the same object back is what keeps the earlier light pointer meaningful for the second
  // blast.
  EXPECT_EQ(again, g);
  EXPECT_FALSE(again->HasExploded());
  for (const auto& m : again->GetMeshes()) EXPECT_TRUE(m.get() && m->enabled()) << "shown again";
  UntilExploded(again);
  EXPECT_TRUE(light->enabled()) << "and flashes again";
  // The first scorch still counts, so the second blast brings the total to two.
  EXPECT_EQ(engine::DecalSystem::Get()->count(), 2);
}

}  // namespace
