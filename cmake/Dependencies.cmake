# Distribution packages: FLTK 1.3, libpng, libzip, zlib, GoogleTest.

# Debian's FLTK config names its libraries through DEB_HOST_MULTIARCH.
if(NOT DEFINED DEB_HOST_MULTIARCH)
  set(DEB_HOST_MULTIARCH "${CMAKE_LIBRARY_ARCHITECTURE}")
endif()
find_package(FLTK CONFIG REQUIRED)
if(FLTK_VERSION VERSION_LESS 1.3 OR NOT FLTK_VERSION VERSION_LESS 1.4)
  message(FATAL_ERROR "FLTK 1.3 is needed, found ${FLTK_VERSION}")
endif()
# The config's imported targets drag in the X11 development libraries of
# every optional feature; the shared library carries its own dependencies,
# so link it directly. A Windows build links the static `fltk` target,
# which names the Windows system libraries it needs.
if(WIN32 AND TARGET fltk)
  set(TOLVEX_FLTK_LIBRARY fltk)
endif()
foreach(_cfg NONE RELEASE RELWITHDEBINFO DEBUG)
  if(NOT TOLVEX_FLTK_LIBRARY)
    get_target_property(TOLVEX_FLTK_LIBRARY fltk_SHARED IMPORTED_LOCATION_${_cfg})
  endif()
endforeach()
if(NOT TOLVEX_FLTK_LIBRARY)
  find_library(TOLVEX_FLTK_LIBRARY NAMES fltk REQUIRED)
endif()
add_library(tolvex_fltk INTERFACE)
target_include_directories(tolvex_fltk SYSTEM INTERFACE ${FLTK_INCLUDE_DIRS})
target_link_libraries(tolvex_fltk INTERFACE ${TOLVEX_FLTK_LIBRARY})
if(WIN32)
  # FLTK 1.3's headers pick their Windows code on WIN32, which the compiler
  # leaves undefined in strict C++17 mode (it defines only _WIN32).
  target_compile_definitions(tolvex_fltk INTERFACE WIN32)
endif()

find_package(PNG REQUIRED)
find_package(ZLIB REQUIRED)
find_package(libzip CONFIG REQUIRED)
