# The command line: the options table and its parser alone, then the real
# program's unattended install (no display), byte-compared with what the
# window's install page writes (on a display: the test command runs ctest
# under xvfb-run -a when there is none).
add_executable(test_cli_options ${CMAKE_CURRENT_LIST_DIR}/test_cli_options.cpp)
target_link_libraries(test_cli_options PRIVATE tolvex_cli tolvex_payload GTest::gtest_main)
tolvex_discover_tests(test_cli_options)

add_executable(test_unattended ${CMAKE_CURRENT_LIST_DIR}/test_unattended.cpp)
target_include_directories(test_unattended PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(test_unattended PRIVATE tolvex_ui install_test_support tolvex_payload
  tolvex_window_test_support GTest::gtest)
target_compile_definitions(test_unattended PRIVATE TOLVEXKIT_EXE="$<TARGET_FILE:tolvexkit>")
add_dependencies(test_unattended tolvexkit)
tolvex_discover_tests(test_unattended)

# The driver step on the stand-in's emulated Windows, each case in a fresh
# run of the program.
add_executable(test_unattended_driver ${CMAKE_CURRENT_LIST_DIR}/test_unattended_driver.cpp)
target_include_directories(test_unattended_driver PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(test_unattended_driver PRIVATE tolvex_cli install_test_support
  tolvex_payload GTest::gtest_main)
tolvex_discover_tests(test_unattended_driver)
