# Path, text and message helpers.
add_executable(test_core ${CMAKE_CURRENT_LIST_DIR}/test_core.cpp)
target_link_libraries(test_core PRIVATE tolvex_core tolvex_payload tolvex_test_support
  GTest::gtest_main)
tolvex_discover_tests(test_core)
