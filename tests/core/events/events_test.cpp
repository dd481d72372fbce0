/*
 * Checks events bound by name through the type registry. CustomEvent goes from stored type,
 * function and parameters to a method call on a component; CallbackEvent goes the other way and
 * subscribes a callback to an event list found by name. Both need the types registered first, so
 * tests that look names up begin with RegisterTypes. Names that resolve to nothing are expected to
 * do nothing, without a failure.
 */
#include <gtest/gtest.h>

#include "core/events/callback_event.h"
#include "core/events/custom_event.h"
#include "engine/scene/world.h"

using namespace engine;
using VarnelFPSRuntime::CoreModules::ValueTypes::CallbackEvent;
using VarnelFPSRuntime::CoreModules::ValueTypes::CustomEvent;
using Param = CustomEvent::Parameter;
using PT = CustomEvent::Parameter::ParameterType;

namespace {

// Each method writes its own text into calls, so a test sees which overload was picked as well as
// the arguments it received.
class Door : public Component {
 public:
  std::vector<std::string> calls;
  void OpenF(float v) { calls.push_back("float " + std::to_string(v)); }
  void OpenI(int32_t v) { calls.push_back("int " + std::to_string(v)); }
  void Say(std::string s, Vec3 at) { calls.push_back(s + "@" + std::to_string(at.x)); }
  void Link(GameObject* g) { calls.push_back(g ? "link " + g->name() : "link none"); }
  void Secret() { calls.push_back("secret"); }  // never registered: unreachable from scene data
  CallbackList<> onOpened;
  CallbackList<int, float> onDamaged;
  CallbackList<> onHidden;  // registered as non-public
};

class SlidingDoor : public Door {
 public:
  void Slide(int32_t v) { calls.push_back("slide " + std::to_string(v)); }
  void OpenIDerived(int32_t v) { calls.push_back("derived " + std::to_string(v)); }
};

// Runs at the start of several tests and may repeat within one process, so registering the same
// names again must leave the lookups unchanged. OpenF and OpenI share the name "Open", which
// leaves the parameter type to choose between them.
void RegisterTypes() {
  TypeRegistry::Register<Door>("Door")
      .Method("Open", &Door::OpenF)
      .Method("Open", &Door::OpenI)
      .Method("Say", &Door::Say)
      .Method("Link", &Door::Link)
      .Event("onOpened", &Door::onOpened)
      .Event("onDamaged", &Door::onDamaged)
      .Event("onHidden", &Door::onHidden, false);
  // The derived type has its own "Slide" and a shadowing "Open"(int): the most basic
  // type's match is the one kept.
  TypeRegistry::Register<SlidingDoor>("SlidingDoor", "Door")
      .Method("Slide", &SlidingDoor::Slide)
      .Method("Open", &SlidingDoor::OpenIDerived);
}

// Sets only the type and leaves the value fields at their defaults. For PT::Object that means a
// null object, which the "Link" row relies on.
Param P(PT t) {
  Param p;
  p.parameterType = t;
  return p;
}

// One table row. The name also becomes the test's name, so it must be unique and made of letters,
// digits or underscores. An empty expected list means that no method may be called.
struct EventCase {
  const char* name;
  const char* type;
  const char* function;
  std::vector<Param> params;
  std::vector<std::string> expected;
};

class CustomEvents : public ::testing::TestWithParam<EventCase> {};

TEST_P(CustomEvents, ResolveAndInvoke) {
  RegisterTypes();
  const EventCase& c = GetParam();
  World w;
  auto* go = w.CreateGameObject("door");
  // The target is a SlidingDoor even in rows whose type is "Door", so those rows also show a base
  // type's methods being called on a derived component.
  auto* door = go->AddComponent<SlidingDoor>();
  auto* holder = go->AddComponent<Component>();
  (void)holder;
  CustomEvent e;
  e.type = c.type;
  e.function = c.function;
  e.parameters = c.params;
  e.Initialize(door);
  e.Invoke();
  // Compares the whole list, so a second, unwanted call would fail as well.
  EXPECT_EQ(door->calls, c.expected) << c.name;
}

std::vector<Param> Ints(int v) {
  auto p = P(PT::Integer);
  p.integerParameter = v;
  return {p};
}
std::vector<Param> Floats(float v) {
  auto p = P(PT::Float);
  p.floatParameter = v;
  return {p};
}
std::vector<Param> SayArgs() {
  auto s = P(PT::String);
  s.stringParameter = "hi";
  auto v = P(PT::Vector3);
  v.vector3Parameter = {2, 0, 0};
  return {s, v};
}

// In the first row both Door and SlidingDoor offer an "Open" taking an integer. The result "int 3"
// rather than "derived 3" shows that the base type's match is kept. A boolean is not converted to
// int or float, so its row calls nothing.
const EventCase kEventCases[] = {
    {"IntegerBindsIntOverloadFromTheBaseType", "SlidingDoor", "Open", Ints(3), {"int 3"}},
    {"FloatBindsFloatOverload", "Door", "Open", Floats(0.5f), {"float 0.500000"}},
    {"DerivedOnlyMethod", "SlidingDoor", "Slide", Ints(4), {"slide 4"}},
    {"TwoTypedArguments", "Door", "Say", SayArgs(), {"hi@2.000000"}},
    {"NullObjectMatchesAnyObjectParameter", "Door", "Link", {P(PT::Object)}, {"link none"}},
    {"WrongArgumentCountIsSilent", "Door", "Open", {}, {}},
    {"BoolFitsNoOverload", "Door", "Open", {P(PT::Boolean)}, {}},
    {"UnregisteredMethodIsUnreachable", "Door", "Secret", {}, {}},
    {"UnknownTypeIsSilent", "Window", "Open", Ints(1), {}},
};

INSTANTIATE_TEST_SUITE_P(Table, CustomEvents, ::testing::ValuesIn(kEventCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CustomEventsRepresentation, ValuesAndEmptyTarget) {
  auto vals = CustomEvent::GetObjectParametersRepresentation(SayArgs());
  ASSERT_EQ(vals.size(), 2u);
  EXPECT_EQ(std::get<std::string>(vals[0]), "hi");
  Param bad;
  bad.parameterType = static_cast<PT>(42);
  // 42 is no declared parameter type. The value comes back as the variant's first alternative, and
  // the list keeps its length.
  EXPECT_EQ(CustomEvent::GetObjectParametersRepresentation({bad})[0].index(), 0u);
  CustomEvent e;
  e.parameters = Ints(1);
  e.Initialize(nullptr);
  // Initializing without a target empties the parameter list, so the Invoke that follows has
  // nothing to work with.
  EXPECT_TRUE(e.parameters.empty());
  e.Invoke();  // nothing, no crash
}

TEST(CallbackEvents, ArgumentIsReadWhenTheEventFires) {
  RegisterTypes();
  World w;
  auto* door = w.CreateGameObject("door")->AddComponent<Door>();
  CallbackEvent<int> binding;
  binding.SetTarget(door);
  binding.eventName = "onDamaged";
  binding.arg = 1;
  std::vector<int> got;
  binding.RegisterCallback([&](const int& v) { got.push_back(v); });
  // The event's own values, 5 and 1.0, do not reach the callback. It gets the binding's arg
  // instead: 1 on this call and 7 after the change.
  door->onDamaged.Invoke(5, 1.f);
  binding.arg = 7;  // changed after registration
  door->onDamaged.Invoke(5, 1.f);
  EXPECT_EQ(got, (std::vector<int>{1, 7}));
}

TEST(CallbackEvents, PublicOnlyForArgumentFormsAndDeadBindingsAreNeverCalled) {
  RegisterTypes();
  World w;
  auto* door = w.CreateGameObject("door")->AddComponent<Door>();
  int plain = 0, withArg = 0;
  {
    // The inner block bounds the life of both bindings. Leaving it must unsubscribe them, because
    // the door and its event list live on.
    CallbackEvent<> p;
    p.SetTarget(door);
    p.eventName = "onHidden";
    p.RegisterCallback([&] { ++plain; });
    CallbackEvent<float> a;
    a.SetTarget(door);
    a.eventName = "onHidden";
    a.RegisterCallback([&](const float&) { ++withArg; });
    door->onHidden.Invoke();
    EXPECT_EQ(plain, 1);    // the plain form sees non-public events
    EXPECT_EQ(withArg, 0);  // the argument forms do not
  }
  door->onHidden.Invoke();  // both bindings are gone: nothing calls into them
  EXPECT_EQ(plain, 1);
  // The count proves the entries were really removed from the list, not merely skipped when it
  // fired.
  EXPECT_EQ(door->onHidden.Count(), 0u);

  CallbackEvent<> none;
  none.eventName = "onOpened";
  none.RegisterCallback([&] { ++plain; });  // no target: registers nothing
  CallbackEvent<> wrong;
  wrong.SetTarget(door);
  wrong.eventName = "noSuchEvent";
  wrong.RegisterCallback([&] { ++plain; });
  // Neither binding attached, one for want of a target and one for an unknown event name, so the
  // counter stays at 1.
  door->onOpened.Invoke();
  EXPECT_EQ(plain, 1);
}

}  // namespace
