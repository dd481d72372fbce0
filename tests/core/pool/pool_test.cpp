// Object pool: growth policies, identifiers, and the double-push / wrong-type /
// refused-registration cases that used to lose or corrupt copies.
#include <gtest/gtest.h>

#include "core/pool/pool.h"
#include "engine/base/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

using namespace VarnelFPSRuntime::SystemModules;
using Allocator = PoolContainerBase::Allocator;

namespace {

// A poolable subclass that counts its resets.
class CountingBullet : public PoolObject {
 public:
  OUTPOST_CLONEABLE(CountingBullet)
  int beforePushes = 0, afterPushes = 0;

 protected:
  void OnBeforePush() override { ++beforePushes; }
  // This runs for a copy the pool has kept; one that a full container destroys leaves the count at
  // 0.
  void OnAfterPush() override { ++afterPushes; }
};

// No template here carries this component, so asking the pool for it is a request for the wrong
// type.
class Marker : public engine::Component {
 public:
  OUTPOST_CLONEABLE(Marker)
};

// Gives each test its own world, a manager and one inactive template. GetRuntimeInstance takes no
// world argument, so the world is made current before the manager is asked for.
class PoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w.MakeCurrent();
    engine::log::SetConsoleEnabled(false);
    manager = PoolManager::GetRuntimeInstance();
    auto* go = w.CreateGameObject("bullet");
    go->SetActive(false);  // templates sit inactive
    original = go->AddComponent<CountingBullet>();
    w.Tick(0.01f);
  }
  void TearDown() override { engine::log::SetConsoleEnabled(true); }

  // The world owns the objects; manager and original are plain pointers into it and do not keep
  // anything alive.
  engine::World w;
  PoolManager* manager = nullptr;
  CountingBullet* original = nullptr;
};

TEST_F(PoolTest, GeneratedIdentifierIsSevenLowerHexDigitsAndCopiesKeepIt) {
  ASSERT_EQ(original->poolObjectID.size(), 7u);
  for (char c : original->poolObjectID) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << c;
  PoolObject* copy = manager->CreateOrPop(original);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, original);
  // Containers are looked up by this identifier, so a copy with a different one could not find its
  // way back to its template's container.
  EXPECT_EQ(copy->poolObjectID, original->poolObjectID);
}

TEST_F(PoolTest, FirstCreateOrPopRegistersFreeContainerOfOne) {
  EXPECT_EQ(manager->ContainerCount(), 0);
  PoolObject* copy = manager->CreateOrPop(original);
  ASSERT_NE(copy, nullptr);
  PoolContainer* c = manager->GetPoolContainer(original);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->GetAllocator(), Allocator::Free);
  // The size is the capacity and the length counts idle copies. The single copy has been handed
  // out, so the container has room for one and holds none.
  EXPECT_EQ(c->GetSize(), 1);
  EXPECT_EQ(c->GetLength(), 0);
  EXPECT_TRUE(copy->gameObject()->activeSelf()) << "a new copy of an inactive template comes out live, like a reused one";
}

// One table for the three policies: push N copies into a container of capacity C,
// then pop M: what is kept, destroyed and handed out.
struct PolicyCase {
  const char* name;
  Allocator allocator;
  int capacity;
  int pushes;
  // This is also the number of pushed copies that must survive the tick, since the overflow is
  // destroyed.
  int keptIdle;
  // In these cases the capacity changes for Free alone. Starting at 1, each push fills the
  // container and adds one: 2, 3, then 4 after three pushes.
  int capacityAfter;
  int popsWanted;
  // Fixed with two idle copies answers three pops with two, while Dynamic makes a new copy for the
  // third.
  int popsGiven;  // including new copies made
};

TEST_F(PoolTest, PolicyTable) {
  const PolicyCase cases[] = {
      {"free grows by one per fill", Allocator::Free, 1, 3, 3, 4, 5, 5},
      {"fixed destroys overflow, gives none when empty", Allocator::Fixed, 2, 3, 2, 2, 3, 2},
      {"dynamic destroys overflow, makes new when empty", Allocator::Dynamic, 2, 3, 2, 2, 3, 3},
      {"dynamic of zero keeps nothing", Allocator::Dynamic, 0, 2, 0, 0, 1, 1},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    PoolContainer c(original, k.allocator, k.capacity);
    // A Ref reads as false once its object is destroyed, so survivors can be counted after the
    // tick without touching a dead copy.
    std::vector<engine::Ref<PoolObject>> copies;
    for (int i = 0; i < k.pushes; ++i) {
      auto* go = w.Clone(original->gameObject());
      // The copies are active before the push, so the inactive state checked below must come from
      // the push itself.
      go->SetActive(true);
      copies.emplace_back(go->GetComponent<PoolObject>());
    }
    for (auto& r : copies) c.Push(r.get());
    EXPECT_EQ(c.GetLength(), k.keptIdle);
    EXPECT_EQ(c.GetSize(), k.capacityAfter);
    for (PoolObject* p : c.GetIdle()) EXPECT_FALSE(p->gameObject()->activeSelf());
    // Until this tick the overflow copies still exist, and counting earlier would find them alive.
    w.Tick(0.01f);  // destroys happen at the frame's end
    int alive = 0;
    for (auto& r : copies) alive += r ? 1 : 0;
    EXPECT_EQ(alive, k.keptIdle) << "overflow copies are destroyed";
    int given = 0;
    for (int i = 0; i < k.popsWanted; ++i) given += c.Pop() ? 1 : 0;
    EXPECT_EQ(given, k.popsGiven);
  }
}

TEST_F(PoolTest, PopActivatesIdleCopyTopFirst) {
  PoolContainer c(original, Allocator::Free, 1);
  auto* a = w.Clone(original->gameObject())->GetComponent<PoolObject>();
  auto* b = w.Clone(original->gameObject())->GetComponent<PoolObject>();
  c.Push(a);
  c.Push(b);
  PoolObject* top = nullptr;
  // Idle copies form a stack, with the last one pushed on top and first in GetIdle. Peeking leaves
  // it there, as the Pop below still returns b.
  ASSERT_TRUE(c.TryPeek(top));
  EXPECT_EQ(top, b);
  ASSERT_EQ(c.GetIdle().front(), b);
  EXPECT_EQ(c.Pop(), b);
  EXPECT_TRUE(b->gameObject()->activeSelf());
  EXPECT_EQ(c.Pop(), a);
}

TEST_F(PoolTest, ReallocateShrinksAndGrows) {
  PoolContainer c(original, Allocator::Free, 1);
  // A Free container of one accepts all five copies because its capacity grows as it fills.
  for (int i = 0; i < 5; ++i) c.Push(w.Clone(original->gameObject())->GetComponent<PoolObject>());
  ASSERT_EQ(c.GetLength(), 5);
  // Shrinking cuts the idle copies down to the new capacity, here from five to two.
  c.Reallocate(Allocator::Fixed, 2);
  EXPECT_EQ(c.GetLength(), 2);
  EXPECT_EQ(c.GetAllocator(), Allocator::Fixed);
  EXPECT_EQ(c.GetSize(), 2);
  // Growing does more than raise the limit: two new copies are made to go from two idle to four,
  // and they must be inactive like the rest.
  c.Reallocate(Allocator::Dynamic, 4);
  EXPECT_EQ(c.GetLength(), 4);
  for (PoolObject* p : c.GetIdle()) EXPECT_FALSE(p->gameObject()->activeSelf());
}

TEST_F(PoolTest, TemplatesSharingAnIdentifierShareAContainer) {
  auto* go = w.CreateGameObject("other");
  auto* twin = go->AddComponent<CountingBullet>();
  // The container is keyed by identifier and not by template pointer, so the second CreateOrPop
  // below finds the first one's container.
  twin->SetPoolObjectID(original->poolObjectID);
  manager->CreateOrPop(original);
  manager->CreateOrPop(twin);
  EXPECT_EQ(manager->ContainerCount(), 1);
}

TEST_F(PoolTest, PushReturnsUnderManagerAndRunsHooksOnce) {
  auto* copy = static_cast<CountingBullet*>(manager->CreateOrPop(original));
  copy->gameObject()->SetActive(true);
  int callbacks = 0;
  copy->OnAfterPushCallback.Add([&] { ++callbacks; });
  // Three pushes of one copy must count as one. If the later ones were accepted, the container
  // would list the same copy several times and could hand it to several users at once.
  copy->Push();
  copy->Push();  // second contact in the same step
  manager->Push(copy);
  EXPECT_EQ(manager->GetPoolContainer(original)->GetLength(), 1);
  EXPECT_EQ(copy->beforePushes, 1);
  EXPECT_EQ(copy->afterPushes, 1);
  EXPECT_EQ(callbacks, 1);
  // A returned copy is parented to the manager, so it no longer hangs under whatever object it was
  // last attached to.
  EXPECT_EQ(copy->transform()->parent(), manager->transform());
  EXPECT_TRUE(copy->IsPooled());
  // Handed out again, it can be pushed again.
  EXPECT_EQ(manager->CreateOrPop(original), copy);
  // Handing the copy out clears its pooled state; if that stayed set, the next push would be
  // ignored as a repeat.
  EXPECT_FALSE(copy->IsPooled());
  copy->Push();
  EXPECT_EQ(copy->afterPushes, 2);
}

TEST_F(PoolTest, CopyDestroyedByFullContainerIsNotTouchedAgain) {
  // The new container is filled at once, so with a capacity of one it is already full and has no
  // room for the extra copy.
  manager->InstantiateContainer(original, Allocator::Dynamic, 1);
  auto* extra = static_cast<CountingBullet*>(w.Clone(original->gameObject())->GetComponent<PoolObject>());
  extra->gameObject()->SetActive(true);
  int after = 0;
  extra->OnAfterPushCallback.Add([&] { ++after; });
  extra->Push();
  EXPECT_EQ(extra->afterPushes, 0);
  EXPECT_EQ(after, 0);
  EXPECT_EQ(extra->transform()->parent(), nullptr) << "a doomed copy is not re-parented";
  extra->Push();  // a late second push of the doomed copy is ignored
  EXPECT_EQ(manager->GetPoolContainer(original)->GetLength(), 1);
  // Destruction waits for the tick, so the pointer is still valid here. The Ref is taken before
  // the tick to show afterwards that the copy is gone.
  engine::Ref<PoolObject> ref(extra);
  w.Tick(0.01f);
  EXPECT_FALSE(ref);
}

TEST_F(PoolTest, WrongTypePopReturnsCopyToPool) {
  manager->InstantiateContainer(original, Allocator::Fixed, 1);
  // The copy has already left the container when the type turns out wrong, so it has to be put
  // back. A Fixed container makes no replacement, and the correctly typed request below would fail
  // if it were lost.
  EXPECT_EQ(manager->CreateOrPop<Marker>(original), nullptr);
  EXPECT_EQ(manager->GetPoolContainer(original)->GetLength(), 1) << "the copy is not lost";
  EXPECT_NE(manager->CreateOrPop<CountingBullet>(original), nullptr);
}

TEST_F(PoolTest, InstantiateContainerFillsHolderAndRefusesSecondWithoutLeaking) {
  const size_t before = w.ObjectCount();
  ASSERT_TRUE(manager->InstantiateContainer(original, Allocator::Fixed, 3));
  PoolContainer* c = manager->GetPoolContainer(original->poolObjectID);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->GetLength(), 3);
  EXPECT_EQ(c->GetSize(), 3);
  engine::Transform* holder = c->GetIdle().front()->transform()->parent();
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->gameObject()->name(), original->poolObjectID + " [Container]");
  EXPECT_EQ(holder->parent(), manager->transform());
  const size_t after = w.ObjectCount();
  // The four new objects are the holder and its three copies.
  EXPECT_EQ(after, before + 4);
  // The duplicate has to be noticed before any holder or copy is made, or the refused call would
  // leave objects behind.
  EXPECT_FALSE(manager->InstantiateContainer(original, Allocator::Fixed, 3));
  EXPECT_EQ(w.ObjectCount(), after) << "a refused registration makes nothing";
  EXPECT_EQ(manager->GetPoolContainer(original), c);
}

TEST_F(PoolTest, PopAndPeekNeverRegisterAndRemoveDestroysIdle) {
  PoolObject* peeked = nullptr;
  // An identifier alone gives no template to copy from, so an unknown one yields null and
  // registers no container.
  EXPECT_EQ(manager->Pop("nope"), nullptr);
  EXPECT_FALSE(manager->TryPeek("nope", peeked));
  EXPECT_EQ(manager->ContainerCount(), 0);
  manager->InstantiateContainer(original, Allocator::Fixed, 2);
  // Taken before the removal, because the container and its idle list are gone afterwards.
  engine::Ref<PoolObject> idle(manager->GetPoolContainer(original)->GetIdle().front());
  EXPECT_TRUE(manager->RemoveContainer(original));
  EXPECT_FALSE(manager->RemoveContainer(original));
  EXPECT_FALSE(manager->ContainsContainer(original));
  w.Tick(0.01f);
  EXPECT_FALSE(idle);
}

TEST_F(PoolTest, NullArgumentsDoNothing) {
  EXPECT_EQ(manager->CreateOrPop(nullptr), nullptr);
  EXPECT_EQ(manager->Push(nullptr), PoolContainer::PushResult::Ignored);
  EXPECT_FALSE(manager->InstantiateContainer(nullptr, Allocator::Free, 2));
  EXPECT_EQ(manager->ContainerCount(), 0);
}

TEST_F(PoolTest, DelayedPushAndAutoPushReturnAfterTheirDelay) {
  // DelayedPush(0.5)
  auto* copy = manager->CreateOrPop(original);
  copy->gameObject()->SetActive(true);
  copy->StartCoroutine(copy->DelayedPush(0.5f));
  // 24 steps of 0.02 make 0.48 seconds, just short of the delay; the three further steps reach
  // 0.54.
  for (int i = 0; i < 24; ++i) w.Tick(0.02f);
  EXPECT_FALSE(copy->IsPooled());
  for (int i = 0; i < 3; ++i) w.Tick(0.02f);
  EXPECT_TRUE(copy->IsPooled());

  // AutoPush: the timer restarts on each pop, and an early manual push stops it.
  auto* go = w.CreateGameObject("casing");
  go->SetActive(false);
  auto* casing = go->AddComponent<PoolObject>();
  // The delay is set on the template and the clone takes it over, so the live copy below waits 0.3
  // seconds.
  go->AddComponent<AutoPush>()->delay = 0.3f;
  auto* live = manager->CreateOrPop(casing);
  live->gameObject()->SetActive(true);
  auto* timer = live->GetComponent<AutoPush>();
  ASSERT_NE(timer, nullptr);
  EXPECT_TRUE(timer->IsTimerRunning());
  live->Push();  // manual push first
  // A timer left running would keep counting while the copy is pooled and cut short its next use.
  EXPECT_FALSE(timer->IsTimerRunning());
  EXPECT_EQ(manager->CreateOrPop(casing), live);
  EXPECT_TRUE(timer->IsTimerRunning());
  // 17 steps make 0.34 seconds, past the 0.3 delay counted from the second pop.
  for (int i = 0; i < 17; ++i) w.Tick(0.02f);
  EXPECT_TRUE(live->IsPooled());
  EXPECT_EQ(manager->GetPoolContainer(casing)->GetLength(), 1);
}

TEST_F(PoolTest, AutoPushWithNoDelayWaitsAFrame) {
  // A casing with the default delay of 0, two of them waiting in the pool.
  auto* go = w.CreateGameObject("casing");
  go->SetActive(false);
  auto* casing = go->AddComponent<PoolObject>();
  go->AddComponent<AutoPush>();
  ASSERT_TRUE(manager->InstantiateContainer(casing, Allocator::Free, 2));
  PoolContainer* c = manager->GetPoolContainer(casing);
  ASSERT_EQ(c->GetLength(), 2);

  PoolObject* first = manager->CreateOrPop(casing);
  // If a zero delay pushed the copy back during the pop itself, it would be on top of the stack
  // again and this call would return it a second time.
  PoolObject* second = manager->CreateOrPop(casing);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second) << "a copy handed out is not back in the pool within the same frame";
  EXPECT_FALSE(first->IsPooled());
  EXPECT_TRUE(first->gameObject()->activeSelf());
  EXPECT_EQ(c->GetLength(), 0);

  w.Tick(0.01f);
  EXPECT_TRUE(first->IsPooled()) << "one frame later it is back";
  EXPECT_TRUE(second->IsPooled());
  EXPECT_EQ(c->GetLength(), 2);
}

}  // namespace
