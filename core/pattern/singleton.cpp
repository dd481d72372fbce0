/*
 * Turns a type's C++ name into the dotted and bare forms that the singleton template puts in its
 * log line and in the name of the object it creates.
 */
#include "core/pattern/singleton.h"

#include "engine/base/type_name.h"

namespace VarnelFPSRuntime::CoreModules::Pattern::singleton_detail {

std::string FullTypeName(const std::type_info& t) {
  const std::string s = engine::TypeName(t);
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == ':' && i + 1 < s.size() && s[i + 1] == ':') {
      out += '.';
      // Step over the second colon, so "A::B" gives one dot.
      ++i;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::string SimpleTypeName(const std::type_info& t) {
  std::string full = FullTypeName(t);
  size_t dot = full.rfind('.');
  return dot == std::string::npos ? full : full.substr(dot + 1);
}

}  // namespace VarnelFPSRuntime::CoreModules::Pattern::singleton_detail
