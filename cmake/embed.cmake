# outpost_embed(<target> FILE <path> FUNCTION <namespace::Name>): compiles the bytes of
# <path> into <target> behind `std::string_view <namespace::Name>()` (declare it in a
# header of your own). The source is generated at build time, so an edited file is
# picked up by the next build. For what the game must have even when content/ is
# damaged: the fallback font, the default input map.
set(OUTPOST_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/embed_file.cmake)

function(outpost_embed target)
  cmake_parse_arguments(A "" "FILE;FUNCTION" "" ${ARGN})
  if(A_UNPARSED_ARGUMENTS OR NOT A_FILE OR NOT A_FUNCTION)
    message(FATAL_ERROR "outpost_embed(${target} FILE <path> FUNCTION <ns::Name>): unexpected ${A_UNPARSED_ARGUMENTS}")
  endif()
  string(REGEX REPLACE "^(.*)::([A-Za-z_][A-Za-z0-9_]*)$" "\\1" ns "${A_FUNCTION}")
  string(REGEX REPLACE "^(.*)::([A-Za-z_][A-Za-z0-9_]*)$" "\\2" fn "${A_FUNCTION}")
  if(ns STREQUAL A_FUNCTION)
    message(FATAL_ERROR "outpost_embed: FUNCTION must be namespace::Name, got ${A_FUNCTION}")
  endif()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/embedded/${fn}.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DIN=${A_FILE} -DOUT=${out} -DNAMESPACE=${ns} -DFUNCTION=${fn} -P ${OUTPOST_EMBED_SCRIPT}
    DEPENDS ${A_FILE} ${OUTPOST_EMBED_SCRIPT}
    COMMENT "Embedding ${A_FILE}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
  # Nothing in it needs the library's shared headers.
  set_source_files_properties(${out} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()
