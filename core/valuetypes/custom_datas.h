#pragma once
// Typed key-value data attached to inventory items.
#include <string>

#include "core/serialization/collections.h"
#include "core/valuetypes/custom_value.h"

namespace VarnelFPSRuntime::CoreModules::ValueTypes {

class CustomDatas
    : public Serialization::Collections::SerializableDictionary<std::string, CustomValue> {};

}  // namespace VarnelFPSRuntime::CoreModules::ValueTypes
