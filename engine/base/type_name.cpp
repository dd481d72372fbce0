/*
 * Makes type names readable through the C++ ABI demangler.
 */
#include "engine/base/type_name.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace engine {

std::string TypeName(const std::type_info& t) {
  int status = 0;
  // The demangler's buffer comes from malloc, so free must release it.
  std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(t.name(), nullptr, nullptr, &status), std::free);
  return (status == 0 && d) ? std::string(d.get()) : std::string(t.name());
}

}  // namespace engine
