/*
 * Checks how a singleton component is claimed, found, created on demand and refused after
 * quitting. Instance reports just the stored object, while GetRuntimeInstance goes on to search
 * the world and then to create one. Destruction takes effect on a tick, so the tests tick before
 * they look again.
 */
#include <gtest/gtest.h>

#include "core/pattern/singleton.h"

using namespace engine;
using VarnelFPSRuntime::CoreModules::Pattern::Singleton;

namespace VarnelFPSRuntime::SystemModules {
// The name matters: the created object carries the short form and the quit message the full one,
// with dots.
class PoolManager : public CoreModules::Pattern::Singleton<PoolManager> {};
}  // namespace VarnelFPSRuntime::SystemModules
using VarnelFPSRuntime::SystemModules::PoolManager;

namespace {

struct Lines {
  std::vector<std::string> all;
  uint64_t tok;
  Lines() {
    // The listener captures this, so the destructor must remove it before the list goes away.
    // Messages arrive as views and are copied into strings.
    tok = log::AddListener([this](LogLevel, std::string_view m) { all.emplace_back(m); });
    log::SetConsoleEnabled(false);
  }
  ~Lines() {
    log::RemoveListener(tok);
    log::SetConsoleEnabled(true);
  }
};

TEST(Singleton, CreatedOnDemandWithItsNameAndSurvivesSceneLoads) {
  World w;
  World::RegisterScene("Empty", [] {});
  PoolManager* p = PoolManager::GetRuntimeInstance();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->gameObject()->name(), "[Singleton] - PoolManager");
  EXPECT_EQ(PoolManager::GetRuntimeInstance(), p);
  w.LoadScene("Empty");
  w.Tick(0.01f);
  EXPECT_EQ(PoolManager::GetRuntimeInstance(), p);
  // Living in the persistent scene is what carries the object through the scene load above.
  EXPECT_EQ(p->gameObject()->scene(), w.persistentScene());
}

TEST(Singleton, FirstObjectWinsAndDestroyClears) {
  World w;
  auto* first = w.CreateGameObject("a")->AddComponent<PoolManager>();
  auto* second = w.CreateGameObject("b")->AddComponent<PoolManager>();
  // Adding the component is enough to claim the instance, and a later one does not replace it.
  EXPECT_EQ(PoolManager::Instance(), first);
  Lines lines;
  EXPECT_EQ(PoolManager::GetRuntimeInstance(), first);
  Destroy(first->gameObject());
  w.Tick(0.01f);
  EXPECT_EQ(PoolManager::Instance(), nullptr);
  EXPECT_EQ(PoolManager::GetRuntimeInstance(), second);  // found by search
}

TEST(Singleton, TwoFoundLogsTheErrorAndQuitStopsCreation) {
  World w;
  auto* p1 = w.CreateGameObject("p1")->AddComponent<PoolManager>();
  w.CreateGameObject("p2")->AddComponent<PoolManager>();
  w.CreateGameObject("p3")->AddComponent<PoolManager>();
  Destroy(p1->gameObject());  // the instance goes; two that never took over remain
  w.Tick(0.01f);
  Lines lines;
  EXPECT_NE(PoolManager::GetRuntimeInstance(), nullptr);
  ASSERT_EQ(lines.all.size(), 1u);
  EXPECT_EQ(lines.all[0],
            "[Singleton] Something went really wrong  - there should never be more than 1 singleton! Reopening the "
            "scene might fix it.");
  // Quitting overrides both search and creation: the next call logs a second line and returns
  // null.
  w.Quit();
  EXPECT_EQ(PoolManager::GetRuntimeInstance(), nullptr);
  ASSERT_EQ(lines.all.size(), 2u);
  EXPECT_EQ(lines.all[1],
            "[Singleton] Instance 'VarnelFPSRuntime.SystemModules.PoolManager' already destroyed on application quit. "
            "Won't create again - returning null.");
}

}  // namespace
