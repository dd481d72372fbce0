# The libraries of an Android build. The desktop build takes them from Debian packages
# (pkg-config, find_package); the NDK has none of those, so here each comes from a
# source tree the builder names in android/local.properties (Gradle passes them in as
# OUTPOST_*_DIR) and is made into the same imported target the engine's folders link,
# so no source list exists twice. GLES 3 and EGL come from the NDK; libepoxy is not
# used: android/gl-shim stands in for its header and the calls go to libGLESv3.
#
# Versions it was written against (the desktop's Debian 12 ones): SDL 2.26, Bullet 3.24,
# recastnavigation 1.5/1.6, OpenAL Soft 1.19+, the SQLite amalgamation 3.40, FreeType
# 2.12, Dear ImGui 1.86 (its backends/imgui_impl_sdl.cpp), GLM 0.9.9, nlohmann/json 3.11,
# stb (any recent checkout), libogg 1.3.5, libvorbis 1.3.7.

set(OUTPOST_ANDROID_TREES SDL2 BULLET RECAST OPENAL SQLITE FREETYPE IMGUI GLM JSON STB OGG VORBIS)
foreach(tree IN LISTS OUTPOST_ANDROID_TREES)
  set(OUTPOST_${tree}_DIR "" CACHE PATH "Source tree of ${tree} for the Android build")
  if(NOT IS_DIRECTORY "${OUTPOST_${tree}_DIR}")
    message(FATAL_ERROR "Android build: OUTPOST_${tree}_DIR ('${OUTPOST_${tree}_DIR}') is not a folder; "
                        "name the source tree in android/local.properties (see README.md, Android)")
  endif()
endforeach()

# Third-party code: its warnings are not ours.
set(BUILD_SHARED_LIBS OFF CACHE BOOL "" FORCE)  # static third-party code inside libmain.so
function(outpost_third_party dir bin)
  add_subdirectory(${dir} ${CMAKE_BINARY_DIR}/third_party/${bin} EXCLUDE_FROM_ALL SYSTEM)
endfunction()

find_package(Threads REQUIRED)
find_library(OUTPOST_GLES GLESv3 REQUIRED)
find_library(OUTPOST_EGL EGL REQUIRED)
find_library(OUTPOST_ANDROID_LOG log REQUIRED)

# ---- SDL: shared, as its android-project expects (libSDL2.so carries the JNI entry
# points SDL's Java side calls; the activity loads it before libmain.so).
set(SDL_SHARED ON CACHE BOOL "" FORCE)
set(SDL_STATIC OFF CACHE BOOL "" FORCE)
set(SDL_TEST OFF CACHE BOOL "" FORCE)
outpost_third_party(${OUTPOST_SDL2_DIR} sdl2)
if(NOT TARGET SDL2::SDL2)
  add_library(SDL2::SDL2 ALIAS SDL2)
endif()

# ---- header-only: GLM, nlohmann/json
add_library(glm::glm INTERFACE IMPORTED GLOBAL)
target_include_directories(glm::glm INTERFACE ${OUTPOST_GLM_DIR})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE ${OUTPOST_JSON_DIR}/single_include)

# ---- SQLite from its amalgamation (sqlite3.c, sqlite3.h)
add_library(outpost_sqlite3 STATIC ${OUTPOST_SQLITE_DIR}/sqlite3.c)
target_include_directories(outpost_sqlite3 SYSTEM PUBLIC ${OUTPOST_SQLITE_DIR})
target_compile_definitions(outpost_sqlite3 PRIVATE SQLITE_THREADSAFE=1 SQLITE_OMIT_LOAD_EXTENSION)
target_compile_options(outpost_sqlite3 PRIVATE -w)
add_library(SQLite::SQLite3 ALIAS outpost_sqlite3)

# ---- stb: Debian ships it as a library; here the implementations are compiled once.
set(stb_gen ${CMAKE_BINARY_DIR}/third_party/stb)
file(WRITE ${stb_gen}/stb_impl.c
  "#define STB_IMAGE_IMPLEMENTATION\n#include \"stb_image.h\"\n"
  "#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include \"stb_image_write.h\"\n")
add_library(outpost_stb STATIC ${stb_gen}/stb_impl.c)
target_include_directories(outpost_stb SYSTEM PUBLIC ${stb_gen} ${OUTPOST_STB_DIR})
target_compile_options(outpost_stb PRIVATE -w)
add_library(PkgConfig::STB ALIAS outpost_stb)
add_library(PkgConfig::UI_STB ALIAS outpost_stb)

# ---- Ogg Vorbis: libogg through its own CMake build (it generates ogg/config_types.h);
# the decoding half of libvorbis compiled here, since its CMake build wants an installed Ogg.
set(INSTALL_DOCS OFF CACHE BOOL "" FORCE)
outpost_third_party(${OUTPOST_OGG_DIR} ogg)
set(vorbis_decode mdct smallft block envelope window lsp lpc analysis synthesis psy info
    floor1 floor0 res0 mapping0 registry codebook sharedbook lookup bitrate vorbisfile)
list(TRANSFORM vorbis_decode PREPEND ${OUTPOST_VORBIS_DIR}/lib/)
list(TRANSFORM vorbis_decode APPEND .c)
add_library(outpost_vorbis STATIC ${vorbis_decode})
target_include_directories(outpost_vorbis SYSTEM PUBLIC ${OUTPOST_VORBIS_DIR}/include PRIVATE ${OUTPOST_VORBIS_DIR}/lib)
target_link_libraries(outpost_vorbis PUBLIC ogg)
target_compile_options(outpost_vorbis PRIVATE -w)
add_library(PkgConfig::VORBISFILE ALIAS outpost_vorbis)

# ---- GL: GLES 3 through the stand-in for epoxy's header
add_library(outpost_gles INTERFACE)
target_include_directories(outpost_gles SYSTEM INTERFACE ${CMAKE_SOURCE_DIR}/android/gl-shim)
target_link_libraries(outpost_gles INTERFACE ${OUTPOST_GLES} ${OUTPOST_EGL})
add_library(PkgConfig::EPOXY ALIAS outpost_gles)
add_library(PkgConfig::UI_EPOXY ALIAS outpost_gles)

# ---- Bullet
set(BUILD_BULLET2_DEMOS OFF CACHE BOOL "" FORCE)
set(BUILD_CPU_DEMOS OFF CACHE BOOL "" FORCE)
set(BUILD_OPENGL3_DEMOS OFF CACHE BOOL "" FORCE)
set(BUILD_EXTRAS OFF CACHE BOOL "" FORCE)
set(BUILD_UNIT_TESTS OFF CACHE BOOL "" FORCE)
set(BUILD_PYBULLET OFF CACHE BOOL "" FORCE)
set(INSTALL_LIBS OFF CACHE BOOL "" FORCE)
outpost_third_party(${OUTPOST_BULLET_DIR} bullet)
add_library(PkgConfig::BULLET INTERFACE IMPORTED GLOBAL)
target_include_directories(PkgConfig::BULLET SYSTEM INTERFACE ${OUTPOST_BULLET_DIR}/src)
target_link_libraries(PkgConfig::BULLET INTERFACE BulletDynamics BulletCollision LinearMath)

# ---- Recast/Detour: engine/nav's find_path/find_library see these already set.
set(RECASTNAVIGATION_DEMO OFF CACHE BOOL "" FORCE)
set(RECASTNAVIGATION_TESTS OFF CACHE BOOL "" FORCE)
set(RECASTNAVIGATION_EXAMPLES OFF CACHE BOOL "" FORCE)
outpost_third_party(${OUTPOST_RECAST_DIR} recast)
set(RECAST_INCLUDE_DIR ${OUTPOST_RECAST_DIR}/Recast/Include ${OUTPOST_RECAST_DIR}/Detour/Include
    ${OUTPOST_RECAST_DIR}/DetourCrowd/Include CACHE STRING "" FORCE)
set(RECAST_LIB Recast CACHE STRING "" FORCE)
set(DETOUR_LIB Detour CACHE STRING "" FORCE)
set(DETOUR_CROWD_LIB DetourCrowd CACHE STRING "" FORCE)

# ---- OpenAL Soft (its OpenSL ES / AAudio backends on the phone)
set(ALSOFT_UTILS OFF CACHE BOOL "" FORCE)
set(ALSOFT_EXAMPLES OFF CACHE BOOL "" FORCE)
set(ALSOFT_TESTS OFF CACHE BOOL "" FORCE)
set(LIBTYPE STATIC CACHE STRING "" FORCE)
outpost_third_party(${OUTPOST_OPENAL_DIR} openal)
if(NOT TARGET OpenAL::OpenAL)
  add_library(OpenAL::OpenAL ALIAS OpenAL)
endif()
# engine/audio's find_package(OpenAL) finds these and keeps the target above.
set(OPENAL_INCLUDE_DIR ${OUTPOST_OPENAL_DIR}/include CACHE PATH "" FORCE)
set(OPENAL_LIBRARY OpenAL CACHE STRING "" FORCE)

# ---- FreeType
set(FT_DISABLE_HARFBUZZ ON CACHE BOOL "" FORCE)
set(FT_DISABLE_BZIP2 ON CACHE BOOL "" FORCE)
set(FT_DISABLE_PNG ON CACHE BOOL "" FORCE)
set(FT_DISABLE_BROTLI ON CACHE BOOL "" FORCE)
outpost_third_party(${OUTPOST_FREETYPE_DIR} freetype)
add_library(PkgConfig::UI_FREETYPE ALIAS freetype)

# ---- Dear ImGui with its SDL backend; engine/ui builds the GL backend from the same tree.
add_library(outpost_imgui STATIC
  ${OUTPOST_IMGUI_DIR}/imgui.cpp ${OUTPOST_IMGUI_DIR}/imgui_draw.cpp ${OUTPOST_IMGUI_DIR}/imgui_tables.cpp
  ${OUTPOST_IMGUI_DIR}/imgui_widgets.cpp ${OUTPOST_IMGUI_DIR}/backends/imgui_impl_sdl.cpp)
target_include_directories(outpost_imgui SYSTEM PUBLIC ${OUTPOST_IMGUI_DIR})
target_link_libraries(outpost_imgui PRIVATE SDL2::SDL2)
target_compile_options(outpost_imgui PRIVATE -w)
add_library(PkgConfig::UI_IMGUI ALIAS outpost_imgui)
set(OUTPOST_IMGUI_BACKEND_SRC ${OUTPOST_IMGUI_DIR}/backends CACHE PATH "" FORCE)
set(OUTPOST_IMGUI_BACKEND_INC ${OUTPOST_IMGUI_DIR}/backends CACHE PATH "" FORCE)

# The activity loads libmain.so and calls SDL_main: app/ builds that library on
# Android (see app/CMakeLists.txt), with its main() renamed by android/sdl_main.h.
