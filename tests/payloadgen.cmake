# The payload generator: install order, the refusals that keep every
# name and location value inside the Arduino folder, the listings that
# test fixtures are written in, and the bytes of a table it made at build
# time as the compiler compiled them. A cross build
# tests the generator built for the target system (a native build there
# runs that one), not the host's.
if(CMAKE_CROSSCOMPILING)
  add_executable(payloadgen_target ${CMAKE_SOURCE_DIR}/payload/gen/payloadgen.cpp)
  target_link_libraries(payloadgen_target PRIVATE tolvex_payload_names)
  set(_payloadgen payloadgen_target)
else()
  set(_payloadgen payloadgen)
endif()

set(_payloadgen_bytes "${CMAKE_CURRENT_BINARY_DIR}/payloadgen_bytes")
add_custom_command(OUTPUT "${_payloadgen_bytes}/tolvex.exe"
  COMMAND sh "${CMAKE_CURRENT_SOURCE_DIR}/fixtures/payloadgen_bytes.sh" "${_payloadgen_bytes}"
  DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/fixtures/payloadgen_bytes.sh"
  COMMENT "Writing the payload generator's byte fixture"
  VERBATIM)
tolvex_add_payload(payloadgen_bytes_payload "${_payloadgen_bytes}"
  DEPENDS "${_payloadgen_bytes}/tolvex.exe")

add_executable(test_payloadgen ${CMAKE_CURRENT_LIST_DIR}/test_payloadgen.cpp)
target_compile_definitions(test_payloadgen PRIVATE
  PAYLOADGEN="$<TARGET_FILE:${_payloadgen}>")
add_dependencies(test_payloadgen ${_payloadgen})
target_link_libraries(test_payloadgen PRIVATE payloadgen_bytes_payload tolvex_test_support
  GTest::gtest_main)
tolvex_discover_tests(test_payloadgen)
