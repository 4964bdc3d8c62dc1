# Payload check: the shipped payload table (tree TOLVEX_PAYLOAD_DIR) keeps
# the naming scheme, install order and control files the installer needs.
# The coreutils cksum of the payload's classes, taken at build time.
# Its names list (see cmake/Payload.cmake) follows renamed and removed classes.
file(GLOB_RECURSE _payload_classes CONFIGURE_DEPENDS "${TOLVEX_PAYLOAD_DIR}/*.class")
get_property(_payload_names GLOBAL PROPERTY tolvex_payload_NAMES)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/payload_cksums.inc
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/cksum_table.sh "${TOLVEX_PAYLOAD_DIR}"
          ${CMAKE_CURRENT_BINARY_DIR}/payload_cksums.inc
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/cksum_table.sh ${_payload_classes} ${_payload_names}
  COMMENT "Taking the coreutils cksum of the payload's classes"
  VERBATIM)
add_executable(test_payload ${CMAKE_CURRENT_SOURCE_DIR}/test_payload.cpp
  ${CMAKE_CURRENT_BINARY_DIR}/payload_cksums.inc)
target_include_directories(test_payload PRIVATE ${CMAKE_CURRENT_BINARY_DIR})
target_link_libraries(test_payload PRIVATE tolvex_detect tolvex_core tolvex_payload tolvex_payload_names
  tolvex_test_support
  GTest::gtest_main)
target_compile_definitions(test_payload PRIVATE
  TOLVEX_TEST_PAYLOAD_DIR="${TOLVEX_PAYLOAD_DIR}")
tolvex_discover_tests(test_payload)

# The build follows its tree: a scratch build's table after a file is
# renamed, removed, added and changed. And the committed sample tree is
# what its scripts write. Both run host programs (cmake, python3,
# ImageMagick), so not in a cross build.
if(NOT CMAKE_CROSSCOMPILING)
  add_test(NAME payload_table_follows_tree
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/payload_follows_tree.sh ${CMAKE_COMMAND} ${CMAKE_SOURCE_DIR})
  add_test(NAME sample_tree_regenerates
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/sample_tree_regenerates.sh ${CMAKE_SOURCE_DIR})
endif()
