# tolvex_host_tool(<name> SOURCES <files>... [LIBS <libraries>...])
#
# A program the build runs on the build host (the payload generator, the
# fixture makers). A native build makes it; a cross build cannot run what
# it compiles, so it imports the program of the same name from the native
# build named by TOLVEX_HOST_BUILD, at the same place below it. Either way
# COMMAND <name> in a custom command runs the host's program.
function(tolvex_host_tool name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  if(CMAKE_CROSSCOMPILING)
    if(NOT TOLVEX_HOST_BUILD)
      message(FATAL_ERROR "Set TOLVEX_HOST_BUILD to a native build that has ${name}")
    endif()
    file(RELATIVE_PATH _where "${CMAKE_BINARY_DIR}" "${CMAKE_CURRENT_BINARY_DIR}")
    add_executable(${name} IMPORTED GLOBAL)
    set_target_properties(${name} PROPERTIES
      IMPORTED_LOCATION "${TOLVEX_HOST_BUILD}/${_where}/${name}")
  else()
    add_executable(${name} ${T_SOURCES})
    if(T_LIBS)
      target_link_libraries(${name} PRIVATE ${T_LIBS})
    endif()
  endif()
endfunction()
