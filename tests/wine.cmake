# Helpers of the Wine stage (tools/wine-test) that run under Wine.
if(WIN32)
  add_executable(code_pages ${CMAKE_CURRENT_LIST_DIR}/wine/code_pages.cpp)
endif()
