# The Arduino folder page on a real X display (the test command runs ctest
# under xvfb-run -a when there is none). Its Arduino folders are made at
# test time by make_fixture_ide from the shipped payload's criteria.
add_executable(test_folder_page test_folder_page.cpp)
target_link_libraries(test_folder_page PRIVATE tolvex_ui tolvex_payload tolvex_window_test_support
  GTest::gtest)
target_compile_definitions(test_folder_page PRIVATE
  "MAKE_FIXTURE_IDE=\"$<TARGET_FILE:make_fixture_ide>\"")
add_dependencies(test_folder_page make_fixture_ide)
gtest_discover_tests(test_folder_page)
