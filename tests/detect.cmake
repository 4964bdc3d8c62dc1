# Arduino folder recognition: cksum, criteria files, version detection
# and install locations. The fixture folders are copies of those
# make_fixture_ide made at build time (fixture_ides); odd criteria and
# locations files come from a fixture payload listed in fixtures/detect.txt,
# some derived from the shipped criteria. What coreutils cksum says of a
# set of files is taken at build time.
set(_cksum_files "${CMAKE_CURRENT_BINARY_DIR}/cksum_files")
add_custom_command(OUTPUT "${_cksum_files}/cksums.inc"
  COMMAND sh "${CMAKE_CURRENT_LIST_DIR}/fixtures/cksum_files.sh" "${_cksum_files}"
  DEPENDS "${CMAKE_CURRENT_LIST_DIR}/fixtures/cksum_files.sh"
  COMMENT "Writing the cksum fixture files and their coreutils sums"
  VERBATIM)
add_custom_target(cksum_files DEPENDS "${_cksum_files}/cksums.inc")

tolvex_add_payload(detect_fixture_payload "${CMAKE_CURRENT_LIST_DIR}/fixtures/detect.txt" LISTING
  INCLUDE "${TOLVEX_PAYLOAD_DIR}")

foreach(_test test_detect test_detect_fixture)
  add_executable(${_test} ${CMAKE_CURRENT_LIST_DIR}/${_test}.cpp)
  target_compile_definitions(${_test} PRIVATE
    FIXTURE_IDE_TOOL="$<TARGET_FILE:make_fixture_ide>" FIXTURE_IDES="${TOLVEX_FIXTURE_IDES}"
    CKSUM_FILES="${_cksum_files}")
  target_include_directories(${_test} PRIVATE ${TOLVEX_FIXTURE_IDES} ${_cksum_files})
  add_dependencies(${_test} fixture_ides cksum_files)
  tolvex_discover_tests(${_test})
endforeach()
target_link_libraries(test_detect PRIVATE
  tolvex_detect tolvex_core tolvex_payload libzip::zip tolvex_test_support GTest::gtest_main)
target_link_libraries(test_detect_fixture PRIVATE
  tolvex_detect tolvex_core detect_fixture_payload libzip::zip tolvex_test_support
  GTest::gtest_main)
