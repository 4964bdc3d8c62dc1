# CMake toolchain for 64-bit Windows with Debian's MinGW-w64 cross compiler
# of the posix thread model (g++-mingw-w64-x86-64-posix): GoogleTest needs
# std::mutex and std::condition_variable, which the win32 model lacks.
# Libraries are looked up in the MinGW sysroot and,
# when TOLVEX_CROSS_DEPS names one, in the prefix holding the cross-built
# toolkit libraries; programs (a host payloadgen, fluid) come from the host.
# Used by tools/cross-build for the toolkit libraries and the installer alike.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TOLVEX_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TOLVEX_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TOLVEX_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TOLVEX_MINGW_TRIPLE}-windres)

# try_compile projects read the toolchain again; hand them the prefix too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TOLVEX_CROSS_DEPS)

set(CMAKE_FIND_ROOT_PATH /usr/${TOLVEX_MINGW_TRIPLE})
if(TOLVEX_CROSS_DEPS)
  list(APPEND CMAKE_FIND_ROOT_PATH "${TOLVEX_CROSS_DEPS}")
  list(APPEND CMAKE_PREFIX_PATH "${TOLVEX_CROSS_DEPS}")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs carry the compiler's runtime (libgcc, libstdc++, winpthread)
# so that the .exe runs without DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
