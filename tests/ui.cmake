# Window tests: they open the X display, so ctest needs one (the test
# command runs ctest under xvfb-run -a when there is no DISPLAY).
add_executable(test_window test_window.cpp)
target_link_libraries(test_window PRIVATE tolvex_ui tolvex_payload tolvex_window_test_support
  GTest::gtest_main)
gtest_discover_tests(test_window)

# The supported versions line against payloads whose release names run
# past its limit: two 120-character releases, a third of <c_length>
# characters and a fourth of 5, plus two entries that must not count
# (criteria outside WINDOWS, another WINDOWS file).
function(tolvex_versions_fixture case c_length)
  set(tree "${CMAKE_CURRENT_BINARY_DIR}/versions_${case}")
  string(REPEAT a 119 a)
  string(REPEAT b 119 b)
  math(EXPR c_rest "${c_length} - 1")
  string(REPEAT c ${c_rest} c)
  set(names "1${a}" "2${b}" "3${c}" "4dddd")
  set(files "${tree}/0decoy/directory_criteria.txt" "${tree}/0decoy/WINDOWS/locations.txt")
  foreach(name ${names})
    list(APPEND files "${tree}/${name}/WINDOWS/directory_criteria.txt")
  endforeach()
  set(commands "")
  foreach(file ${files})
    get_filename_component(dir "${file}" DIRECTORY)
    list(APPEND commands COMMAND ${CMAKE_COMMAND} -E make_directory "${dir}"
                         COMMAND ${CMAKE_COMMAND} -E touch "${file}")
  endforeach()
  add_custom_command(OUTPUT ${files} ${commands}
    COMMENT "Making the versions fixture tree ${case}" VERBATIM)
  tolvex_add_payload(versions_payload_${case} "${tree}" DEPENDS ${files})

  add_executable(test_versions_${case} test_versions_text.cpp)
  list(GET names 0 va)
  list(GET names 1 vb)
  list(GET names 2 vc)
  list(GET names 3 vd)
  target_compile_definitions(test_versions_${case} PRIVATE VERSIONS_${case}
    "VERSION_A=\"${va}\"" "VERSION_B=\"${vb}\"" "VERSION_C=\"${vc}\"" "VERSION_D=\"${vd}\"")
  target_link_libraries(test_versions_${case} PRIVATE
    tolvex_ui versions_payload_${case} GTest::gtest_main)
  gtest_discover_tests(test_versions_${case})
endfunction()

tolvex_versions_fixture(CUT 20)
tolvex_versions_fixture(STOP 9)
tolvex_versions_fixture(AT_252 8)
