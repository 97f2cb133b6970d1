# Cross-compiling the Windows program with mingw-w64 (posix threads, which GoogleTest needs).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# ctest runs the programs under Wine, through a wrapper that sets up the prefix and locale when
# ctest is started by hand and turns Wine's CR LF output into lines ctest can parse.
get_filename_component(_pricelist_wine_exec "${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-exec.sh" ABSOLUTE)
if(EXISTS "${_pricelist_wine_exec}")
  set(CMAKE_CROSSCOMPILING_EMULATOR "${_pricelist_wine_exec}")
else()
  set(CMAKE_CROSSCOMPILING_EMULATOR wine)
endif()
