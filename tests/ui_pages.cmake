# The library and install pages on a real X display (the test command runs
# ctest under xvfb-run -a when there is none).

# The library page with the shipped payload.
add_executable(test_library_page ${CMAKE_CURRENT_LIST_DIR}/test_library_page.cpp)
target_link_libraries(test_library_page PRIVATE tolvex_ui tolvex_payload tolvex_window_test_support
  GTest::gtest_main)
target_compile_definitions(test_library_page PRIVATE
  TOLVEX_TEST_PAYLOAD_DIR="${TOLVEX_PAYLOAD_DIR}")
tolvex_discover_tests(test_library_page)

# The library page at its limits: three fixture payloads listed in
# fixtures/ (the names one holds a 256-character folder name, which cannot
# exist on disk). One test program per payload.
foreach(_kind libraries empty names)
  tolvex_add_payload(library_${_kind}_payload
    ${CMAKE_CURRENT_LIST_DIR}/fixtures/library_${_kind}.txt LISTING)
endforeach()

function(tolvex_library_fixture_test name define payload)
  add_executable(${name} ${CMAKE_CURRENT_LIST_DIR}/test_library_fixture.cpp)
  target_compile_definitions(${name} PRIVATE ${define})
  target_link_libraries(${name} PRIVATE tolvex_ui ${payload} tolvex_window_test_support
    GTest::gtest_main)
  tolvex_discover_tests(${name})
endfunction()
tolvex_library_fixture_test(test_library_fixture LIBRARY_FIXTURE_LIBRARIES library_libraries_payload)
tolvex_library_fixture_test(test_library_empty LIBRARY_FIXTURE_EMPTY library_empty_payload)
tolvex_library_fixture_test(test_library_names LIBRARY_FIXTURE_NAMES library_names_payload)

# The install page with a stand-in for the install dispatcher, put in
# through the page's install_dispatch seam.
add_executable(test_install_page ${CMAKE_CURRENT_LIST_DIR}/test_install_page.cpp)
target_link_libraries(test_install_page PRIVATE tolvex_ui tolvex_payload tolvex_window_test_support
  GTest::gtest_main)
tolvex_discover_tests(test_install_page)

# The Remove pages over a fixture IDE that the real install patched.
add_executable(test_remove_page ${CMAKE_CURRENT_LIST_DIR}/test_remove_page.cpp)
target_link_libraries(test_remove_page PRIVATE tolvex_ui tolvex_payload tolvex_window_test_support
  install_test_support GTest::gtest_main)
tolvex_discover_tests(test_remove_page)
