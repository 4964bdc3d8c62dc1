# tolvex_add_payload(<target> <tree> [DEPENDS <files>...])
# tolvex_add_payload(<target> <listing> LISTING [INCLUDE <folder>])
#
# Turns a payload tree, or a listing of a test fixture (see the listing
# format in payload/gen/payloadgen.cpp), into a static library holding the
# payload table. The core, detect, install and ui libraries leave the
# table unresolved, so a program or test picks its payload by the library
# it links. DEPENDS names the outputs that create a generated tree;
# without it the tree's files are globbed. INCLUDE is the folder a
# listing's "<name> < <path>" entries read from; they are dependencies of
# the table too.
#
# A globbed tree's names are also written to <target>.names in the build
# folder, at configure time and only when they changed (the glob runs
# again at every build). The table depends on that list as well as on the
# files: a file that is renamed, moved or removed keeps or loses nothing
# newer than the table, so the files alone would leave it stale. The path
# of the list is the global property <target>_NAMES, for other steps that
# read the tree.
function(tolvex_add_payload target source)
  cmake_parse_arguments(P "LISTING" "INCLUDE" "DEPENDS" ${ARGN})
  set(mode)
  set(include_arg)
  if(P_LISTING)
    set(deps "${source}")
    set(mode --listing)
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
  else()
    set(names "${CMAKE_CURRENT_BINARY_DIR}/${target}.names")
    tolvex_payload_names_list("${source}" "${names}" deps)
    list(APPEND deps "${names}")
    set_property(GLOBAL PROPERTY ${target}_NAMES "${names}")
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

# Globs the files of tree into files_var (full paths; the build checks
# the glob again) and writes their names, relative to tree and sorted, to
# list_file when its content differs, so that its time changes only with
# the set of names.
function(tolvex_payload_names_list tree list_file files_var)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS LIST_DIRECTORIES false "${tree}/*")
  list(SORT files)
  set(text "")
  foreach(file ${files})
    file(RELATIVE_PATH name "${tree}" "${file}")
    string(APPEND text "${name}\n")
  endforeach()
  set(old "")
  if(EXISTS "${list_file}")
    file(READ "${list_file}" old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE "${list_file}" "${text}")
  endif()
  set(${files_var} ${files} PARENT_SCOPE)
endfunction()
