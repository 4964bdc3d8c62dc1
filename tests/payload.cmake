# Payload check: the shipped payload table (tree TOLVEX_PAYLOAD_DIR) keeps
# the naming scheme, install order and control files the installer needs.
# The coreutils cksum of the payload's classes, taken at build time.
file(GLOB_RECURSE _payload_classes CONFIGURE_DEPENDS "${TOLVEX_PAYLOAD_DIR}/*.class")
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/payload_cksums.inc
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/cksum_table.sh "${TOLVEX_PAYLOAD_DIR}"
          ${CMAKE_CURRENT_BINARY_DIR}/payload_cksums.inc
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/cksum_table.sh ${_payload_classes}
  COMMENT "Taking the coreutils cksum of the payload's classes"
  VERBATIM)
add_executable(test_payload ${CMAKE_CURRENT_SOURCE_DIR}/test_payload.cpp
  ${CMAKE_CURRENT_BINARY_DIR}/payload_cksums.inc)
target_include_directories(test_payload PRIVATE ${CMAKE_CURRENT_BINARY_DIR})
target_link_libraries(test_payload PRIVATE tolvex_core tolvex_payload tolvex_payload_names
  GTest::gtest_main)
target_compile_definitions(test_payload PRIVATE
  TOLVEX_TEST_PAYLOAD_DIR="${TOLVEX_PAYLOAD_DIR}")
tolvex_discover_tests(test_payload)
