/*
 * Checks when objects die and how they come to life. Destroy just queues its target; World::Tick
 * later frees it along with its children and components, and Ref handles to them then read empty.
 * Chain queues another object from its own OnDestroy, which tests the queue while it is being
 * worked through. Counter stores the position it saw in Awake, which shows whether an instance or
 * clone was placed before it woke. Prefabs and scenes are registered as builder functions under a
 * name and run when that name is asked for.
 */
#include <gtest/gtest.h>

#include "tests/engine/scene/recorder.h"

using namespace engine;
using testing_support::Journal;
using testing_support::Recorder;

namespace {

TEST(DeferredDestroy, ObjectWorksUntilEndOfFrameThenHandlesReadEmpty) {
  World w;
  auto* go = w.CreateGameObject("a");
  auto* child = w.CreateGameObject("b", go->transform());
  auto* rec = child->AddComponent<Recorder>("B");
  Ref<GameObject> rgo(go);
  Ref<Recorder> rrec(rec);
  Ref<Component> asBase = rrec;

  Destroy(go);
  Destroy(go);  // twice is harmless
  EXPECT_TRUE(rgo);
  EXPECT_TRUE(go->IsDestroyPending());
  EXPECT_EQ(rrec->gameObject(), child);  // still usable this frame
  w.Tick(0.016f);
  // The raw pointers go, child and rec dangle from here on, so the checks go through the handles.
  EXPECT_FALSE(rgo);
  EXPECT_FALSE(rrec);  // children die with their parent
  EXPECT_FALSE(asBase);
  EXPECT_EQ(rgo.get(), nullptr);
  EXPECT_EQ(w.ObjectCount(), 0u);
  Destroy(rgo);  // destroying through a dead handle is a no-op
  w.Tick(0.016f);
}

TEST(DeferredDestroy, DelayRunsInGameTime) {
  World w;
  Ref<GameObject> r(w.CreateGameObject("a"));
  Destroy(r.get(), 0.5f);
  w.SetTimeScale(0);
  // Two seconds of ticks pass, but at time scale 0 none of it counts towards the delay.
  for (int i = 0; i < 100; ++i) w.Tick(0.02f);  // paused: never due
  EXPECT_TRUE(r);
  w.SetTimeScale(1);
  // 20 ticks of 0.02 s make 0.4 s, short of the 0.5 s delay; the 8 further ticks below bring it to
  // 0.56 s.
  for (int i = 0; i < 20; ++i) w.Tick(0.02f);
  EXPECT_TRUE(r);
  for (int i = 0; i < 8; ++i) w.Tick(0.02f);
  EXPECT_FALSE(r);
}

TEST(DeferredDestroy, ComponentAloneAndTransformRefused) {
  // The journal outlives a single test, so earlier entries are dropped first.
  Journal().clear();
  World w;
  auto* go = w.CreateGameObject("a");
  auto* rec = go->AddComponent<Recorder>("A");
  Ref<Recorder> r(rec);
  log::SetConsoleEnabled(false);
  Destroy(go->transform());  // refused with a log line
  log::SetConsoleEnabled(true);
  Destroy(rec);
  w.Tick(0.016f);
  EXPECT_FALSE(r);
  EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
  EXPECT_NE(go->transform(), nullptr);
  // Taking the last two entries leaves out whatever was recorded while the component was being set
  // up, and checks that OnDisable comes before OnDestroy.
  std::vector<std::string> tail(Journal().end() - 2, Journal().end());
  EXPECT_EQ(tail, (std::vector<std::string>{"A:OnDisable", "A:OnDestroy"}));
}

// OnDestroy may destroy others and read its neighbours safely.
class Chain : public Component {
 public:
  // A weak handle, because the next object may already be gone when OnDestroy runs.
  Ref<GameObject> next;
  void OnDestroy() override {
    if (next) Destroy(next.get());
  }
};

TEST(DeferredDestroy, DestroyFromOnDestroyCompletesInTheSameFrame) {
  World w;
  auto* a = w.CreateGameObject("a");
  auto* b = w.CreateGameObject("b");
  auto* c = w.CreateGameObject("c");
  a->AddComponent<Chain>()->next = b;
  b->AddComponent<Chain>()->next = c;
  Ref<GameObject> rc(c);
  Destroy(a);
  // One tick has to keep going until the queue is empty: a queues b and b queues c while it is
  // being drained.
  w.Tick(0.016f);
  EXPECT_FALSE(rc);
  EXPECT_EQ(w.ObjectCount(), 0u);
}

TEST(WeakHandles, CompareAndResetAndInterfaceTargets) {
  World w;
  auto* go = w.CreateGameObject("a");
  Ref<GameObject> a(go), b(go), none;
  EXPECT_TRUE(a == b);
  EXPECT_TRUE(none == nullptr);
  // Resetting empties the handle alone; the object lives on and is used again below.
  a.reset();
  EXPECT_FALSE(a);
  struct Iface {
    virtual ~Iface() = default;
  };
  struct Impl : Component, Iface {};
  auto* impl = go->AddComponent<Impl>();
  // Iface is not a Component, and its pointer may differ from the component's address, yet the
  // handle must still notice when the component dies.
  Ref<Iface> ri(static_cast<Iface*>(impl));
  EXPECT_TRUE(ri);
  Destroy(impl);
  w.Tick(0.01f);
  EXPECT_FALSE(ri);
}

// ---- templates and clones ----

class Counter : public Component {
 public:
  OUTPOST_CLONEABLE(Counter)
  int value = 0;
  Vec3 positionAtAwake{};
  void Awake() override { positionAtAwake = transform()->position(); }
};

TEST(Instantiate, TemplateIsPlacedBeforeItWakes) {
  World w;
  World::RegisterPrefab("crate", [] {
    auto* root = CreateGameObject("crate");
    root->AddComponent<Counter>()->value = 7;
    CreateGameObject("lid", root->transform())->AddComponent<Counter>();
    return root;
  });
  auto* parent = w.CreateGameObject("parent");
  parent->transform()->SetPosition({10, 0, 0});
  Vec3 pos{1, 2, 3};
  // The position is in world space: with the parent at (10, 0, 0) the crate still wakes at (1, 2,
  // 3), not at (11, 2, 3).
  GameObject* c = w.Instantiate("crate", &pos, nullptr, parent->transform());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->transform()->parent(), parent->transform());
  auto* counter = c->GetComponent<Counter>();
  EXPECT_EQ(counter->value, 7);
  EXPECT_EQ(counter->positionAtAwake, pos);
  EXPECT_TRUE(counter->awoken());
  // The lid has no offset from the root, so it must see the same position. The whole tree is
  // therefore placed before its components wake.
  EXPECT_EQ(c->transform()->Find("lid")->GetComponent<Counter>()->positionAtAwake, pos);
  log::SetConsoleEnabled(false);
  EXPECT_EQ(w.Instantiate("no such template"), nullptr);
  log::SetConsoleEnabled(true);
}

TEST(Instantiate, CloneCopiesTreeAndFieldsNotIdentity) {
  World w;
  auto* src = w.CreateGameObject("src");
  src->SetLayer(10);
  src->SetTag("Enemy");
  src->AddComponent<Counter>()->value = 3;
  w.CreateGameObject("kid", src->transform())->AddComponent<Counter>()->value = 4;
  src->transform()->SetPosition({5, 0, 0});
  GameObject* copy = w.Clone(src);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, src);
  EXPECT_EQ(copy->layer(), 10);
  EXPECT_EQ(copy->tag(), "Enemy");
  EXPECT_EQ(copy->GetComponent<Counter>()->value, 3);
  EXPECT_NE(copy->GetComponent<Counter>()->GetInstanceID(), src->GetComponent<Counter>()->GetInstanceID());
  EXPECT_EQ(copy->transform()->GetChild(0)->GetComponent<Counter>()->value, 4);
  // The source woke at the origin and was moved later, so this value comes from the clone's own
  // Awake, not from a copied field.
  EXPECT_EQ(copy->GetComponent<Counter>()->positionAtAwake, Vec3(5, 0, 0));
}

}  // namespace

namespace {

// An object queued for destruction by another's OnDestroy while its scene unloads is
// freed by the unload itself; the queue must notice rather than touch it again.
TEST(DeferredDestroy, QueuedDuringSceneUnloadIsNotTouchedAfterTheUnloadFreedIt) {
  World::RegisterScene("UnloadA", [] {
    auto* a = CreateGameObject("a");
    auto* b = CreateGameObject("b");
    a->AddComponent<Chain>()->next = b;
  });
  World::RegisterScene("UnloadB", [] { CreateGameObject("other"); });
  World w;
  w.LoadScene("UnloadA");
  // The scene change is carried out by the tick, so the objects are looked up after it.
  w.Tick(0.01f);
  ASSERT_NE(w.Find("b"), nullptr);
  w.LoadScene("UnloadB");
  w.Tick(0.01f);
  // A second tick gives the destroy queue another pass, in which a leftover entry for b would be
  // touched after b was freed.
  w.Tick(0.01f);
  EXPECT_EQ(w.Find("a"), nullptr);
  EXPECT_EQ(w.Find("b"), nullptr);
  EXPECT_NE(w.Find("other"), nullptr);
}

}  // namespace
