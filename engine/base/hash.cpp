/*
 * Forwards to the header's constexpr hash, so both always agree.
 */
#include "engine/base/hash.h"

namespace engine {

int32_t StringHash(std::string_view name) { return StringHashConst(name); }

}  // namespace engine
