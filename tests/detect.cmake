# Arduino folder recognition: cksum, criteria files, version detection
# and install locations. The fixture folders are copies of those
# make_fixture_ide made at build time (fixture_ides); odd criteria and
# locations files come from a fixture payload built from a generated tree.
# What coreutils cksum says of a set of files is taken at build time.

set(_cksum_files "${CMAKE_CURRENT_BINARY_DIR}/cksum_files")
add_custom_command(OUTPUT "${_cksum_files}/cksums.inc"
  COMMAND sh "${CMAKE_CURRENT_LIST_DIR}/fixtures/cksum_files.sh" "${_cksum_files}"
  DEPENDS "${CMAKE_CURRENT_LIST_DIR}/fixtures/cksum_files.sh"
  COMMENT "Writing the cksum fixture files and their coreutils sums"
  VERBATIM)
add_custom_target(cksum_files DEPENDS "${_cksum_files}/cksums.inc")

set(_detect_tree "${CMAKE_CURRENT_BINARY_DIR}/detect_fixture_tree")
set(_detect_shipped "${TOLVEX_PAYLOAD_DIR}/0022/WINDOWS/directory_criteria.txt")
set(_detect_script "${CMAKE_SOURCE_DIR}/tools/detect_fixture_tree.cmake")
set(_detect_outputs)
foreach(_name 0022 0022-again 1-crlf 1-nolf 2-comments 2-empty 3-long 3-badzip 3-numjunk
              3-zipfile 3-zipfile-text 3-spaces)
  list(APPEND _detect_outputs "${_detect_tree}/${_name}/WINDOWS/directory_criteria.txt")
endforeach()
foreach(_name 5-odd 5-open 5-tail)
  list(APPEND _detect_outputs "${_detect_tree}/${_name}/WINDOWS/locations.txt")
endforeach()
add_custom_command(OUTPUT ${_detect_outputs}
  COMMAND ${CMAKE_COMMAND} -DSHIPPED_CRITERIA=${_detect_shipped} -DOUT=${_detect_tree}
          -P ${_detect_script}
  DEPENDS ${_detect_script} ${_detect_shipped}
  COMMENT "Writing the detection fixture payload tree"
  VERBATIM)
tolvex_add_payload(detect_fixture_payload "${_detect_tree}" DEPENDS ${_detect_outputs})

foreach(_test test_detect test_detect_fixture)
  add_executable(${_test} ${CMAKE_CURRENT_LIST_DIR}/${_test}.cpp)
  target_compile_definitions(${_test} PRIVATE
    FIXTURE_IDE_TOOL="$<TARGET_FILE:make_fixture_ide>" FIXTURE_IDES="${TOLVEX_FIXTURE_IDES}"
    CKSUM_FILES="${_cksum_files}")
  target_include_directories(${_test} PRIVATE ${TOLVEX_FIXTURE_IDES} ${_cksum_files})
  add_dependencies(${_test} fixture_ides cksum_files)
  gtest_discover_tests(${_test})
endforeach()
target_link_libraries(test_detect PRIVATE
  tolvex_detect tolvex_core tolvex_payload libzip::zip tolvex_test_support GTest::gtest_main)
target_link_libraries(test_detect_fixture PRIVATE
  tolvex_detect tolvex_core detect_fixture_payload libzip::zip tolvex_test_support
  GTest::gtest_main)
