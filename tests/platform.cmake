# The POSIX stand-in, and a syntax check of the Windows implementation
# with the MinGW-w64 compiler when it is installed.
add_executable(test_platform ${CMAKE_CURRENT_LIST_DIR}/test_platform.cpp)
target_link_libraries(test_platform PRIVATE tolvex_platform tolvex_test_support GTest::gtest_main)
if(TARGET tolvex_platform_seam)
  target_link_libraries(test_platform PRIVATE tolvex_platform_seam)
  target_compile_definitions(test_platform PRIVATE TOLVEX_SEAM=1)
endif()
tolvex_discover_tests(test_platform)

add_executable(test_utf16 ${CMAKE_CURRENT_LIST_DIR}/test_utf16.cpp)
target_link_libraries(test_utf16 PRIVATE tolvex_platform GTest::gtest_main)
tolvex_discover_tests(test_utf16)

find_program(TOLVEX_MINGW_CXX x86_64-w64-mingw32-g++)
if(TOLVEX_MINGW_CXX AND NOT CMAKE_CROSSCOMPILING)
  add_test(NAME platform_win32_compiles
    COMMAND ${TOLVEX_MINGW_CXX} -std=c++17 -Wall -Wextra -Werror -fsyntax-only
            ${CMAKE_SOURCE_DIR}/platform/platform_win32.cpp)
endif()
