# The wizard's keyboard on a real display (the test command runs ctest
# under xvfb-run -a when there is none), with a copy of a fixture IDE made
# at build time (fixture_ides) in the home folder it starts in.
add_executable(test_keys ${CMAKE_CURRENT_LIST_DIR}/test_keys.cpp)
target_link_libraries(test_keys PRIVATE tolvex_ui tolvex_payload tolvex_window_test_support
  GTest::gtest)
target_compile_definitions(test_keys PRIVATE FIXTURE_IDES="${TOLVEX_FIXTURE_IDES}")
add_dependencies(test_keys fixture_ides)
# Keys go to the window that has the desktop's keyboard focus, and a window
# of another test started beside this one takes it (under Wine the toolkit
# then drops its focused widget): these tests run alone.
tolvex_discover_tests(test_keys PROPERTIES RUN_SERIAL TRUE)
