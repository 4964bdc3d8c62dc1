# The payload generator: install order, the refusals that keep every
# name and location value inside the Arduino folder, and the listings
# that test fixtures are written in.
add_executable(test_payloadgen ${CMAKE_CURRENT_LIST_DIR}/test_payloadgen.cpp)
target_compile_definitions(test_payloadgen PRIVATE
  PAYLOADGEN="$<TARGET_FILE:payloadgen>")
add_dependencies(test_payloadgen payloadgen)
target_link_libraries(test_payloadgen PRIVATE GTest::gtest_main)
gtest_discover_tests(test_payloadgen)
