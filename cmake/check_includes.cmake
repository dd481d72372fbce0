# Fails when code above the engine includes a third-party library header. Run as
#   cmake -DSOURCE_DIR=<root> -DFOLDERS=<a,b,...> [-DEXTENSIONS=<h,cpp,...>] [-DSTAMP=<file>]
#         -P check_includes.cmake
# FOLDERS are relative to SOURCE_DIR. Every file below them with one of EXTENSIONS is
# read, so a header added since the last configure is checked too. STAMP is touched on
# success. cmake/layers.cmake runs this as part of every build.
#
# Bullet's and Recast's headers sit in their own include folders, which only the engine
# targets see; OpenAL, SDL, epoxy, sqlite3 and friends sit in /usr/include, reachable by
# every compile, so only this check keeps them out.

# Each rule: a name for the message, then alternatives (no parentheses) that the
# included path starts with.
set(rules
  "Bullet" "bullet/|bt[A-Z][A-Za-z0-9_]*\\.h$|LinearMath/|BulletCollision/|BulletDynamics/|BulletSoftBody/|Bullet3[A-Za-z]*/"
  "OpenAL" "AL/|al\\.h$|alc\\.h$|alext\\.h$|efx\\.h$"
  "Recast/Detour" "recastnavigation/|Recast[A-Za-z]*\\.h$|Detour[A-Za-z]*\\.h$|DebugDraw\\.h$"
  "SDL" "SDL2/|SDL\\.h$|SDL_[A-Za-z0-9_]+\\.h$"
  "OpenGL" "epoxy/|GL/|GLES[0-9]*/|EGL/|KHR/"
  "SQLite" "sqlite3\\.h$|sqlite3ext\\.h$"
  "stb" "stb/|stb\\.h$|stb_[A-Za-z0-9_]+\\.h$"
  "FreeType" "ft2build\\.h$|freetype/"
  "Dear ImGui" "imgui/|imgui[A-Za-z0-9_]*\\.h$|imconfig\\.h$|imstb_[A-Za-z0-9_]+\\.h$"
  "tinygltf" "tiny_gltf\\.h$"
  "nlohmann_json" "nlohmann/")

set(advice_nlohmann_json "include engine/base/json.h and use engine::Json")

if(NOT SOURCE_DIR OR NOT FOLDERS)
  message(FATAL_ERROR "check_includes.cmake needs -DSOURCE_DIR=... and -DFOLDERS=a,b,...")
endif()
string(REPLACE "," ";" folders "${FOLDERS}")
if(NOT EXTENSIONS)
  set(EXTENSIONS "h,hh,hpp,hxx,inl,ipp,c,cc,cpp,cxx")
endif()
string(REPLACE "," ";" extensions "${EXTENSIONS}")

# One expression for the quick pass over every file; the rule is looked up only for
# the (rare) lines it catches.
set(include_re "^[ \t]*#[ \t]*(include|include_next|import)[ \t]*[<\"]([^>\"]+)[>\"]")
set(any_rule "")
list(LENGTH rules rule_items)
math(EXPR last "${rule_items} - 1")
foreach(i RANGE 1 ${last} 2)
  list(GET rules ${i} re)
  # Here the path is followed by its closing > or ", not by the end of the line.
  string(REPLACE "$" "[>\"]" re "${re}")
  if(any_rule)
    string(APPEND any_rule "|")
  endif()
  string(APPEND any_rule "${re}")
endforeach()
set(quick_re "^[ \t]*#[ \t]*(include|include_next|import)[ \t]*[<\"](${any_rule})")

set(patterns "")
foreach(folder IN LISTS folders)
  foreach(ext IN LISTS extensions)
    list(APPEND patterns "${SOURCE_DIR}/${folder}/*.${ext}")
  endforeach()
endforeach()
file(GLOB_RECURSE files LIST_DIRECTORIES false ${patterns})
list(SORT files)

set(faults 0)
foreach(file IN LISTS files)
  file(STRINGS "${file}" hits REGEX "${quick_re}")
  if(NOT hits)
    continue()
  endif()
  # Line numbers: walk the file from one offending line to the next.
  file(READ "${file}" rest)
  set(line_no 1)
  file(RELATIVE_PATH shown "${SOURCE_DIR}" "${file}")
  foreach(hit IN LISTS hits)
    string(FIND "${rest}" "${hit}" at)
    if(at GREATER_EQUAL 0)
      string(SUBSTRING "${rest}" 0 ${at} before)
      string(REGEX MATCHALL "\n" breaks "${before}")
      list(LENGTH breaks n)
      math(EXPR line_no "${line_no} + ${n}")
      string(LENGTH "${hit}" hit_len)
      math(EXPR after "${at} + ${hit_len}")
      string(SUBSTRING "${rest}" ${after} -1 rest)
    endif()
    string(REGEX MATCH "${include_re}" _ "${hit}")
    set(header "${CMAKE_MATCH_2}")
    set(library "a third-party library")
    set(advice "reach it through an engine/ header instead")
    foreach(i RANGE 0 ${last} 2)
      math(EXPR j "${i} + 1")
      list(GET rules ${i} name)
      list(GET rules ${j} re)
      if(header MATCHES "^(${re})")
        set(library "${name}")
        string(MAKE_C_IDENTIFIER "${name}" key)
        if(DEFINED advice_${key})
          set(advice "${advice_${key}}")
        endif()
        break()
      endif()
    endforeach()
    message("${shown}:${line_no}: error: includes <${header}> (${library}); only engine/ may include "
            "library headers, ${advice}")
    math(EXPR faults "${faults} + 1")
  endforeach()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) of library headers above the engine; see the lines above.")
endif()
if(STAMP)
  file(TOUCH "${STAMP}")
endif()
