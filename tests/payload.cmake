# Payload check: the shipped payload table (tree TOLVEX_PAYLOAD_DIR) keeps
# the naming scheme, install order and control files the installer needs.
add_executable(test_payload ${CMAKE_CURRENT_SOURCE_DIR}/test_payload.cpp)
target_link_libraries(test_payload PRIVATE tolvex_core tolvex_payload tolvex_payload_names
  GTest::gtest_main)
target_compile_definitions(test_payload PRIVATE
  TOLVEX_TEST_PAYLOAD_DIR="${TOLVEX_PAYLOAD_DIR}")
gtest_discover_tests(test_payload)
