#pragma once
// Scene-configured calls: a method of a named component type on the holder's object,
// with typed constant arguments. Resolved only through engine::TypeRegistry.
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/base/types.h"
#include "engine/scene/object.h"
#include "engine/scene/registry.h"

namespace VarnelFPSRuntime::CoreModules::ValueTypes {

class CustomEvent {
 public:
  struct Parameter {
    enum class ParameterType : int { Float = 0, Integer = 1, Boolean = 2, String = 3, Vector3 = 4, Object = 5 };
    ParameterType parameterType = ParameterType::Float;
    float floatParameter = 0;
    int32_t integerParameter = 0;
    bool booleanParameter = false;
    std::string stringParameter;
    engine::Vec3 vector3Parameter{0, 0, 0};
    engine::Ref<engine::Object> objectParameter;

    static bool IsValidType(engine::ScriptType t) { return t != engine::ScriptType::None; }
  };

  static const std::vector<Parameter> EmptyParameters;
  static const std::vector<engine::ScriptValue> EmptyObjectParameters;

  std::string type;
  std::string function;
  std::vector<Parameter> parameters;

  void Initialize(engine::Component* owner) {
    InitializeTarget(owner);
    InitializeCallback();
  }
  void InitializeTarget(engine::Component* owner);
  void InitializeCallback();
  void Invoke();

  static bool IsValidMethod(const engine::ScriptMethod&) { return true; }  // registered methods return nothing
  // Element i holds parameter i's value; an unknown type code leaves it empty.
  static std::vector<engine::ScriptValue> GetObjectParametersRepresentation(const std::vector<Parameter>& parameters);

  engine::Component* GetEventTarget() const { return eventTarget_.get(); }
  bool IsResolved() const { return callbackEvent_ != nullptr; }
  const std::vector<engine::ScriptValue>& GetEventParameters() const { return eventParameters_; }

 private:
  engine::Ref<engine::Component> eventTarget_;
  std::function<void(engine::Component*, std::span<const engine::ScriptValue>)> callbackEvent_;
  std::vector<engine::ScriptValue> eventParameters_;
};

}  // namespace VarnelFPSRuntime::CoreModules::ValueTypes
