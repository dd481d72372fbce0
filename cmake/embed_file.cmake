# Writes OUT, a C++ source defining `std::string_view NAMESPACE::FUNCTION()` over the
# bytes of IN. Run by outpost_embed (embed.cmake) as a build step.
foreach(v IN ITEMS IN NAMESPACE FUNCTION OUT)
  if(NOT ${v})
    message(FATAL_ERROR "embed_file.cmake needs -D${v}=...")
  endif()
endforeach()
file(READ ${IN} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
# Sixteen bytes a line keeps the generated file readable in a diff tool.
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n" bytes "${bytes}")
file(WRITE ${OUT}.tmp
"// Generated at build time from ${IN}; edit that file instead.
#include <cstddef>
#include <string_view>

namespace {
// One zero past the end so that an empty file still makes a valid array.
const unsigned char kBytes[] = {
${bytes}0x00};
constexpr std::size_t kSize = ${size};
}  // namespace

namespace ${NAMESPACE} {
std::string_view ${FUNCTION}() { return {reinterpret_cast<const char*>(kBytes), kSize}; }
}  // namespace ${NAMESPACE}
")
file(RENAME ${OUT}.tmp ${OUT})
