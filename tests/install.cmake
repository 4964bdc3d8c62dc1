# File installation: the confined writer, the install dispatcher, the board
# list merge and jar patching, each alone against a small fixture payload,
# then whole installs of every release of the shipped payload into fixture
# IDE folders, with faults, a full disk and killed runs.

set(_install_fixture ${CMAKE_CURRENT_BINARY_DIR}/install_fixture)
set(_fixtures ${CMAKE_CURRENT_LIST_DIR}/fixtures)

# A payload with one entry per case the dispatcher tells apart, with the
# shipped locations.
tolvex_add_payload(tolvex_install_fixture_payload ${_fixtures}/install.txt LISTING
  INCLUDE ${TOLVEX_PAYLOAD_DIR})

# A payload the generator would refuse from a tree (names and locations
# that leave the Arduino folder, a 256-character library name).
tolvex_add_payload(tolvex_install_unsafe_payload ${_fixtures}/install_unsafe.txt LISTING
  INCLUDE ${TOLVEX_PAYLOAD_DIR})

# A jar made by the JDK from classes compiled with javac.
add_custom_command(OUTPUT ${_install_fixture}/ide.jar
  COMMAND sh ${_fixtures}/make_fixture_jar ${_install_fixture}/ide.jar
  DEPENDS ${_fixtures}/make_fixture_jar
  COMMENT "Compiling and packing the fixture jar"
  VERBATIM)
add_custom_target(install_fixture_jar DEPENDS ${_install_fixture}/ide.jar)

# The support code copies the jar and the fixture Arduino folders made at
# build time (fixture_ides, see tests/CMakeLists.txt).
add_library(install_test_support STATIC ${CMAKE_CURRENT_LIST_DIR}/test_install_support.cpp)
target_link_libraries(install_test_support PUBLIC tolvex_install tolvex_payload_names
  tolvex_detect GTest::gtest libzip::zip tolvex_test_support)
target_compile_definitions(install_test_support PRIVATE
  FIXTURE_JAR="${_install_fixture}/ide.jar" FIXTURE_IDES="${TOLVEX_FIXTURE_IDES}")
add_dependencies(install_test_support install_fixture_jar fixture_ides)

# test_install_<area>(<area> <payload library> [gtest_discover_tests options])
function(tolvex_install_test area payload)
  add_executable(test_install_${area} ${CMAKE_CURRENT_LIST_DIR}/test_install_${area}.cpp)
  target_link_libraries(test_install_${area} PRIVATE install_test_support ${payload}
    GTest::gtest_main)
  target_compile_definitions(test_install_${area} PRIVATE
    FIXTURE_JAR="${_install_fixture}/ide.jar")
  tolvex_discover_tests(test_install_${area} ${ARGN})
endfunction()

tolvex_install_test(writer tolvex_install_fixture_payload)
tolvex_install_test(dispatch tolvex_install_fixture_payload)
tolvex_install_test(boards tolvex_install_fixture_payload)
tolvex_install_test(jar tolvex_install_fixture_payload)
tolvex_install_test(unsafe tolvex_install_unsafe_payload)
tolvex_install_test(release tolvex_payload)
tolvex_install_test(remove tolvex_payload)

# A whole run as the install page makes it, for the tests that watch a
# run from outside: system-call traces, power cuts, two installers.
add_executable(install_run ${CMAKE_CURRENT_LIST_DIR}/install_run.cpp)
target_link_libraries(install_run PRIVATE tolvex_install tolvex_payload)
# Its power cuts attach loop devices of their own (see XfsDisk), so it
# runs beside other users of loop devices.
tolvex_install_test(durable tolvex_payload)
target_compile_definitions(test_install_durable PRIVATE INSTALL_RUN="$<TARGET_FILE:install_run>")
add_dependencies(test_install_durable install_run)
if(WIN32)
  # A running IDE's hold on its jar, for the check before writing.
  add_executable(hold_file ${CMAKE_CURRENT_LIST_DIR}/hold_file.cpp)
  target_compile_definitions(test_install_durable PRIVATE HOLD_FILE="$<TARGET_FILE:hold_file>")
  add_dependencies(test_install_durable hold_file)
endif()

# Every failing step of a whole install, forced through the platform
# layer's call table (the seam library exists for the POSIX stand-in).
if(TARGET tolvex_platform_seam)
  tolvex_install_test(faults tolvex_payload)
  target_link_libraries(test_install_faults PRIVATE tolvex_platform_seam)
endif()
