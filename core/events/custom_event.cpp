/*
 * Turns a configured component type name, method name and list of typed constants into a stored
 * call on a component of the owner's object. InitializeTarget finds the component,
 * InitializeCallback converts the constants and searches the registered methods, and Invoke runs
 * what was found. The two setup steps must run in that order, because the search starts from the
 * target the first one stored.
 */
#include "core/events/custom_event.h"

#include "engine/scene/game_object.h"

namespace VarnelFPSRuntime::CoreModules::ValueTypes {

const std::vector<CustomEvent::Parameter> CustomEvent::EmptyParameters{};
const std::vector<engine::ScriptValue> CustomEvent::EmptyObjectParameters{};

std::vector<engine::ScriptValue> CustomEvent::GetObjectParametersRepresentation(
    const std::vector<Parameter>& parameters) {
  // Sized up front so that an unknown type code still takes up its position; Matches compares the
  // number of values with the method's parameter count.
  std::vector<engine::ScriptValue> out(parameters.size());
  for (size_t i = 0; i < parameters.size(); ++i) {
    const Parameter& p = parameters[i];
    switch (p.parameterType) {
      case Parameter::ParameterType::Float: out[i] = p.floatParameter; break;
      case Parameter::ParameterType::Integer: out[i] = p.integerParameter; break;
      case Parameter::ParameterType::Boolean: out[i] = p.booleanParameter; break;
      case Parameter::ParameterType::String: out[i] = p.stringParameter; break;
      case Parameter::ParameterType::Vector3: out[i] = p.vector3Parameter; break;
      case Parameter::ParameterType::Object: out[i] = p.objectParameter; break;
      default: break;  // left empty
    }
  }
  return out;
}

void CustomEvent::InitializeTarget(engine::Component* owner) {
  eventTarget_ = owner ? engine::Ref<engine::Component>(engine::TypeRegistry::FindComponent(owner->gameObject(), type))
                       : engine::Ref<engine::Component>();
}

namespace {
// The name, the parameter count and each type must be equal; nothing is converted. Two constants
// never match a method with three parameters, even if the first two types agree.
bool Matches(const engine::ScriptMethod& m, const std::string& name, const std::vector<engine::ScriptValue>& values) {
  if (m.name != name || m.params.size() != values.size()) return false;
  for (size_t i = 0; i < values.size(); ++i) {
    const engine::ScriptParam& p = m.params[i];
    if (p.type != engine::TypeOf(values[i])) return false;
    if (p.type == engine::ScriptType::Object) {
      // An object constant must be exactly the declared type; an empty one has no
      // type to compare and matches any object parameter.
      const engine::Object* o = std::get<engine::Ref<engine::Object>>(values[i]).get();
      if (o && std::type_index(typeid(*o)) != p.objectType) return false;
    }
  }
  return true;
}
}  // namespace

void CustomEvent::InitializeCallback() {
  engine::Component* target = eventTarget_.get();
  if (!target) {
    parameters = EmptyParameters;
    eventParameters_ = EmptyObjectParameters;
    return;
  }
  eventParameters_ = GetObjectParametersRepresentation(parameters);
  // From the exact type up through its bases; the last match (the most basic type's)
  // is the one kept.
  const engine::ScriptTypeInfo* info = engine::TypeRegistry::FindExact(target);
  // The guard ends the walk after 64 types, so base names that form a loop can't hang it. A base
  // that isn't registered ends it sooner.
  for (int guard = 0; info && guard < 64; ++guard) {
    for (const auto& m : info->methods)
      if (Matches(m, function, eventParameters_)) callbackEvent_ = m.invoke;
    info = info->baseName.empty() ? nullptr : engine::TypeRegistry::Find(info->baseName);
  }
}

void CustomEvent::Invoke() {
  // Read again on each call, since the component may have been destroyed after it was resolved;
  // the call is then skipped silently.
  engine::Component* target = eventTarget_.get();
  if (!target || !callbackEvent_) return;
  callbackEvent_(target, eventParameters_);
}

}  // namespace VarnelFPSRuntime::CoreModules::ValueTypes
