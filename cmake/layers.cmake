# Only the engine may include third-party library headers; everything above it reaches
# the libraries through engine/ headers. Private linking hides the libraries that have
# their own include folders (Bullet, Recast); the rest live in /usr/include where any
# compile finds them, so a scan of the sources enforces the rule for all of them.

set(OUTPOST_SOURCE_EXTENSIONS h hh hpp hxx inl ipp c cc cpp cxx)

function(outpost_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    outpost_targets_below(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# outpost_check_layers(): call after the layered folders are added and before tests/ and
# bench/ (which compare the engine with the bare libraries and may include them). Every
# folder added so far except engine/ is scanned, so a new framework folder is covered
# once it is added. The scan re-runs whenever one of their sources changes, and every
# target in them waits for it.
function(outpost_check_layers)
  get_property(subdirs DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY SUBDIRECTORIES)
  set(folders "")
  set(sources "")
  set(targets "")
  foreach(dir IN LISTS subdirs)
    file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${dir})
    if(folder STREQUAL "engine")
      continue()
    endif()
    list(APPEND folders ${folder})
    set(patterns "")
    foreach(ext IN LISTS OUTPOST_SOURCE_EXTENSIONS)
      list(APPEND patterns ${dir}/*.${ext})
    endforeach()
    # CONFIGURE_DEPENDS: a new file joins the list of what the scan depends on.
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${patterns})
    list(APPEND sources ${found})
    outpost_targets_below(${dir} found_targets)
    list(APPEND targets ${found_targets})
  endforeach()

  list(JOIN folders "," folder_arg)
  list(JOIN OUTPOST_SOURCE_EXTENSIONS "," extension_arg)
  set(script ${CMAKE_SOURCE_DIR}/cmake/check_includes.cmake)
  set(stamp ${CMAKE_BINARY_DIR}/layer_check.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DFOLDERS=${folder_arg}
            -DEXTENSIONS=${extension_arg} -DSTAMP=${stamp} -P ${script}
    DEPENDS ${script} ${sources}
    COMMENT "Checking that no code above the engine includes a library header"
    VERBATIM)
  add_custom_target(outpost_layer_check ALL DEPENDS ${stamp})
  foreach(target IN LISTS targets)
    add_dependencies(${target} outpost_layer_check)
  endforeach()
endfunction()
