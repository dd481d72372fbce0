#include <gtest/gtest.h>

#include <string>

#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

using namespace engine;

namespace {

// Interfaces sit after other bases on purpose: the pointer to the interface is then
// not the pointer to the component, and a lookup that got the adjustment wrong would
// hand back a pointer into the wrong part of the object.
struct IDamageable {
  virtual ~IDamageable() = default;
  virtual int Hp() const = 0;
};
struct ISwitch {
  virtual ~ISwitch() = default;
  virtual bool On() const = 0;
};

struct Padding {
  virtual ~Padding() = default;
  double pad[3] = {1, 2, 3};
};

struct Health : Component, Padding, IDamageable {
  int hp = 40;
  int Hp() const override { return hp; }
  OUTPOST_CLONEABLE(Health)
};
// Derived from a concrete component: found as itself and as its base.
struct ArmouredHealth final : Health {
  int armour = 10;
  int Hp() const override { return hp + armour; }
  OUTPOST_CLONEABLE(ArmouredHealth)
};
// The same interfaces in the other order, so they sit at other offsets than in Health.
struct Lamp : Component, ISwitch, IDamageable {
  bool on = true;
  bool On() const override { return on; }
  int Hp() const override { return 1; }
  OUTPOST_CLONEABLE(Lamp)
};
struct Plain : Component {};

// Looks each type up on an object and says what came back, as text.
template <class T, class F>
std::string Seen(GameObject* g, F&& describe) {
  T* t = g->GetComponent<T>();
  return t ? describe(t) : "none";
}

std::string DescribeObject(GameObject* g) {
  std::string s;
  s += "Health:" + Seen<Health>(g, [](Health* h) { return std::to_string(h->hp); });
  s += " Armoured:" + Seen<ArmouredHealth>(g, [](ArmouredHealth* h) { return std::to_string(h->armour); });
  s += " Lamp:" + Seen<Lamp>(g, [](Lamp* l) { return std::string(l->on ? "on" : "off"); });
  s += " IDamageable:" + Seen<IDamageable>(g, [](IDamageable* d) { return std::to_string(d->Hp()); });
  s += " ISwitch:" + Seen<ISwitch>(g, [](ISwitch* w) { return std::string(w->On() ? "on" : "off"); });
  s += " Plain:" + Seen<Plain>(g, [](Plain*) { return std::string("yes"); });
  s += " Transform:" + Seen<Transform>(g, [g](Transform* t) { return std::string(t == g->transform() ? "own" : "other"); });
  return s;
}

struct LookupCase {
  const char* name;
  void (*build)(GameObject* g);
  const char* expect;
};

TEST(ComponentLookup, ByConcreteTypeBaseAndInterfaceInEveryOrder) {
  const LookupCase cases[] = {
      {"empty", [](GameObject*) {},
       "Health:none Armoured:none Lamp:none IDamageable:none ISwitch:none Plain:none Transform:own"},
      {"health", [](GameObject* g) { g->AddComponent<Health>(); },
       "Health:40 Armoured:none Lamp:none IDamageable:40 ISwitch:none Plain:none Transform:own"},
      {"armoured is a health",
       [](GameObject* g) { g->AddComponent<ArmouredHealth>(); },
       "Health:40 Armoured:10 Lamp:none IDamageable:50 ISwitch:none Plain:none Transform:own"},
      {"lamp first: the first match wins",
       [](GameObject* g) {
         g->AddComponent<Plain>();
         g->AddComponent<Lamp>()->on = false;
         g->AddComponent<Health>();
       },
       "Health:40 Armoured:none Lamp:off IDamageable:1 ISwitch:off Plain:yes Transform:own"},
      {"health first",
       [](GameObject* g) {
         g->AddComponent<Health>()->hp = 7;
         g->AddComponent<Lamp>();
       },
       "Health:7 Armoured:none Lamp:on IDamageable:7 ISwitch:on Plain:none Transform:own"},
  };
  World w;
  // Twice over: the second round reads only what the first one remembered per type.
  for (int round = 0; round < 2; ++round) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " round " + std::to_string(round));
      GameObject* g = w.CreateGameObject(c.name);
      c.build(g);
      EXPECT_EQ(DescribeObject(g), c.expect);
    }
  }
}

TEST(ComponentLookup, ListsChildrenParentsAndClonesKeepTheirOrderAndOffsets) {
  World w;
  GameObject* root = w.CreateGameObject("root");
  root->AddComponent<Lamp>();
  GameObject* child = w.CreateGameObject("child", root->transform());
  child->AddComponent<Health>()->hp = 3;
  child->AddComponent<ArmouredHealth>()->hp = 4;

  auto hps = [](const std::vector<IDamageable*>& list) {
    std::string s;
    for (IDamageable* d : list) s += std::to_string(d->Hp()) + " ";
    return s;
  };
  EXPECT_EQ(hps(root->GetComponentsInChildren<IDamageable>()), "1 3 14 ");
  EXPECT_EQ(hps(child->GetComponentsInParent<IDamageable>()), "3 14 1 ");
  EXPECT_EQ(child->GetComponents<Health>().size(), 2u);
  EXPECT_EQ(child->GetComponentInParent<ISwitch>(), static_cast<ISwitch*>(root->GetComponent<Lamp>()));

  GameObject* copy = w.Clone(root);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(hps(copy->GetComponentsInChildren<IDamageable>()), "1 3 14 ");
  EXPECT_NE(copy->GetComponentInChildren<IDamageable>(), root->GetComponentInChildren<IDamageable>());
}

}  // namespace
