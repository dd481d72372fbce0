// Calls scene data makes by name: a component type, a method name and constant
// arguments, resolved only through the registry. Whatever the names and arguments,
// nothing but a registered method whose parameters match may run, and nothing crashes
// (wrong counts, wrong types, objects of another type or already destroyed).
//
// Input, read front to back: the type name, the method name, then per argument a
// type code and its value (FuzzedDataProvider's encoding).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/events/custom_event.h"
#include "engine/scene/registry.h"
#include "engine/scene/world.h"
#include "fuzz/fuzz_support.h"

using namespace engine;
using VarnelFPSRuntime::CoreModules::ValueTypes::CustomEvent;
using Param = CustomEvent::Parameter;
using PT = Param::ParameterType;

namespace {

// What ran, by the name each method is registered under (Secret under its own): the
// check that only a registered name can run, and only the one asked for.
std::vector<std::string> g_ran;

class Gate : public Component {
 public:
  void Open() { g_ran.push_back("Open"); }
  void OpenBy(float) { g_ran.push_back("Open"); }
  void OpenTimes(int32_t) { g_ran.push_back("Open"); }
  void Lock(bool) { g_ran.push_back("Lock"); }
  void Say(std::string, Vec3) { g_ran.push_back("Say"); }
  void Link(Gate* other) {
    if (other) other->name();  // touching the target: a dangling pointer shows here
    g_ran.push_back("Link");
  }
  void LinkObject(GameObject* go) {
    if (go) go->name();
    g_ran.push_back("Link");
  }
  void Secret() { g_ran.push_back("Secret"); }  // never registered
};

class SlidingGate : public Gate {
 public:
  void Slide(int32_t, float) { g_ran.push_back("Slide"); }
};

void RegisterTypes() {
  TypeRegistry::Register<Gate>("Gate")
      .Method("Open", &Gate::Open)
      .Method("Open", &Gate::OpenBy)
      .Method("Open", &Gate::OpenTimes)
      .Method("Lock", &Gate::Lock)
      .Method("Say", &Gate::Say)
      .Method("Link", &Gate::Link)
      .Method("Link", &Gate::LinkObject);
  TypeRegistry::Register<SlidingGate>("SlidingGate", "Gate").Method("Slide", &SlidingGate::Slide);
}

bool Registered(const std::string& name) {
  for (const char* type : {"Gate", "SlidingGate"})
    for (const ScriptMethod& m : TypeRegistry::Find(type)->methods)
      if (m.name == name) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::QuietLog();
  RegisterTypes();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  World world;
  world.MakeCurrent();
  GameObject* go = world.CreateGameObject("gate");
  auto* gate = go->AddComponent<SlidingGate>();
  GameObject* other = world.CreateGameObject("other");
  auto* otherGate = other->AddComponent<Gate>();
  GameObject* doomed = world.CreateGameObject("doomed");
  auto* doomedGate = doomed->AddComponent<Gate>();
  const Ref<Object> doomedRef(doomedGate);
  world.Destroy(doomed);
  world.Tick(0.f);  // the destroy happens at the end of the frame

  CustomEvent call;
  call.type = in.ConsumeRandomLengthString(32);
  call.function = in.ConsumeRandomLengthString(32);
  const size_t count = in.ConsumeIntegralInRange<size_t>(0, 6);
  for (size_t i = 0; i < count && in.remaining_bytes() > 0; ++i) {
    Param p;
    // Codes past the known ones are what a newer or damaged scene file may hold.
    p.parameterType = static_cast<PT>(in.ConsumeIntegralInRange<int>(-1, 7));
    p.floatParameter = in.ConsumeFloatingPoint<float>();
    p.integerParameter = in.ConsumeIntegral<int32_t>();
    p.booleanParameter = in.ConsumeBool();
    p.stringParameter = in.ConsumeRandomLengthString(16);
    p.vector3Parameter = {in.ConsumeFloatingPoint<float>(), in.ConsumeFloatingPoint<float>(),
                          in.ConsumeFloatingPoint<float>()};
    switch (in.ConsumeIntegralInRange<int>(0, 4)) {
      case 0: break;  // empty
      case 1: p.objectParameter = Ref<Object>(otherGate); break;
      case 2: p.objectParameter = Ref<Object>(other); break;
      case 3: p.objectParameter = doomedRef; break;  // destroyed: reads as empty
      case 4: p.objectParameter = Ref<Object>(gate); break;
    }
    call.parameters.push_back(std::move(p));
  }

  g_ran.clear();
  call.Initialize(gate);
  for (int i = 0, n = in.ConsumeIntegralInRange<int>(1, 3); i < n; ++i) call.Invoke();
  for (const std::string& ran : g_ran)
    if (ran != call.function || !Registered(ran)) fuzz_support::Fail();
  if (!call.IsResolved() && !g_ran.empty()) fuzz_support::Fail();

  // The registry's own entry points with the same arguments, whatever their count and
  // types: a mismatched argument reads as its type's empty value.
  const std::vector<ScriptValue>& values = call.GetEventParameters();
  if (const ScriptTypeInfo* info = TypeRegistry::Find(call.type); info && info->isInstance && info->isInstance(gate))
    for (const ScriptMethod& m : info->methods) m.invoke(gate, values);
  TypeRegistry::FindComponent(go, call.type);
  TypeRegistry::FindComponent(other, call.type);
  return 0;
}
