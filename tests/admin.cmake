# Administrator check.
add_executable(test_admin ${CMAKE_CURRENT_LIST_DIR}/test_admin.cpp)
target_link_libraries(test_admin PRIVATE tolvex_driver tolvex_payload tolvex_test_support
  GTest::gtest_main)
tolvex_discover_tests(test_admin)
