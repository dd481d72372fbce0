// A character that walks on the navigation mesh rises where its respawn puts it: the
// agent goes there too, instead of dragging the body back to where it died.
#include "tests/engine/nav/nav_test_support.h"

#include "health/character/character_health.h"

namespace {

namespace hm = VarnelFPSRuntime::SystemModules::HealthModules;

TEST(RespawnOnTheMesh, TheAgentRisesWhereTheCharacterDoes) {
  nav_test::LevelWorld lw;
  engine::NavMeshAgent* agent = lw.Spawn({-5, 0, -5}, "soldier");
  engine::GameObject* go = agent->gameObject();
  auto* h = go->AddComponent<hm::CharacterHealth>();
  h->health = 100;
  h->SetMaxHealth(100);
  auto respawn = std::make_unique<hm::RespawnZorvoEvent>();
  respawn->delay = 1;
  respawn->health = 50;
  respawn->position = {5, 0, 7};
  h->SetCharacterRespawnEvent(std::move(respawn));
  lw.RunUntil([] { return false; }, 5);
  ASSERT_TRUE(agent->isOnNavMesh());

  h->TakeDamage(200);
  lw.RunUntil([&] { return h->IsAlive(); }, 100);
  ASSERT_TRUE(h->IsAlive());
  lw.RunUntil([] { return false; }, 10);
  EXPECT_LT(nav_test::FlatDistance(go->transform()->position(), {5, 0, 7}), 0.05f);
  EXPECT_LT(nav_test::FlatDistance(agent->nextPosition(), {5, 0, 7}), 0.05f);

  // And it walks on from there.
  ASSERT_TRUE(agent->SetDestination({5, 0, 3}));
  lw.RunUntil([&] { return nav_test::FlatDistance(go->transform()->position(), {5, 0, 3}) < 0.3f; }, 300);
  EXPECT_LT(nav_test::FlatDistance(go->transform()->position(), {5, 0, 3}), 0.3f);
}

}  // namespace
