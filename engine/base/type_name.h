#pragma once
// Readable C++ type names for log lines and object names ("A::B::Type" rather than the
// compiler's mangled form).
#include <string>
#include <typeinfo>

namespace engine {

// The demangled name of t; the raw name where the toolchain cannot demangle it.
std::string TypeName(const std::type_info& t);

}  // namespace engine
