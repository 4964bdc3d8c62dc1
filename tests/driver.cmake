# The USB serial driver: the INF reader of the stand-in, the presence
# check, installation and device update over stand-in systems with their
# progress reports, and the driver page on a real X display.
add_executable(test_inf_text ${CMAKE_CURRENT_LIST_DIR}/test_inf_text.cpp)
target_link_libraries(test_inf_text PRIVATE tolvex_platform GTest::gtest_main)
tolvex_discover_tests(test_inf_text)

add_executable(test_driver ${CMAKE_CURRENT_LIST_DIR}/test_driver.cpp)
target_link_libraries(test_driver PRIVATE tolvex_driver tolvex_payload tolvex_test_support
  GTest::gtest_main)
tolvex_discover_tests(test_driver)

# Its exposes and the window's close go through the system (window
# support).
add_executable(test_driver_page ${CMAKE_CURRENT_LIST_DIR}/test_driver_page.cpp)
target_link_libraries(test_driver_page PRIVATE tolvex_ui tolvex_payload tolvex_window_test_support
  GTest::gtest_main)
tolvex_discover_tests(test_driver_page)

# One table of INF files through the stand-in's reader and through the
# platform layer (the real setup library on Windows).
add_executable(test_inf_compare ${CMAKE_CURRENT_LIST_DIR}/test_inf_compare.cpp)
target_link_libraries(test_inf_compare PRIVATE tolvex_platform tolvex_core tolvex_payload
  tolvex_test_support GTest::gtest_main)
tolvex_discover_tests(test_inf_compare)

# What only the real system answers (Windows; under Wine in CI).
if(WIN32)
  add_executable(test_driver_windows ${CMAKE_CURRENT_LIST_DIR}/test_driver_windows.cpp)
  target_link_libraries(test_driver_windows PRIVATE tolvex_driver tolvex_payload tolvex_test_support
    GTest::gtest_main)
  tolvex_discover_tests(test_driver_windows)
endif()
