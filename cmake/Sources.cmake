# gt_sources(OUT DIRS dir... [EXCLUDE regex...]): the .cpp files under the
# given folders of the source tree (found by globbing, so that adding a file
# needs no edit), less those matching an EXCLUDE pattern. Shared by the
# desktop libraries and the web game.
function(gt_sources out)
  cmake_parse_arguments(ARG "" "" "DIRS;EXCLUDE" ${ARGN})
  set(globs)
  foreach(dir ${ARG_DIRS})
    list(APPEND globs "${CMAKE_SOURCE_DIR}/${dir}/*.cpp")
  endforeach()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${globs})
  foreach(ex ${ARG_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "${ex}")
  endforeach()
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()
