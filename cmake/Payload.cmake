# tolvex_add_payload(<target> <tree> [DEPENDS <files>...])
#
# Turns a payload tree into a static library holding the payload table.
# The core, detect, install and ui libraries leave the table unresolved,
# so a program or test picks its payload by the library it links.
# DEPENDS names the outputs that create a generated tree; without it the
# tree's files are globbed.
function(tolvex_add_payload target tree)
  cmake_parse_arguments(P "" "" "DEPENDS" ${ARGN})
  if(P_DEPENDS)
    set(deps ${P_DEPENDS})
  else()
    file(GLOB_RECURSE deps CONFIGURE_DEPENDS LIST_DIRECTORIES false "${tree}/*")
  endif()
  # payloadgen is a host tool (imported by a cross build).
  set(gen $<TARGET_FILE:payloadgen>)
  set(gen_dep "")
  if(NOT CMAKE_CROSSCOMPILING)
    set(gen_dep payloadgen)
  endif()
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp")
  add_custom_command(OUTPUT "${out}"
    COMMAND ${gen} "${tree}" "${out}"
    DEPENDS ${deps} ${gen_dep}
    COMMENT "Generating payload table ${target} from ${tree}"
    VERBATIM)
  add_library(${target} STATIC "${out}")
  target_include_directories(${target} PRIVATE "${CMAKE_SOURCE_DIR}/core")
endfunction()
