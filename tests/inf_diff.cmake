# The INF differential run of the Wine stage (tools/wine-test): inf_gen
# writes a seeded set of INF files, inf_probe (Windows) reads them with the
# real setup library, inf_diff (the build host) reads them with the
# stand-in's reader and compares the two reports.
add_library(tolvex_inf_report STATIC ${CMAKE_CURRENT_LIST_DIR}/inf_diff/inf_report.cpp)
target_include_directories(tolvex_inf_report PUBLIC ${CMAKE_CURRENT_LIST_DIR}/inf_diff)
if(WIN32)
  add_executable(inf_probe ${CMAKE_CURRENT_LIST_DIR}/inf_diff/inf_probe.cpp)
  target_link_libraries(inf_probe PRIVATE tolvex_inf_report setupapi)
else()
  add_executable(inf_gen ${CMAKE_CURRENT_LIST_DIR}/inf_diff/inf_gen.cpp)
  target_link_libraries(inf_gen PRIVATE tolvex_inf_report)
  add_executable(inf_diff ${CMAKE_CURRENT_LIST_DIR}/inf_diff/inf_diff.cpp)
  target_link_libraries(inf_diff PRIVATE tolvex_inf_report tolvex_platform)
endif()
