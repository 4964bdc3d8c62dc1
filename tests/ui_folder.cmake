# The Arduino folder page on a real X display (the test command runs ctest
# under xvfb-run -a when there is none). Its Arduino folders are copies
# of those make_fixture_ide made at build time (fixture_ides).
add_executable(test_folder_page test_folder_page.cpp)
target_link_libraries(test_folder_page PRIVATE tolvex_ui tolvex_payload tolvex_window_test_support
  GTest::gtest)
target_compile_definitions(test_folder_page PRIVATE FIXTURE_IDES="${TOLVEX_FIXTURE_IDES}")
add_dependencies(test_folder_page fixture_ides)
tolvex_discover_tests(test_folder_page)
