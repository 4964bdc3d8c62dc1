# Arduino folder recognition: cksum, criteria files, version detection
# and install locations. The fixture folders come from make_fixture_ide;
# odd criteria and locations files come from a fixture payload listed in
# fixtures/detect.txt, some derived from the shipped criteria.

tolvex_add_payload(detect_fixture_payload "${CMAKE_CURRENT_LIST_DIR}/fixtures/detect.txt" LISTING
  INCLUDE "${TOLVEX_PAYLOAD_DIR}")

foreach(_test test_detect test_detect_fixture)
  add_executable(${_test} ${CMAKE_CURRENT_LIST_DIR}/${_test}.cpp)
  target_compile_definitions(${_test} PRIVATE
    FIXTURE_IDE_TOOL="$<TARGET_FILE:make_fixture_ide>")
  add_dependencies(${_test} make_fixture_ide)
  gtest_discover_tests(${_test})
endforeach()
target_link_libraries(test_detect PRIVATE
  tolvex_detect tolvex_core tolvex_payload libzip::zip GTest::gtest_main)
target_link_libraries(test_detect_fixture PRIVATE
  tolvex_detect tolvex_core detect_fixture_payload libzip::zip GTest::gtest_main)
