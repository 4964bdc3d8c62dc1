# tolvex_add_payload(<target> <tree> [DEPENDS <files>...])
# tolvex_add_payload(<target> <listing> LISTING [INCLUDE <folder>])
#
# Turns a payload tree, or a listing of a test fixture (see the listing
# format in tools/payloadgen.cpp), into a static library holding the
# payload table. The core, detect, install and ui libraries leave the
# table unresolved, so a program or test picks its payload by the library
# it links. DEPENDS names the outputs that create a generated tree;
# without it the tree's files are globbed. INCLUDE is the folder a
# listing's "<name> < <path>" entries read from; they are dependencies of
# the table too.
function(tolvex_add_payload target source)
  cmake_parse_arguments(P "LISTING" "INCLUDE" "DEPENDS" ${ARGN})
  if(P_LISTING)
    set(deps "${source}")
    set(mode --listing)
    set(include_arg)
    if(P_INCLUDE)
      set(include_arg "${P_INCLUDE}")
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}")
      file(STRINGS "${source}" included REGEX "^[^#%=<][^=<]*<")
      foreach(line ${included})
        string(REGEX REPLACE "^[^<]*<[ ]*([^ ]+).*$" "\\1" path "${line}")
        list(APPEND deps "${P_INCLUDE}/${path}")
      endforeach()
    endif()
  elseif(P_DEPENDS)
    set(deps ${P_DEPENDS})
    set(mode)
    set(include_arg)
  else()
    file(GLOB_RECURSE deps CONFIGURE_DEPENDS LIST_DIRECTORIES false "${source}/*")
    set(mode)
    set(include_arg)
  endif()
  # payloadgen is a host tool (imported by a cross build).
  set(gen $<TARGET_FILE:payloadgen>)
  set(gen_dep "")
  if(NOT CMAKE_CROSSCOMPILING)
    set(gen_dep payloadgen)
  endif()
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp")
  add_custom_command(OUTPUT "${out}"
    COMMAND ${gen} ${mode} "${source}" "${out}" ${include_arg}
    DEPENDS ${deps} ${gen_dep}
    COMMENT "Generating payload table ${target} from ${source}"
    VERBATIM)
  add_library(${target} STATIC "${out}")
  target_include_directories(${target} PRIVATE "${CMAKE_SOURCE_DIR}/core")
endfunction()
