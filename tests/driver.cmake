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

# The driver page on this POSIX system itself (no emulated Windows): once
# plainly, and as root and as the user nobody outside every group
# (tests/run_as.sh), and over real port nodes (tests/serial_ports_real.sh);
# the last three are skipped unless ctest runs as root.
if(NOT WIN32)
  add_executable(test_serial_page ${CMAKE_CURRENT_LIST_DIR}/test_serial_page.cpp)
  target_link_libraries(test_serial_page PRIVATE tolvex_ui tolvex_payload
    tolvex_window_test_support GTest::gtest_main)
  tolvex_discover_tests(test_serial_page)
  foreach(_who root nobody)
    add_test(NAME serial_page_as_${_who}
      COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/run_as.sh ${_who} $<TARGET_FILE:test_serial_page>)
    set_tests_properties(serial_page_as_${_who} PROPERTIES SKIP_RETURN_CODE 77)
  endforeach()
  # Over real port nodes, modes, ACLs and groups, as other users.
  add_test(NAME serial_page_real_conditions
    COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/serial_ports_real.sh ${CMAKE_CURRENT_LIST_DIR}/run_as.sh
      $<TARGET_FILE:test_serial_page>)
  set_tests_properties(serial_page_real_conditions PROPERTIES SKIP_RETURN_CODE 77)
endif()
