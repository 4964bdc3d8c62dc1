# Window tests: they open the X display, so ctest needs one (the test
# command runs ctest under xvfb-run -a when there is no DISPLAY).
add_executable(test_window test_window.cpp)
target_link_libraries(test_window PRIVATE tolvex_ui tolvex_payload tolvex_window_test_support
  GTest::gtest_main)
# The click path the build prints from the pages' table (a host program).
if(NOT CMAKE_CROSSCOMPILING)
  target_compile_definitions(test_window PRIVATE WIZARD_PATH_TABLE="$<TARGET_FILE:wizard_path_table>")
  add_dependencies(test_window wizard_path_table)
else()
  target_compile_definitions(test_window PRIVATE WIZARD_PATH_TABLE="")
endif()
tolvex_discover_tests(test_window)

# The supported versions line against payloads whose release names run
# past its limit (fixtures/versions_<case>.txt): two 120-character
# releases, a third of 20, 9 or 8 characters and a fourth of 5, plus two
# entries that must not count.
foreach(_case CUT STOP AT_252)
  string(TOLOWER ${_case} _listing)
  tolvex_add_payload(versions_payload_${_case}
    "${CMAKE_CURRENT_LIST_DIR}/fixtures/versions_${_listing}.txt" LISTING)
  add_executable(test_versions_${_case} test_versions_text.cpp)
  target_compile_definitions(test_versions_${_case} PRIVATE VERSIONS_${_case})
  target_link_libraries(test_versions_${_case} PRIVATE
    tolvex_ui versions_payload_${_case} GTest::gtest_main)
  tolvex_discover_tests(test_versions_${_case})
endforeach()

# The Windows program's header and resources (manifest, version, icon),
# read from the built tolvexkit.exe.
if(WIN32)
  add_executable(test_program_resources test_program_resources.cpp)
  target_compile_definitions(test_program_resources PRIVATE
    TOLVEXKIT_EXE="$<TARGET_FILE:tolvexkit>" TOLVEX_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    TOLVEX_BUILD_DIR="${CMAKE_BINARY_DIR}")
  target_link_libraries(test_program_resources PRIVATE tolvex_platform tolvex_test_support
    GTest::gtest_main)
  add_dependencies(test_program_resources tolvexkit)
  tolvex_discover_tests(test_program_resources)
endif()
